#pragma once
// The help window's background: a night sky over hills with a radio mast
// sending rings of waves, all in dark colours so that yellow print over it
// stays readable. Filled polygons only; no text.
#include <cstdint>
#include <vector>

namespace mkhelppic {

constexpr int kWidthTwips = 7260;
constexpr int kHeightTwips = 4875;
constexpr int kUnitsPerInch = 1440;

std::vector<std::uint8_t> drawHelpPicture();

} // namespace mkhelppic
