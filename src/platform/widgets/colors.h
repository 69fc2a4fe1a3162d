#pragma once
// Windows colour values (&H00BBGGRR&; &H80000000& and up name system colours).
#include <QColor>
#include <QPalette>
#include <cstdint>

namespace platform {

constexpr std::uint32_t kColorWindowText = 0x80000008u;
constexpr std::uint32_t kColorWindowBackground = 0x80000005u;

QColor vbColor(std::uint32_t value);
// Sets the text (and optionally base) colour of a widget's palette.
void setTextColor(class QWidget* widget, std::uint32_t value);
void setBackColor(class QWidget* widget, std::uint32_t value);
// The value last set with setTextColor, for tests and for the model.
std::uint32_t textColorValue(const class QWidget* widget);

} // namespace platform
