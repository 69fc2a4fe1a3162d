#include "platform/linkbox.h"

namespace platform {

LinkBox::LinkBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void LinkBox::setText(const QByteArray& text) {
    text_ = text;
    emit changed();
}

} // namespace platform
