/*
 * Turns 32-bit colour values into Qt colours and puts them in a widget's palette. The text
 * colour's raw number is also kept as a dynamic property on the widget, where textColorValue finds
 * it again.
 */
#include "platform/widgets/colors.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

namespace platform {

QColor vbColor(std::uint32_t value) {
    // The top bit marks a system colour, whose index is the low byte; it is looked up in the
    // application's palette at the time of the call.
    if (value & 0x80000000u) {
        const QPalette pal = QApplication::palette();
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

void setTextColor(QWidget* widget, std::uint32_t value) {
    QPalette pal = widget->palette();
    const QColor c = vbColor(value);
    // Widgets differ in the role they draw their text with, so the three are set together.
    pal.setColor(QPalette::Text, c);
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::ButtonText, c);
    widget->setPalette(pal);
    // The number is stored unresolved, so a system colour reads back as its index and not as an
    // RGB value.
    widget->setProperty("vbForeColor", QVariant::fromValue<quint32>(value));
}

void setBackColor(QWidget* widget, std::uint32_t value) {
    QPalette pal = widget->palette();
    const QColor c = vbColor(value);
    // A text box paints its Base; a window or label its Window. Setting only
    // the one keeps a form's colour from leaking into its text boxes.
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractScrollArea*>(widget)) {
        pal.setColor(QPalette::Base, c);
    } else {
        pal.setColor(QPalette::Window, c);
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(pal);
}

std::uint32_t textColorValue(const QWidget* widget) {
    const QVariant v = widget->property("vbForeColor");
    return v.isValid() ? v.value<quint32>() : kColorWindowText;
}

} // namespace platform
