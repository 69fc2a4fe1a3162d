#include "platform/widgets/colors.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

namespace platform {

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
