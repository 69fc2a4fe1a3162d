#pragma once
// APRS-IS text: a data line is TNC2 monitor text, SRC>DST,PATH...:info,
// where the path ends in the q construct and the gateway that heard it
// (qAR,GATE). Lines that start with # are the server's comments and
// keepalives. The login line and the server's answer to it are here too.
#include <QByteArray>
#include <QList>
#include <optional>

namespace packethost::aprsis {

// The longest line an APRS-IS server sends, without its line end.
inline constexpr qsizetype kMaxLineBytes = 512;

struct Tnc2Line {
    QByteArray source;
    QByteArray destination;
    QList<QByteArray> path; // each as written, * marks kept
    QByteArray info;

    bool operator==(const Tnc2Line&) const = default;
};

// nullopt for a line that is no TNC2 text: no ':' or '>', an empty
// address, or a byte in the header that no address holds (a space, a
// control character, an 8-bit byte). The information field is kept as it is.
std::optional<Tnc2Line> parseTnc2(const QByteArray& line);

// The monitor form: the KISS bridge's header, as far as TNC2 text tells it
// (no control field or PID), marked as coming from APRS-IS; then the
// information field on the next line. Every line ends in CR:
//   fm N0CALL-7 to APRS via WIDE1-1*,qAR,Q9GATE (APRS-IS)<CR>!4903.50N/07201.75W-<CR>
QByteArray monitorText(const Tnc2Line& line);

// "user CALL pass -1 vers packet-host VERSION filter FILTER" with CR LF;
// no filter part for an empty filter. Passcode -1: receive only.
QByteArray loginLine(const QByteArray& call, const QByteArray& version, const QByteArray& filter);

// A login call the server can take: 1 to 9 letters, digits and '-'.
bool isLoginCall(const QByteArray& call);
// A filter that fits on the login line (no CR, LF or NUL).
bool isFilter(const QByteArray& filter);

} // namespace packethost::aprsis
