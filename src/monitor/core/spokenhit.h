#pragma once
// What --speak says for a hit: the watched text followed by "heard". A
// callsign is spelled as operators say one: letter by letter and digit by
// digit, then "dash" and the SSID as a number ("Q, 1, A, B, C, dash 7
// heard"). The commas keep a speech engine from reading a lone letter as a
// word ("A" as the article).
#include <QString>

namespace monitor {

QString spokenHit(const QString& watchText);

} // namespace monitor
