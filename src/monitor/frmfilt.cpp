/*
 * Runs the main window from startup to exit and carries each arrival from the link box to the two
 * text views. The box's change handler calls FilterArrival, which asks the watch filter for output
 * and appends it to Text2 and Text4 alike, within the view cap. Setting or editing the watch first
 * takes the arrivals already received, then changes state.WatchText, then gives the link box a new
 * screen, so that those arrivals are still judged by the old watch. Titles go through setCaption,
 * which adds the suffix for a lost link or source.
 */
#include "monitor/frmfilt.h"

#include "font/hostfont.h"
#include "help/frmhelp.h"
#include "monitor/commands.h"
#include "monitor/core/layout.h"
#include "monitor/core/viewcap.h"
#include "monitor/core/watchscreen.h"
#include "monitor/hostlink.h"
#include "monitor/outergeometry.h"
#include "monitor/settingsfile.h"
#include "platform/fonts/fonts.h"
#include "platform/graphics/twips.h"
#include "platform/system/ansi.h"
#include "platform/system/doevents.h"
#include "platform/system/endprogram.h"
#include "platform/widgets/button3d.h"
#include "platform/widgets/colors.h"
#include "platform/widgets/keypreview.h"
#include "platform/widgets/linkbox.h"
#include "platform/widgets/textbox.h"
#include "resources/programicon.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cstdio>

