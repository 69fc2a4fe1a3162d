#pragma once
// The model speaks twips (1/1440 inch); the screen speaks pixels.
#include <QRect>

class QWidget;

namespace platform {

// 1440 / logical DPI of the primary screen (15 at 96 dpi).
double twipsPerPixel();
// Fractional twips become whole pixels by rounding to the nearest pixel.
int twipsToPixels(double twips, double tpp);
int twipsToPixels(double twips);
double pixelsToTwips(int pixels);
// Places a widget at a rectangle given in twips.
void placeTwips(QWidget* widget, double left, double top, double width, double height);

// Test seam: a fixed twips-per-pixel figure instead of the screen's; 0 restores it.
void setTwipsPerPixelForTesting(double tpp);

} // namespace platform
