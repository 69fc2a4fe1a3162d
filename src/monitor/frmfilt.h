#pragma once
// The main window: startup, layout, keys and the exit path; it wires the
// watch filter to the link box and the views.
#include "monitor/core/sourcewatch.h"
#include "monitor/core/watchfilter.h"
#include "monitor/monitorstate.h"

#include <QWidget>

class QLineEdit;

namespace platform {
class Button3D;
class KeyPreview;
class LinkBox;
class TextBox;
} // namespace platform

namespace monitor {

class frmfilt : public QWidget {
    Q_OBJECT
public:
    explicit frmfilt(QWidget* parent = nullptr);
    ~frmfilt() override;

    // The startup sequence. Returns false when startup ended the program
    // (first run, or no host link).
    bool load();
    // The exit path: help window closed, settings written, program ended.
    void unload();

    // Controls, by their names.
    platform::LinkBox* Text1 = nullptr;       // hidden link box
    platform::TextBox* Text2 = nullptr;       // non-wrapping view
    QLineEdit* Text3 = nullptr;               // input box
    platform::TextBox* Text4 = nullptr;       // wrapping view, above Text2
    platform::Button3D* Command3D1 = nullptr; // Set
    platform::Button3D* Command3D2 = nullptr; // Clear
    platform::Button3D* Command3D3 = nullptr; // Help
    platform::Button3D* Command3D4 = nullptr; // Exit
    platform::Button3D* Command3D5 = nullptr; // Wrap
    platform::Button3D* Command3D6 = nullptr; // Capt
    platform::Button3D* Command3D7 = nullptr; // Font

    MonitorState state;
    WatchFilter filter;
    // The host's source, from its status item.
    SourceWatch sourceWatch;
    // Set while a log takes every shown byte: arrivalShown then carries the
    // whole output, not only the tail that the views keep of a huge one.
    bool shownInFull = false;

    // Outer geometry in twips (frame included).
    double outerLeft() const;
    double outerTop() const;
    double outerWidth() const;
    double outerHeight() const;
    void setOuterLeft(double twips);
    void setOuterTop(double twips);
    void setOuterWidth(double twips);
    void setOuterHeight(double twips);
    // Moves a window that does not lie wholly within the screens onto the
    // nearest one (frmfilt_geometry.cpp); one that does stays where it is.
    void keepOnScreen();

    void ArrangeControls();
    void FilterArrival();
    // Every arrival received so far is filtered now, before a command or
    // an edit of the watch goes on: arrivals come in batches.
    void takeArrivals();
    // The link box wakes the window at once only for arrivals that the
    // watch may show (watchscreen.h); after every change of the watch.
    void updateScreen();
    void setPressed();   // Command3D1
    void inputChanged(); // Text3 change
    void refuseWatch(const QString& input, const QString& reason);
    // While the link to the host is lost the caption says so; the caption
    // set meanwhile comes back whole once it is linked again.
    void setLinkLost(bool lost);
    bool linkLost() const { return linkLost_; }
    // The same while the host says that its source is not up; the lost
    // link's word wins.
    void setSourceLost(bool lost);

signals:
    // Once per shown arrival, with the text appended to both views.
    void arrivalShown(const QByteArray& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool previewKey(QWidget* target, class QKeyEvent* event);
    void appendToView(platform::TextBox& view, const QByteArray& out);
    // The same with the places of the matches in out, for --highlight.
    void appendMarkedToView(platform::TextBox& view, const QByteArray& out,
                            const QList<ByteRange>& places);
    void setCaption(const QString& caption);

    // Holds the outer geometry asked for until the window manager has framed
    // the window (outergeometry.h); a child of the window.
    class OuterGeometry* outer_ = nullptr;
    bool applyingOuterGeometry() const;

    platform::KeyPreview* keyPreview_ = nullptr;
    bool arranging_ = false;
    QString caption_;
    bool linkLost_ = false;
    bool sourceLost_ = false;
    bool unloaded_ = false;
};

} // namespace monitor
