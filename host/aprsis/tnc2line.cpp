/*
 * Parses APRS-IS data lines, rewrites them as monitor text and builds the login line. Parsing
 * splits the header at the first '>' and the first ':', then checks every address, so monitorText
 * can join the parts without checking them again. The last two functions check operator input for
 * the login line.
 */
#include "aprsis/tnc2line.h"

namespace packethost::aprsis {

namespace {

// '*' passes, so a path entry keeps its repeated mark. Bytes from 0x80 up fail whether char is
// signed or not.
bool isAddressByte(char c) {
    return c > 0x20 && c < 0x7f && c != ':' && c != '>' && c != ',';
}

bool isAddress(const QByteArray& text) {
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (!isAddressByte(c))
            return false;
    return true;
}

} // namespace

std::optional<Tnc2Line> parseTnc2(const QByteArray& line) {
    const qsizetype colon = line.indexOf(':');
    const qsizetype gt = line.indexOf('>');
    // A '>' found only after the colon belongs to the information field, as in "A:b>c", so there
    // is no header.
    if (colon < 0 || gt < 0 || gt > colon)
        return std::nullopt;
    Tnc2Line out;
    out.source = line.left(gt);
    QList<QByteArray> rest = line.mid(gt + 1, colon - gt - 1).split(',');
    // split() gives at least one element even for empty text, so takeFirst() always has one.
    // "A>:x" gives an empty destination, refused below.
    out.destination = rest.takeFirst();
    out.path = rest;
    out.info = line.mid(colon + 1);
    if (!isAddress(out.source) || !isAddress(out.destination))
        return std::nullopt;
    for (const QByteArray& hop : out.path)
        if (!isAddress(hop))
            return std::nullopt;
    return out;
}

QByteArray monitorText(const Tnc2Line& line) {
    QByteArray text = "fm " + line.source + " to " + line.destination;
    if (!line.path.isEmpty())
        text += " via " + line.path.join(',');
    text += " (APRS-IS)\r";
    if (!line.info.isEmpty())
        text += line.info + '\r';
    return text;
}

// Inserts its arguments unchanged: a line end in one of them would start a second line, which
// isLoginCall and isFilter rule out.
QByteArray loginLine(const QByteArray& call, const QByteArray& version, const QByteArray& filter) {
    QByteArray text = "user " + call + " pass -1 vers packet-host " + version;
    if (!filter.isEmpty())
        text += " filter " + filter;
    return text + "\r\n";
}

bool isLoginCall(const QByteArray& call) {
    if (call.isEmpty() || call.size() > 9)
        return false;
    for (const char c : call)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-'))
            return false;
    return true;
}

bool isFilter(const QByteArray& filter) {
    return !filter.contains('\r') && !filter.contains('\n') && !filter.contains('\0');
}

} // namespace packethost::aprsis
