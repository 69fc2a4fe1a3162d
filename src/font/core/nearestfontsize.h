#pragma once
// The point size to apply for a requested size on a given face.
#include <QString>

namespace font {

// On the host face (any case of "TOLVANE"), a bitmap face with six fixed
// pixel heights, the candidate nearest to the requested size, in points at
// the screen's twips per pixel; the earlier candidate wins a tie. A request
// 100 points or more from every candidate gives 0. Any other face gets the
// requested size unchanged.
float NearestFontSize(float requested, const QString& face, double twipsPerPixel);

} // namespace font
