#pragma once
// Windows colour values (&H00BBGGRR&; &H80000000& and up name system colours)
// as Qt colours, for the drawing code and the widgets alike.
#include <QColor>
#include <cstdint>

namespace platform {

constexpr std::uint32_t kColorWindowText = 0x80000008u;
constexpr std::uint32_t kColorWindowBackground = 0x80000005u;

// A system colour comes from the application's palette.
QColor vbColor(std::uint32_t value);

} // namespace platform
