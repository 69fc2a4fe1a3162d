/*
 * Turns the window's interior size in twips into pixel rectangles for its controls. Place converts
 * between the two units, and ArrangeControls builds each rectangle from the rounded pixels of
 * earlier ones, so the order of the assignments matters.
 */
#include "monitor/core/layout.h"

#include <cmath>

namespace monitor {
namespace {

struct Place {
    double tpp;
    int px(double twips) const { return int(std::lround(twips / tpp)); }
    double tw(int pixels) const { return pixels * tpp; }
    QRect rect(double l, double t, double w, double h) const {
        return QRect(px(l), px(t), px(w), px(h));
    }
};

} // namespace

std::optional<LayoutPixels> ArrangeControls(double w, double h, int text3HeightPx, double tpp) {
    if (h < kMinLayoutHeight)
        return std::nullopt;
    const Place p{tpp};
    LayoutPixels r;
    // At 15 twips per pixel an input box of 25 pixels leaves 1.5 * 375 = 562.5 twips free below
    // the view.
    r[kText2] = p.rect(0, 0, w, h - 1.5 * p.tw(text3HeightPx));
    r[kText4] = r[kText2];
    const double barTop = p.tw(r[kText2].height()) + 100;
    r[kText3] = p.rect(w / 60, barTop, w / 4, kInputHeight);
    const double buttonWidth = p.tw(r[kText2].width()) / 10;
    r[kSet] = p.rect(p.tw(r[kText3].width()) + w / 40, barTop, buttonWidth, kInputHeight);
    for (int i = kClear; i <= kExit; ++i) {
        const QRect& prev = r[i - 1];
        // Starts at the right edge of the button before it, in whole pixels, so rounding opens no
        // gap between buttons; kSet must therefore be placed before the loop.
        r[i] = p.rect(p.tw(prev.x()) + p.tw(prev.width()), barTop, buttonWidth, kInputHeight);
    }
    return r;
}

} // namespace monitor
