#pragma once
// Where a saved outer window rectangle comes back: where it was, when it lies
// wholly within the screens' available area; otherwise moved, and made
// smaller only where it is larger than that screen, to lie wholly within the
// nearest screen. Pixels in the desktop's coordinates.
#include <QRect>
#include <vector>

namespace monitor {

// True when every pixel of rect lies within at least one of the areas.
bool liesWithin(const QRect& rect, const std::vector<QRect>& areas);

// The screen area that rect overlaps most; with no overlap, the one with the
// least gap to it; the first of equals. -1 when there are no areas.
int nearestArea(const QRect& rect, const std::vector<QRect>& areas);

// The rectangle to restore. With no areas (no screen known) rect comes back
// unchanged. An empty rect (no width or height) is placed as its corner.
QRect keepOnScreen(const QRect& rect, const std::vector<QRect>& areas);

} // namespace monitor
