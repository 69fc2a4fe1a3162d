#pragma once
// The main window's outer geometry (frame included), held until it can be
// applied.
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
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <optional>

class QWidget;

namespace monitor {

class OuterGeometry : public QObject {
public:
    // Takes the window's position as it is now for the one to report where
    // the window cannot be placed.
    explicit OuterGeometry(QWidget* window);

    // In pixels.
    QRect current() const { return pending_ ? want_ : actual(); }

    // False where the platform cannot place a window (Wayland).
    bool placeable() const { return placeable_; }

    // Where the window cannot be placed, the position stays as it was read,
    // in twips, so that it is written back to the byte.
    double left() const;
    double top() const;
    void keepLeft(double twips) { left_ = twips; }
    void keepTop(double twips) { top_ = twips; }

    // True while the rectangle asked for is being applied: the resize that
    // follows is the program's own, not one the user or the window manager made.
    bool applying() const { return applying_; }

    // Changes one side of the outer rectangle; the others keep their values.
    void set(void (QRect::*move)(int), int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kPollMs = 20;
    static constexpr int kFrameWaitMs = 2000;

    QMargins margins() const;
    QRect actual() const;
    bool frameKnown() const;
    void apply();
    // Once the frame is known, the rectangle asked for is applied for good.
    void settle();
    void startWaiting();
    void stopWaiting();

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

} // namespace monitor
