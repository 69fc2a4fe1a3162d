#pragma once
// Where a window goes to sit in the middle of the screen.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace help {

// The top-left corner that puts a window of outer size `outer` in the middle
// of `screen`: half of what is left over on each side, rounded to the nearest
// pixel. On a screen smaller than the window the corner lies before the
// screen's edge.
QPoint centredTopLeft(const QRect& screen, const QSize& outer);

} // namespace help
