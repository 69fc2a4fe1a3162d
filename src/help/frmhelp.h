#pragma once
// The help window: a banner printed over the background picture, and the
// help text in a scrolling box that ignores typing. Built anew for every
// showing and destroyed when it closes.
#include <QDialog>
#include <QPixmap>

class QKeyEvent;
class QWidget;

namespace platform {
class KeyPreview;
class TextBox;
} // namespace platform

namespace help {

class frmhelp : public QDialog {
    Q_OBJECT
public:
    explicit frmhelp(QWidget* parent = nullptr);
    ~frmhelp() override;

    // Centres the window, prints the banner over the picture and fills the
    // text box.
    void load();

    platform::TextBox* Text1 = nullptr;

    // The persistent drawing surface: picture and banner, as painted.
    const QPixmap& canvas() const { return canvas_; }
    // Where the banner's lines were printed, in client pixels.
    const QList<QRect>& bannerLineRects() const { return bannerRects_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool previewKey(QWidget* target, QKeyEvent* event);
    void centre();
    void printBanner();
    void drawCanvas();

    platform::KeyPreview* keyPreview_ = nullptr;
    QPixmap canvas_;
    QList<QRect> bannerRects_;
    QSize centredFor_; // the outer size used for the last centring
};

// Shows the help window modally over the main window.
void showHelpWindow(QWidget* mainWindow);
// Closes the help window if one is open (the main window's exit path).
void closeHelpWindowIfOpen();

} // namespace help
