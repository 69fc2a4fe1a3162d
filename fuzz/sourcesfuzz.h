#pragma once
// What the packet-host sources do with bytes from the network, as one call
// each, for the libFuzzer targets and the fixed-seed test: the AGW stream
// (frames, raw frames decoded, port lists, versions) and the APRS-IS stream
// (lines, TNC2 text into monitor text).
#include "agw/agwframe.h"
#include "agw/agwmonitor.h"
#include "aprsis/tnc2line.h"
#include "common/linesplitter.h"

#include <QByteArrayView>
#include <algorithm>

namespace sourcesfuzz {

// The first byte says how the rest is cut into pieces, as TCP may cut it.
inline qsizetype pieceSize(QByteArrayView& data) {
    if (data.isEmpty())
        return 1;
    const qsizetype size = 1 + quint8(data[0]) * 4;
    data = data.sliced(1);
    return size;
}

// Both give the monitor texts that the stream yields.
inline QList<QByteArray> agwStream(QByteArrayView data) {
    using namespace packethost::agw;
    const qsizetype piece = pieceSize(data);
    AgwDeframer deframer;
    QList<QByteArray> texts;
    for (qsizetype at = 0; at < data.size(); at += piece) {
        for (const AgwFrame& frame :
             deframer.feed(data.sliced(at, std::min(piece, data.size() - at)))) {
            if (const RawMonitor m = monitorRawFrame(frame); m.text)
                texts.append(*m.text);
            parsePortList(frame.data);
            versionText(frame.data);
        }
        // The source drops such a connection: nothing after it counts.
        if (deframer.broken())
            break;
    }
    return texts;
}

inline QList<QByteArray> aprsIsStream(QByteArrayView data) {
    using namespace packethost::aprsis;
    const qsizetype piece = pieceSize(data);
    packethost::LineSplitter splitter(kMaxLineBytes, packethost::LineSplitter::Overlong::Skip);
    QList<QByteArray> texts;
    for (qsizetype at = 0; at < data.size(); at += piece)
        for (const QByteArray& line :
             splitter.feed(data.sliced(at, std::min(piece, data.size() - at))))
            if (const std::optional<Tnc2Line> tnc2 = parseTnc2(line))
                texts.append(monitorText(*tnc2));
    return texts;
}

} // namespace sourcesfuzz
