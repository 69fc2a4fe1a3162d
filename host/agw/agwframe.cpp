/*
 * Converts between AgwFrame values and the bytes of an AGW TCP stream. Encoding fills a zeroed
 * header and appends the data. Decoding collects bytes in a buffer across calls to feed() and cuts
 * off each frame once its header and data are both there. A header with too large a length stops
 * the decoder until reset().
 */
#include "agw/agwframe.h"

#include <QtEndian>

namespace packethost::agw {

namespace {

// Overwrites as many bytes as it inserts, so the header keeps its length; the padding is the zero
// fill from encodeAgw.
void putCall(QByteArray& header, int at, const QByteArray& call) {
    const QByteArray cut = call.left(9); // one NUL at least ends it
    header.replace(at, cut.size(), cut);
}

QByteArray takeCall(const char* p) {
    qsizetype n = 0;
    // A field that uses all 10 bytes has no NUL, so the count is bounded as well.
    while (n < 10 && p[n] != '\0')
        ++n;
    return QByteArray(p, n);
}

} // namespace

QByteArray encodeAgw(const AgwFrame& frame) {
    QByteArray bytes(kHeaderLength, '\0');
    bytes[0] = char(frame.port);
    bytes[4] = frame.kind;
    bytes[6] = char(frame.pid);
    putCall(bytes, 8, frame.from);
    putCall(bytes, 18, frame.to);
    qToLittleEndian<quint32>(quint32(frame.data.size()), bytes.data() + 28);
    return bytes + frame.data;
}

QList<AgwFrame> AgwDeframer::feed(QByteArrayView bytes) {
    QList<AgwFrame> frames;
    if (broken_)
        return frames;
    buffer_.append(bytes);
    qsizetype at = 0;
    while (buffer_.size() - at >= kHeaderLength) {
        const char* h = buffer_.constData() + at;
        const quint32 length = qFromLittleEndian<quint32>(h + 28);
        // Tested before waiting for the data, so a false length never makes the buffer grow
        // towards it. Frames cut earlier in this call are still returned.
        if (length > quint32(kMaxDataLength)) {
            broken_ = true;
            buffer_.clear();
            return frames;
        }
        // The header stays buffered and is read again on the next call: with a length of 10,
        // nothing is cut until 46 bytes are there.
        if (buffer_.size() - at - kHeaderLength < qsizetype(length))
            break;
        AgwFrame frame;
        frame.port = quint8(h[0]);
        frame.kind = h[4];
        frame.pid = quint8(h[6]);
        frame.from = takeCall(h + 8);
        frame.to = takeCall(h + 18);
        frame.data = QByteArray(h + kHeaderLength, length);
        frames.append(std::move(frame));
        at += kHeaderLength + length;
    }
    buffer_.remove(0, at);
    return frames;
}

bool AgwDeframer::reset() {
    // After a broken stream the buffer is already empty, so this gives false.
    const bool cut = !buffer_.isEmpty();
    buffer_.clear();
    broken_ = false;
    return cut;
}

} // namespace packethost::agw
