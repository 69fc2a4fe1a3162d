#pragma once
// What --speak says for a hit: the watched text followed by "heard". A
// callsign is spelled as operators say one: letter by letter and digit by
// digit, then "dash" and the SSID as a number ("Q, 1, A, B, C, dash 7
// heard"). The commas keep a speech engine from reading a lone letter as a
// word ("A" as the article). Control characters (line ends) become blanks,
// and runs of blanks one.
#include "monitor/core/watchmatcher.h"

#include <QByteArray>
#include <QString>

namespace monitor {

QString spokenHit(const QString& watchText);

// The most bytes of a match that are said.
constexpr int kSpokenMatchMax = 64;

// What of the watched text was heard in the shown text: the first match as
// the mode finds it (for a callsign watch the callsign of the list that
// stands there, with the SSID it stands with; for a pattern the text it
// matched, at most kSpokenMatchMax bytes), or the watched text itself when
// no match is found there.
QByteArray heardText(const QByteArray& shown, const QByteArray& watchText, WatchMatch mode);

} // namespace monitor
