/*
 * Converts between twips and pixels with a single scale for both axes, taken from the primary
 * screen's vertical logical DPI or from the test override.
 */
#include "platform/graphics/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace platform {
namespace {
double g_testTpp = 0;
}

double twipsPerPixel() {
    if (g_testTpp > 0)
        return g_testTpp;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A missing screen counts as 96 dpi (1440 / 96 = 15), and a DPI of zero or less gives 15 too,
    // so no conversion divides by zero.
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

int twipsToPixels(double twips, double tpp) {
    return int(std::lround(twips / tpp));
}
int twipsToPixels(double twips) {
    return twipsToPixels(twips, twipsPerPixel());
}
double pixelsToTwips(int pixels) {
    return pixels * twipsPerPixel();
}

void placeTwips(QWidget* widget, double left, double top, double width, double height) {
    widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                        twipsToPixels(height));
}

void setTwipsPerPixelForTesting(double tpp) {
    g_testTpp = tpp;
}

} // namespace platform
