// The main window's outer geometry in twips.
#include "monitor/frmfilt.h"

#include "platform/twips.h"

namespace monitor {
namespace {
int px(double twips) { return platform::twipsToPixels(twips); }
double tw(int pixels) { return platform::pixelsToTwips(pixels); }
} // namespace

double frmfilt::outerLeft() const { return tw(frameGeometry().x()); }
double frmfilt::outerTop() const { return tw(frameGeometry().y()); }
double frmfilt::outerWidth() const { return tw(frameGeometry().width()); }
double frmfilt::outerHeight() const { return tw(frameGeometry().height()); }

void frmfilt::setOuterLeft(double twips) { move(px(twips), frameGeometry().y()); }
void frmfilt::setOuterTop(double twips) { move(frameGeometry().x(), px(twips)); }
void frmfilt::setOuterWidth(double twips) {
    const int frame = frameGeometry().width() - width();
    resize(std::max(0, px(twips) - frame), height());
}
void frmfilt::setOuterHeight(double twips) {
    const int frame = frameGeometry().height() - height();
    resize(width(), std::max(0, px(twips) - frame));
}

} // namespace monitor
