/*
 * Turns the data of three kinds of AGW frame into values for the monitor source. The functions
 * keep no state, so they may be called in any order. Malformed input gives an empty result or a
 * reason in words.
 */
#include "agw/agwmonitor.h"

#include "common/ax25frame.h"
#include "common/monitortext.h"

#include <QtEndian>

namespace packethost::agw {

QList<AgwPort> parsePortList(const QByteArray& data) {
    QByteArray text = data;
    if (const qsizetype nul = text.indexOf('\0'); nul >= 0)
        text.truncate(nul);
    QList<QByteArray> fields = text.split(';');
    QList<AgwPort> ports;
    if (fields.isEmpty())
        return ports;
    fields.removeFirst(); // the count, which need not match the entries
    // Numbers an entry that names no port itself: after "Port3 second", an entry "spare" becomes
    // 4.
    int previous = 0;
    for (const QByteArray& field : fields) {
        if (field.isEmpty())
            continue;
        AgwPort port;
        port.number = previous + 1;
        port.description = field;
        if (field.startsWith("Port")) {
            qsizetype end = 4;
            // Reads at most four digits, at offsets 4 to 7. "Port12 x" stops at 6 and gives 12
            // with the description "x"; "Port0 x" keeps the running number and its whole text.
            while (end < field.size() && end < 8 && field[end] >= '0' && field[end] <= '9')
                ++end;
            bool ok = false;
            const int number = field.mid(4, end - 4).toInt(&ok);
            if (ok && number > 0) {
                port.number = number;
                port.description = field.mid(end).trimmed();
            }
        }
        previous = port.number;
        ports.append(port);
    }
    return ports;
}

QByteArray versionText(const QByteArray& data) {
    if (data.size() < 8)
        return {};
    const qint32 major = qFromLittleEndian<qint32>(data.constData());
    const qint32 minor = qFromLittleEndian<qint32>(data.constData() + 4);
    return QByteArray::number(major) + '.' + QByteArray::number(minor);
}

RawMonitor monitorRawFrame(const AgwFrame& frame) {
    if (frame.data.isEmpty())
        return {std::nullopt, "empty"};
    // The low nibble of the first byte is the KISS command; 0 is data.
    if ((frame.data[0] & 0x0f) != 0)
        return {};
    // The decoder expects the destination address at offset 0, so the KISS byte comes off first.
    const DecodeResult result = decodeAx25(frame.data.mid(1));
    if (!result.frame)
        return {std::nullopt, describe(result.error)};
    return {monitorText(*result.frame), nullptr};
}

} // namespace packethost::agw
