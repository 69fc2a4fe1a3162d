/*
 * Turns one update into one line of text and back. Because the backslash is escaped along with CR
 * and LF, decoding gives back exactly the bytes that were encoded.
 */
#include "packethost/recordform.h"

namespace packethost {

QByteArray encodeRecord(QByteArrayView update) {
    QByteArray line;
    // Allows for one escape in eight bytes, plus the LF; more escapes only make the line grow.
    line.reserve(update.size() + update.size() / 8 + 1);
    for (const char c : update) {
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\r':
            line += "\\r";
            break;
        case '\n':
            line += "\\n";
            break;
        default:
            line += c;
        }
    }
    line += '\n';
    return line;
}

std::optional<QByteArray> decodeRecord(QByteArrayView line) {
    QByteArray update;
    update.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c != '\\') {
            update += c;
            continue;
        }
        // Steps onto the escaped byte, so the second backslash of a pair cannot begin another
        // escape: backslash, backslash, n gives a backslash and an n, not an LF.
        if (++i == line.size())
            return std::nullopt;
        switch (line[i]) {
        case '\\':
            update += '\\';
            break;
        case 'r':
            update += '\r';
            break;
        case 'n':
            update += '\n';
            break;
        default:
            return std::nullopt;
        }
    }
    return update;
}

} // namespace packethost
