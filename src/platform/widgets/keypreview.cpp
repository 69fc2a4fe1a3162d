#include "platform/widgets/keypreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform {

KeyPreview::KeyPreview(QWidget* window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler)) {
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview() {
    qApp->removeEventFilter(this);
}

bool KeyPreview::typesCharacter(const QKeyEvent* event) {
    if (event->text().isEmpty() || (event->modifiers() & Qt::AltModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return false;
    default:
        return true;
    }
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != window_)
        return false;
    // A key not taken by the focused widget travels on to its parents; the
    // window sees it once, on its first stop.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == window_ && target != focus)
        return false;
    return handler_(target, static_cast<QKeyEvent*>(event));
}

} // namespace platform
