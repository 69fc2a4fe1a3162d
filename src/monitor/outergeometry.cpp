/*
 * Holds the wanted outer rectangle of a window while its frame is unknown and applies it once the
 * frame is there. set() begins such a wait by copying the actual rectangle into want_; events and
 * the poll timer then call settle(), which does nothing until frameKnown() holds. After
 * stopWaiting(), current() reports the window's real geometry again.
 */
#include "monitor/outergeometry.h"

#include "platform/graphics/twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace monitor {

OuterGeometry::OuterGeometry(QWidget* window)
    : QObject(window), window_(window),
      placeable_(!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))),
      unplacedCorner_(window->geometry().topLeft()) {
    window_->installEventFilter(this);
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, [this] {
        settle();
        // settle() may have ended the wait just now, so pending_ is tested again. At 20 ms a tick
        // the 100th poll reaches 2000 ms and gives up.
        if (pending_ && ++polls_ * kPollMs >= kFrameWaitMs)
            stopWaiting();
    });
}

double OuterGeometry::left() const {
    return left_.value_or(platform::pixelsToTwips(unplacedCorner_.x()));
}

double OuterGeometry::top() const {
    return top_.value_or(platform::pixelsToTwips(unplacedCorner_.y()));
}

void OuterGeometry::set(void (QRect::*move)(int), int value) {
    if (!pending_) {
        // Only the first change of a wait starts from the actual rectangle; later ones build on
        // want_, so sides set one after another add up.
        want_ = actual();
        pending_ = true;
        if (window_->isVisible() && placeable_)
            startWaiting();
        else if (QWindow* handle = window_->windowHandle(); handle && !placeable_)
            handle->installEventFilter(this);
    }
    (want_.*move)(value);
    apply();
    settle();
}

bool OuterGeometry::eventFilter(QObject* watched, QEvent* event) {
    // Where Qt draws the frame it has drawn it by the time the compositor
    // first shows the window; where the compositor frames it, that
    // stays unknown. Either way the outer size is known then.
    if (!placeable_ && pending_ && watched == window_->windowHandle() &&
        event->type() == QEvent::Expose && window_->windowHandle()->isExposed())
        QMetaObject::invokeMethod(this, &OuterGeometry::settle, Qt::QueuedConnection);
    if (watched == window_ && pending_) {
        switch (event->type()) {
        case QEvent::Show:
            if (placeable_)
                startWaiting();
            else if (QWindow* handle = window_->windowHandle())
                handle->installEventFilter(this);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // Queued, so that the resize or move in settle() runs after this event is delivered,
            // not within it.
            QMetaObject::invokeMethod(this, &OuterGeometry::settle, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

QMargins OuterGeometry::margins() const {
    const QWindow* handle = window_->windowHandle();
    return handle && window_->isVisible() ? handle->frameMargins() : QMargins();
}

QRect OuterGeometry::actual() const {
    return window_->geometry().marginsAdded(margins());
}

bool OuterGeometry::frameKnown() const {
    // isVisible() comes first because a window not yet created has no handle to ask.
    if (!placeable_)
        return window_->isVisible() && window_->windowHandle()->isExposed();
    return window_->isVisible() && !margins().isNull();
}

void OuterGeometry::apply() {
    const bool was = std::exchange(applying_, true);
    const QMargins m = margins();
    // With 4 pixel borders left and right, a wanted outer width of 800 gives an interior of 792; a
    // frame wider than that gives 0, not a negative size.
    const QSize interior(std::max(0, want_.width() - m.left() - m.right()),
                         std::max(0, want_.height() - m.top() - m.bottom()));
    if (window_->size() != interior)
        window_->resize(interior);
    // Before the window exists a move places its frame; afterwards Qt
    // places the frame using the frame it knows.
    if (placeable_)
        window_->move(want_.topLeft());
    applying_ = was;
}

void OuterGeometry::settle() {
    if (!pending_ || !frameKnown())
        return;
    apply();
    stopWaiting();
}

void OuterGeometry::startWaiting() {
    polls_ = 0;
    poll_.start();
}

void OuterGeometry::stopWaiting() {
    pending_ = false;
    poll_.stop();
}

} // namespace monitor
