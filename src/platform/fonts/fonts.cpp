/*
 * Builds fonts from a family name, a point size that may be fractional, and a weight.
 */
#include "platform/fonts/fonts.h"

namespace platform {

QFont namedFont(const QString& family, double points, bool bold) {
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QFont sansSerifFont() {
    return namedFont(QStringLiteral("MS Sans Serif"), 8.25);
}

} // namespace platform
