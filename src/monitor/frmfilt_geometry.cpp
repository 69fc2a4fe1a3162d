// The main window's outer geometry in twips (frame included).
//
// On X11 the frame is known only once the window manager has framed the
// mapped window. Until then Qt takes a size as the interior size, so a
// window sized before it is shown would come out larger by its frame, and
// grow by that much on every run. So the outer rectangle asked for is kept
// and reported as it is until the frame is known; then it is applied again
// with the real frame. Without a window manager no frame ever comes, and
// after a short wait the window's own geometry is taken as the truth.
//
// On Wayland a client can neither learn nor set its global position, so the
// position read is the position written. The outer size is the client size
// plus the frame that Qt draws itself (client-side frames); a frame drawn by
// the compositor is never reported, so there the outer size is the client
// size. Both are known as soon as the window is shown: nothing to wait for.
#include "monitor/core/onscreen.h"
#include "monitor/frmfilt.h"

#include "platform/graphics/twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <optional>
#include <utility>

namespace monitor {

class OuterGeometry : public QObject {
public:
    explicit OuterGeometry(QWidget* window)
        : QObject(window), window_(window),
          placeable_(!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))),
          unplacedCorner_(window->geometry().topLeft()) {
        window_->installEventFilter(this);
        poll_.setInterval(kPollMs);
        connect(&poll_, &QTimer::timeout, this, [this] {
            settle();
            if (pending_ && ++polls_ * kPollMs >= kFrameWaitMs)
                stopWaiting();
        });
    }

    QRect current() const { return pending_ ? want_ : actual(); }

    // False where the platform cannot place a window (Wayland).
    bool placeable() const { return placeable_; }

    // Where the window cannot be placed, the position stays as it was read,
    // in twips, so that it is written back to the byte.
    double left() const { return left_.value_or(platform::pixelsToTwips(unplacedCorner_.x())); }
    double top() const { return top_.value_or(platform::pixelsToTwips(unplacedCorner_.y())); }
    void keepLeft(double twips) { left_ = twips; }
    void keepTop(double twips) { top_ = twips; }

    // True while the rectangle asked for is being applied: the resize that
    // follows is the program's own, not one the user or the window manager made.
    bool applying() const { return applying_; }

    // Changes one side of the outer rectangle; the others keep their values.
    void set(void (QRect::*move)(int), int value) {
        if (!pending_) {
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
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
                QMetaObject::invokeMethod(this, &OuterGeometry::settle, Qt::QueuedConnection);
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kPollMs = 20;
    static constexpr int kFrameWaitMs = 2000;

    QMargins margins() const {
        const QWindow* handle = window_->windowHandle();
        return handle && window_->isVisible() ? handle->frameMargins() : QMargins();
    }

    QRect actual() const { return window_->geometry().marginsAdded(margins()); }

    bool frameKnown() const {
        if (!placeable_)
            return window_->isVisible() && window_->windowHandle()->isExposed();
        return window_->isVisible() && !margins().isNull();
    }

    void apply() {
        const bool was = std::exchange(applying_, true);
        const QMargins m = margins();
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

    // Once the frame is known, the rectangle asked for is applied for good.
    void settle() {
        if (!pending_ || !frameKnown())
            return;
        apply();
        stopWaiting();
    }

    void startWaiting() {
        polls_ = 0;
        poll_.start();
    }

    void stopWaiting() {
        pending_ = false;
        poll_.stop();
    }

    QWidget* window_;
    const bool placeable_;
    const QPoint unplacedCorner_; // the window's own, before it is shown
    std::optional<double> left_, top_;
    QRect want_;
    bool pending_ = false;
    bool applying_ = false;
    QTimer poll_;
    int polls_ = 0;
};

namespace {
int px(double twips) {
    return platform::twipsToPixels(twips);
}
double tw(int pixels) {
    return platform::pixelsToTwips(pixels);
}
} // namespace

bool frmfilt::applyingOuterGeometry() const {
    return outer_ && outer_->applying();
}

OuterGeometry& frmfilt::outer() const {
    if (!outer_)
        const_cast<frmfilt*>(this)->outer_ = new OuterGeometry(const_cast<frmfilt*>(this));
    return *outer_;
}

double frmfilt::outerLeft() const {
    return outer().placeable() ? tw(outer().current().x()) : outer().left();
}
double frmfilt::outerTop() const {
    return outer().placeable() ? tw(outer().current().y()) : outer().top();
}
double frmfilt::outerWidth() const {
    return tw(outer().current().width());
}
double frmfilt::outerHeight() const {
    return tw(outer().current().height());
}

void frmfilt::setOuterLeft(double twips) {
    if (outer().placeable())
        outer().set(&QRect::moveLeft, px(twips));
    else
        outer().keepLeft(twips);
}
void frmfilt::setOuterTop(double twips) {
    if (outer().placeable())
        outer().set(&QRect::moveTop, px(twips));
    else
        outer().keepTop(twips);
}
void frmfilt::setOuterWidth(double twips) {
    outer().set(&QRect::setWidth, px(twips));
}
void frmfilt::setOuterHeight(double twips) {
    outer().set(&QRect::setHeight, px(twips));
}

void frmfilt::keepOnScreen() {
    if (!outer().placeable())
        return; // the compositor places the window
    std::vector<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.push_back(screen->availableGeometry());
    const QRect saved = outer().current();
    const QRect restored = KeepOnScreen(saved, areas);
    if (restored == saved)
        return;
    outer().set(&QRect::setWidth, restored.width());
    outer().set(&QRect::setHeight, restored.height());
    outer().set(&QRect::moveLeft, restored.x());
    outer().set(&QRect::moveTop, restored.y());
}

} // namespace monitor
