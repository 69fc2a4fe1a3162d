#pragma once
// Fonts requested by name, as the windows' layouts give them; fontconfig
// stands in for the Windows faces.
#include <QFont>

namespace platform {

QFont namedFont(const QString& family, double points, bool bold = false);
// "MS Sans Serif" 8.25 point, regular: captions, labels and dialog text.
QFont sansSerifFont();

} // namespace platform
