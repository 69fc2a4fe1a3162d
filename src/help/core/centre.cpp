/*
 * Halves the leftover width and height separately; 5 spare pixels give 2.5, which lround takes to
 * 3.
 */
#include "help/core/centre.h"

#include <cmath>

namespace help {

QPoint centredTopLeft(const QRect& screen, const QSize& outer) {
    const double left = (screen.width() - outer.width()) / 2.0;
    const double top = (screen.height() - outer.height()) / 2.0;
    return screen.topLeft() + QPoint(int(std::lround(left)), int(std::lround(top)));
}

} // namespace help
