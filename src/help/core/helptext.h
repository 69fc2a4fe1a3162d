#pragma once
// The help window's words: the banner printed over the picture and the help
// text of the text box. Windows-1252 bytes, exactly as shown.
#include <QByteArray>
#include <QList>

namespace help {

// The author's name and callsign, as they appear in the banner, the help
// title and the signatures.
inline constexpr char kAuthorName[] = "The Skimbrel authors";
inline constexpr char kAuthorCallsign[] = "N0CALL";

// The 11 banner lines, top to bottom; horizontal placement is by leading
// spaces only.
QList<QByteArray> bannerLines();

// The 35 lines of the help text, without line ends.
QList<QByteArray> helpLines();
// The help text: the lines joined with CR LF, none after the last.
QByteArray helpText();

} // namespace help