namespace monitor {
namespace {

const QString kCaption = QStringLiteral("Skimbrel V1.02");
const QString kWatchedSuffix = QStringLiteral("  -:Is Being Watched For By Skimbrel V1.02");
const QString kNoLinkSuffix = QStringLiteral(" (no link)");
const QString kNoSourceSuffix = QStringLiteral(" (no source)");
// The colours are written 0x00BBGGRR, with red in the lowest byte: 0x00FF0000 is therefore blue.
constexpr std::uint32_t kRed = 0x000000FF;
constexpr std::uint32_t kBlue = 0x00FF0000;
constexpr std::uint32_t kDarkGrey = 0x00404040;
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kLightGrey = 0x00C0C0C0;

} // namespace

frmfilt::frmfilt(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmfilt"));
    setWindowIcon(resources::programIcon());
    platform::setBackColor(this, kLightGrey);
    // Positions and sizes here are twips, 1440 to the inch: at 15 twips per pixel the window
    // starts 489 pixels wide and 201 high.
    resize(platform::twipsToPixels(7335), platform::twipsToPixels(3015));

    using platform::TextBox;
    Text2 = new TextBox(TextBox::ScrollBars::Both, this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text4 = new TextBox(TextBox::ScrollBars::Vertical, this);
    Text4->setObjectName(QStringLiteral("Text4"));
    for (TextBox* view : {Text2, Text4}) {
        view->setFont(platform::namedFont(QStringLiteral("Terminal"), 9));
        platform::placeTwips(view, 0, 0, 7335, 2415);
    }
    platform::setTextColor(Text2, kDarkGrey);
    platform::setBackColor(Text2, kWhite);
    Text2->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    Text4->hide();
    // Both views are given the same rectangle, so the wrapping one has to be on top to be seen
    // once it is shown.
    Text4->raise();
    Text4->installEventFilter(this); // Text2 lies covered while Text4 is shown

    Text3 = new QLineEdit(this);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setFont(platform::namedFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    platform::placeTwips(Text3, 120, 2520, 2295, 375);
    platform::setTextColor(Text3, platform::kColorWindowText);

    Text1 = new platform::LinkBox(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    platform::placeTwips(Text1, 0, 2520, 375, 285);

    auto button = [this](const char* name, const QString& caption, std::uint32_t color, double left,
                         double width) {
        auto* b = new platform::Button3D(caption, color, this);
        b->setObjectName(QLatin1String(name));
        platform::placeTwips(b, left, 2520, width, 375);
        return b;
    };
    Command3D1 = button("Command3D1", QStringLiteral("&Set "), kRed, 2520, 615);
    Command3D2 = button("Command3D2", QStringLiteral("&Clear"), kBlue, 3120, 735);
    Command3D3 = button("Command3D3", QStringLiteral("&Help"), kRed, 3840, 735);
    Command3D5 = button("Command3D5", QStringLiteral("&Wrap"), kBlue, 4560, 615);
    Command3D6 = button("Command3D6", QStringLiteral("C&apt"), kRed, 5160, 735);
    Command3D7 = button("Command3D7", QStringLiteral("&Font"), kBlue, 5880, 735);
    Command3D4 = button("Command3D4", QStringLiteral("E&xit"), kRed, 6600, 735);

    // Exit comes before Wrap; Text4 is skipped while hidden.
    QWidget* order[] = {Text3,      Command3D1, Command3D2, Command3D3, Command3D4,
                        Command3D5, Text4,      Command3D6, Command3D7};
    // Nine widgets make eight links; the test on i + 1 keeps order[i + 1] inside the array.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    setTabOrder(Command3D7, Text3);
    Text3->setFocus();

    Text1->setChangeHandler([this] { FilterArrival(); });
    connect(Text1, &platform::LinkBox::linkClosed, this, [this] {
        sourceWatch.linkClosed();
        setLinkLost(true);
    });
    connect(Text1, &platform::LinkBox::hostStatus, &sourceWatch, &SourceWatch::statusArrived);
    connect(&sourceWatch, &SourceWatch::downChanged, this, &frmfilt::setSourceLost);
    connect(Text1, &platform::LinkBox::linkRestored, this, [this] { setLinkLost(false); });
    connect(Text3, &QLineEdit::textChanged, this, &frmfilt::inputChanged);
    connect(Command3D1, &QPushButton::clicked, this, &frmfilt::setPressed);
    connect(Command3D2, &QPushButton::clicked, this, [this] { cmdClear(*this); });
    connect(Command3D3, &QPushButton::clicked, this, [this] { cmdHelp(*this); });
    connect(Command3D4, &QPushButton::clicked, this, [this] { cmdExit(*this); });
    connect(Command3D5, &QPushButton::clicked, this, [this] { cmdWrap(*this); });
    connect(Command3D6, &QPushButton::clicked, this, [this] { cmdCapt(*this); });
    connect(Command3D7, &QPushButton::clicked, this, [this] { cmdFont(*this); });

    keyPreview_ = new platform::KeyPreview(
        this, [this](QWidget* target, QKeyEvent* event) { return previewKey(target, event); });
    outer_ = new OuterGeometry(this);
}

// The child widgets are deleted by ~QWidget, after filter and state are gone; a handler still set
// could then run FilterArrival on destroyed members.
frmfilt::~frmfilt() {
    Text1->setChangeHandler({}); // the box outlives this part of the window
}

// The order matters: MonitorDdeMode gets its default before ReadHostMonitorMode hands it to the
// probe as the previous value, and has its final value before OpenHostLink chooses the link item
// and builds the screen from it. After a false return the program is ending, so a caller must not
// go on.
bool frmfilt::load() {
    setCaption(kCaption);
    Text4->resize(Text2->width(), Text4->height());
    Text4->resize(Text4->width(), Text2->height());
    state.MonitorDdeMode = QStringLiteral("false");
    font::LoadHostFont(*Text2, *Text4);
    if (!ReadSettingsFile(*this))
        return false; // first run: the window closed and the program ended
    keepOnScreen();
    ReadHostMonitorMode(state.MonitorDdeMode);
    return OpenHostLink(*this);
}

void frmfilt::unload() {
    if (unloaded_)
        return;
    // Set before the steps below, so that a close event delivered while they run returns at once
    // and the settings are not written twice.
    unloaded_ = true;
    help::closeHelpWindowIfOpen();
    WriteSettingsFile(*this);
    platform::endProgram(0);
}

void frmfilt::closeEvent(QCloseEvent* event) {
    event->accept(); // closing cannot be refused
    unload();
}

void frmfilt::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeControls();
}

void frmfilt::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ArrangeControls();
}

bool frmfilt::eventFilter(QObject* watched, QEvent* event) {
    // isVisibleTo(this) leaves the window's own visibility out: while the whole window is hidden,
    // Text2 still counts as covered if Text4 itself was not hidden.
    if (watched == Text4 && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        Text2->setCovered(Text4->isVisibleTo(this));
    return QWidget::eventFilter(watched, event);
}

void frmfilt::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // ActivationChange also comes when the window loses activation, hence the second test. Each
    // activation puts the focus in the input box, whichever control had it before.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Text3->setFocus(Qt::ActiveWindowFocusReason);
}

// Compares and lays out in twips: 201 pixels at 15 twips each count as 3015. The free function of
// the same name computes the rectangles and this method applies them. When the window is too low,
// or no layout comes back, the controls keep their places.
void frmfilt::ArrangeControls() {
    const double tpp = platform::twipsPerPixel();
    if (height() * tpp < kMinLayoutHeight)
        return;
    if (arranging_)
        return; // the outer pass reads the size again after the events ran
    // Waiting events run here when the user or the window manager changed
    // the size; the program's own re-application of its geometry (once the
    // frame is known) only lays out, so no arrival lands in its middle.
    if (!applyingOuterGeometry()) {
        arranging_ = true;
        platform::doEvents();
        arranging_ = false;
    }
    // Without the qualifier, lookup would find this member instead of the free function. The
    // window's size is passed in twips, but Text3's height in pixels.
    const auto r = monitor::ArrangeControls(width() * tpp, height() * tpp, Text3->height(), tpp);
    if (!r)
        return;
    // A control's position in this array is its index in the computed layout, so the two orders
    // must agree. Exit comes last here, unlike in the tab order.
    QWidget* controls[kLayoutControlCount] = {Text2,      Text4,      Text3,      Command3D1,
                                              Command3D2, Command3D3, Command3D5, Command3D6,
                                              Command3D7, Command3D4};
    for (int i = 0; i < kLayoutControlCount; ++i)
        controls[i]->setGeometry((*r)[i]);
}

bool frmfilt::previewKey(QWidget* target, QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // close() leads to closeEvent and from there to unload, so Escape writes the settings like
        // any other way of closing the window.
        close();
        return true;
    }
    // A key that types a character in either view moves the focus to the input box; nothing here
    // inserts the character there.
    if ((target == Text2 || target == Text4) && platform::KeyPreview::typesCharacter(event)) {
        Text3->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void frmfilt::takeArrivals() {
    Text1->takeReceived();
}

void frmfilt::setPressed() {
    takeArrivals();
    const QString input = Text3->text();
    if (input.isEmpty()) {
        Text3->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QByteArray watch = platform::unicodeToAnsi(input);
    // An empty answer means that the watch was prepared. WatchText is written only after that, so
    // a refused text is never stored by this method.
    if (const QString refusal = filter.prepareWatch(watch); !refusal.isEmpty()) {
        refuseWatch(input, refusal);
        return;
    }
    state.WatchText = watch;
    // Has to follow the assignment, because the new screen is built from state.WatchText.
    updateScreen();
    platform::setTextColor(Text3, 0x000000FF);
    setCaption(QLatin1Char('\'') + input + QLatin1Char('\'') + kWatchedSuffix);
    Text3->setFocus(Qt::OtherFocusReason);
}

// Left unset, as before any Set, with the reason on standard error.
void frmfilt::refuseWatch(const QString& input, const QString& reason) {
    // Used here as a reset, although nothing was edited: it clears WatchText, replaces the screen
    // and puts back the plain colour and caption.
    inputChanged();
    std::fprintf(stderr, "skimbrel: '%s' is not watched: %s\n", input.toLocal8Bit().constData(),
                 reason.toLocal8Bit().constData());
    std::fflush(stderr);
    Text3->setFocus(Qt::OtherFocusReason);
}

// Any edit, even of one character, ends the watch until Set is pressed again. Arrivals are taken
// before WatchText is cleared; afterwards they would be tested against an empty watch and not be
// shown.
void frmfilt::inputChanged() {
    takeArrivals();
    platform::setTextColor(Text3, platform::kColorWindowText);
    state.WatchText.clear();
    updateScreen();
    setCaption(kCaption);
}

// The screen prepares a matcher of its own from the values passed now and does not follow later
// changes of state. A change of the match mode, the watch text or the monitor mode therefore needs
// another call.
void frmfilt::updateScreen() {
    Text1->setScreen(watchScreen(filter.match(), state.WatchText, state.MonitorDdeMode));
}

// caption_ keeps the caption without a suffix, so suffixes cannot pile up. With link and source
// both lost the title ends in "(no link)"; when the link returns, the same caption_ gets "(no
// source)" instead.
void frmfilt::setCaption(const QString& caption) {
    caption_ = caption;
    setWindowTitle(linkLost_     ? caption_ + kNoLinkSuffix
                   : sourceLost_ ? caption_ + kNoSourceSuffix
                                 : caption_);
}

void frmfilt::setLinkLost(bool lost) {
    // Before the first setCaption there is no stored caption, and the title would shrink to the
    // bare suffix; the title in use is taken as the base instead.
    if (caption_.isNull())
        caption_ = windowTitle();
    linkLost_ = lost;
    setCaption(caption_);
}

void frmfilt::setSourceLost(bool lost) {
    if (caption_.isNull())
        caption_ = windowTitle();
    sourceLost_ = lost;
    setCaption(caption_);
}

// An empty result means that there is nothing to show, and then neither view changes and no signal
// is sent. Passing 0 as the tail length asks for the whole output, which a log needs.
void frmfilt::FilterArrival() {
    // No more than the last kOutputReplacingView bytes of an output can matter to a view.
    const auto out = filter.FilterArrival(Text1->text(), state.WatchText, state.MonitorDdeMode,
                                          shownInFull ? 0 : kOutputReplacingView);
    if (!out) {
        if (filter.takeLimitNotice()) {
            std::fprintf(stderr,
                         "skimbrel: '%s': an arrival met the pattern's match limits and counts "
                         "as no match (told once per watch)\n",
                         Text3->text().toLocal8Bit().constData());
            std::fflush(stderr);
        }
        return;
    }
    // Both views get the same bytes whether or not they are visible, so the hidden one is up to
    // date when it is shown.
    if (filter.highlight()) {
        appendMarkedToView(*Text2, *out, filter.highlights());
        appendMarkedToView(*Text4, *out, filter.highlights());
    } else {
        appendToView(*Text2, *out);
        appendToView(*Text4, *out);
    }
    emit arrivalShown(*out);
}

// The bytes of the view change now; its picture (caret at the end, selection
// gone, end in view) follows once per frame, or when the view is shown or read.
void frmfilt::appendToView(platform::TextBox& view, const QByteArray& out) {
    // The test is on the length after appending, so the cut is made before the view could grow
    // past the cap.
    if (exceedsCap(view.length() + out.size())) {
        // One replacement instead of a huge insert that the cut would undo.
        view.replaceLater(appendCapped(view.text(), out));
        return;
    }
    view.appendLater(out);
}

namespace {
platform::TextBox::Marks toMarks(const QList<ByteRange>& places) {
    platform::TextBox::Marks marks;
    marks.reserve(places.size());
    for (const ByteRange& r : places)
        marks.append({int(r.start), int(r.length)});
    return marks;
}
} // namespace

void frmfilt::appendMarkedToView(platform::TextBox& view, const QByteArray& out,
                                 const QList<ByteRange>& places) {
    if (!exceedsCap(view.length() + out.size())) {
        view.appendLater(out, toMarks(places));
        return;
    }
    const QByteArray capped = appendCapped(view.text(), out);
    // The view's marks count from the start of its old text, while places count from the start of
    // out. The old length passed below lets the two be joined in one numbering.
    QList<ByteRange> shown;
    for (const platform::TextBox::Mark& m : view.marks())
        shown.append({m.start, m.length});
    // The last argument is the number of bytes the cap removed: with 900 in the view, 200 new and
    // 1000 kept, it is 100.
    view.replaceLater(capped,
                      toMarks(appendCappedRanges(shown, view.length(), places,
                                                 view.length() + out.size() - capped.size())));
}

} // namespace monitor
