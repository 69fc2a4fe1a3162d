#pragma once
// The program's message box: the text, an OK button only, no icon.
#include <QString>
#include <functional>

class QWidget;

namespace platform {

void showMessage(QWidget* parent, const QString& text, const QString& caption);

// Test seam: answers message boxes without a person. The handler sees what
// would have been shown; the box then counts as closed with OK.
using MessageHandler =
    std::function<void(QWidget* parent, const QString& text, const QString& caption)>;
void setMessageHandlerForTesting(MessageHandler handler);

} // namespace platform
