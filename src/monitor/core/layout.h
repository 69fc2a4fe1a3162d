#pragma once
// The main window's layout arithmetic, in twips, with each value that one
// control takes from another read back in whole pixels after its placement.
#include <QRect>
#include <array>
#include <optional>

namespace monitor {

// Controls in the order they are placed.
enum LayoutControl {
    kText2,
    kText4,
    kText3,
    kSet,
    kClear,
    kHelp,
    kWrap,
    kCapt,
    kFont,
    kExit,
    kLayoutControlCount
};

constexpr double kMinLayoutHeight = 1300; // twips; a lower interior is left alone
constexpr double kInputHeight = 375;      // twips

using LayoutPixels = std::array<QRect, kLayoutControlCount>;

// w, h: interior in twips; text3HeightPx: the input box's current height;
// tpp: twips per pixel. Empty when the interior is too low to lay out.
std::optional<LayoutPixels> ArrangeControls(double w, double h, int text3HeightPx, double tpp);

} // namespace monitor
