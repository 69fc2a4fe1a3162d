#pragma once
// Windows-1252 text: each byte maps to exactly one Unicode character, the five
// undefined bytes to the matching C1 code points, so every byte round-trips.
#include <QByteArray>
#include <QString>

namespace platform {

QString ansiToUnicode(const QByteArray& bytes);
// Characters outside Windows-1252 become '?'.
QByteArray unicodeToAnsi(const QString& text);
QChar ansiChar(unsigned char byte);

} // namespace platform
