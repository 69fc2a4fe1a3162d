/*
 * Turns a 32-bit colour value into a QColor: from the application palette when the top bit is set,
 * otherwise from its three low bytes.
 */
#include "platform/graphics/vbcolor.h"

#include <QGuiApplication>
#include <QPalette>

namespace platform {

QColor vbColor(std::uint32_t value) {
    if (value & 0x80000000u) {
        const QPalette pal = QGuiApplication::palette();
        switch (value & 0xFF) {
        case 0x05:
            return pal.color(QPalette::Base);
        case 0x08:
            return pal.color(QPalette::Text);
        case 0x0F:
            return pal.color(QPalette::Button);
        case 0x12:
            return pal.color(QPalette::ButtonText);
        default:
            return pal.color(QPalette::WindowText);
        }
    }
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace platform
