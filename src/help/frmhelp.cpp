#include "help/frmhelp.h"

#include "help/core/centre.h"
#include "help/core/helptext.h"
#include "platform/fonts/fonts.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/twips.h"
#include "platform/system/ansi.h"
#include "platform/widgets/colors.h"
#include "platform/widgets/fixeddialog.h"
#include "platform/widgets/keypreview.h"
#include "platform/widgets/textbox.h"
#include "resources/helppicture.h"
#include "resources/programicon.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace help {
namespace {

const QString kCaption = QStringLiteral("Skimbrel Help.");
constexpr std::uint32_t kYellow = 0x0000FFFF;
constexpr std::uint32_t kRed = 0x000000FF;
constexpr std::uint32_t kCyan = 0x00FFFF00;
constexpr double kClientWidth = 4815, kClientHeight = 5175;
constexpr double kBannerTop = 100;

// The one help window that is open, if any.
QPointer<frmhelp> g_open;

const platform::Metafile& picture() {
    static const platform::Metafile m = platform::Metafile::fromData(resources::helpPicture());
    return m;
}

} // namespace

frmhelp::frmhelp(QWidget* parent) : QDialog(parent, platform::kFixedDialogFlags) {
    g_open = this;
    setObjectName(QStringLiteral("frmhelp"));
    setWindowTitle(kCaption);
    setWindowIcon(resources::programIcon());
    setFont(platform::sansSerifFont());
    platform::setFixedClientTwips(this, kClientWidth, kClientHeight);

    Text1 = new platform::TextBox(platform::TextBox::ScrollBars::Vertical, this);
    Text1->setObjectName(QStringLiteral("Text1"));
    platform::placeTwips(Text1, 240, 2760, 4335, 1335);
    Text1->setFont(platform::sansSerifFont());
    platform::setTextColor(Text1, kRed);
    platform::setBackColor(Text1, kCyan);
    // Typed characters are dropped by the key preview; read-only also keeps
    // Delete, cut, paste and drops from editing the text, while the caret
    // still moves and scrolls.
    Text1->setReadOnly(true);
    Text1->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    Text1->setFocus();

    keyPreview_ = new platform::KeyPreview(
        this, [this](QWidget* target, QKeyEvent* event) { return previewKey(target, event); });
}

frmhelp::~frmhelp() = default;

void frmhelp::load() {
    centre();
    printBanner();
    Text1->setText(helpText());
    Text1->setCaretPosition(0);
}

void frmhelp::centre() {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    // The outer size, frame included; before the window manager has framed
    // the window it is the client size, and the window is centred again once
    // the frame is known.
    centredFor_ = frameGeometry().size();
    const QPoint topLeft = centredTopLeft(s->geometry(), centredFor_);
    move(topLeft); // move() places the frame's corner
}

void frmhelp::printBanner() {
    drawCanvas();
    update();
}

// At the device's own resolution, so that a scaled screen shows the print
// and the picture's edges sharp rather than a 1x image scaled up.
void frmhelp::drawCanvas() {
    const qreal dpr = devicePixelRatioF();
    canvas_ = QPixmap(size() * dpr);
    canvas_.setDevicePixelRatio(dpr);
    canvas_.fill(palette().color(QPalette::Window));

    // Drawn without antialiasing, as the system would: the picture's bands
    // meet without seams.
    QPainter p(&canvas_);
    // Unscaled from the top-left corner: the picture's own size in twips.
    const QSizeF twips = picture().sizeInTwips();
    picture().play(p, QRectF(0, 0, twips.width() / platform::twipsPerPixel(),
                             twips.height() / platform::twipsPerPixel()));

    p.setFont(platform::sansSerifFont());
    p.setPen(platform::vbColor(kYellow));
    const QFontMetrics fm(platform::sansSerifFont(), &canvas_);
    int y = platform::twipsToPixels(kBannerTop);
    bannerRects_.clear();
    for (const QByteArray& line : bannerLines()) {
        const QString text = platform::ansiToUnicode(line);
        p.drawText(0, y + fm.ascent(), text);
        bannerRects_.append(QRect(0, y, fm.horizontalAdvance(text), fm.height()));
        y += fm.height();
    }
}

bool frmhelp::event(QEvent* e) {
    const bool result = QDialog::event(e);
    switch (e->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::WindowActivate:
        // On X11 the frame is known only once the window manager has mapped
        // the window; then its outer size changes and the window is centred
        // again. Moves by the user keep the size, so they stay.
        if (isVisible() && frameGeometry().size() != centredFor_)
            centre();
        break;
    default:
        break;
    }
    return result;
}

void frmhelp::paintEvent(QPaintEvent*) {
    // Moved to a screen of another scale: the same drawing, printed anew.
    if (!canvas_.isNull() && canvas_.devicePixelRatio() != devicePixelRatioF())
        drawCanvas();
    QPainter p(this);
    p.drawPixmap(0, 0, canvas_);
}

bool frmhelp::previewKey(QWidget* target, QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    // The help text is for reading: typed characters are dropped.
    return target == Text1 && platform::KeyPreview::typesCharacter(e);
}

void showHelpWindow(QWidget* mainWindow) {
    QPointer<frmhelp> w = new frmhelp(mainWindow);
    w->load();
    w->exec();
    delete w; // null when the main window went first and took it along
}

void closeHelpWindowIfOpen() {
    if (g_open)
        g_open->close();
}

} // namespace help
