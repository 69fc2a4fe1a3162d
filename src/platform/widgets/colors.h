#pragma once
// A widget's text and back colours, given as Windows colour values.
#include "platform/graphics/vbcolor.h"

#include <QPalette>
#include <cstdint>

namespace platform {

// Sets the text (and optionally base) colour of a widget's palette.
void setTextColor(class QWidget* widget, std::uint32_t value);
void setBackColor(class QWidget* widget, std::uint32_t value);
// The value last set with setTextColor, for tests and for the model.
std::uint32_t textColorValue(const class QWidget* widget);

} // namespace platform
