/*
 * Shows a modal message and returns once it is closed, unless an installed handler takes the call,
 * in which case no box is created.
 */
#include "platform/widgets/messagebox.h"

#include <QMessageBox>

namespace platform {
namespace {
MessageHandler g_handler;
}

void showMessage(QWidget* parent, const QString& text, const QString& caption) {
    if (g_handler) {
        g_handler(parent, text, caption);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void setMessageHandlerForTesting(MessageHandler handler) {
    g_handler = std::move(handler);
}

} // namespace platform
