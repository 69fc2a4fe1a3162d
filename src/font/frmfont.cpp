/*
 * Shows a modal dialog of six point sizes and applies the checked one to two text boxes as it
 * closes. load() places the dialog and checks the option that the setting stands for; exec() then
 * runs it. O.K, Escape and the window's close button all end in done(), which calls unload() to
 * set the font size and store the choice in the caller's setting. There is no way to cancel: each
 * of them applies whatever option is checked.
 */
#include "font/frmfont.h"

#include "font/core/fontsizesetting.h"
#include "font/hostfont.h"
#include "platform/fonts/fonts.h"
#include "platform/graphics/twips.h"
#include "platform/widgets/button3d.h"
#include "platform/widgets/colors.h"
#include "platform/widgets/fixeddialog.h"
#include "platform/widgets/keypreview.h"
#include "resources/programicon.h"

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>

namespace font {
namespace {

constexpr std::uint32_t kRed = 0x000000FF;
// Twips, 1440 to the inch: at 96 dpi, 15 to a pixel, the client area is 117 by 200 pixels.
constexpr double kClientWidth = 1755;
constexpr double kClientHeight = 3000;

} // namespace

// The text boxes and the setting are held by reference and written at closing, so they must
// outlive the dialog.
frmfont::frmfont(QWidget* mainWindow, platform::TextBox& text2, platform::TextBox& text4,
                 FontSizeSetting& setting)
    : QDialog(mainWindow, platform::kFixedDialogFlags), mainWindow_(mainWindow), text2_(text2),
      text4_(text4), setting_(setting) {
    setObjectName(QStringLiteral("frmfont"));
    setWindowTitle(QStringLiteral("Skimbrel"));
    setWindowIcon(resources::programIcon());
    setFont(platform::sansSerifFont());
    platform::setFixedClientTwips(this, kClientWidth, kClientHeight);
    setSizeGripEnabled(false);

    Label1 = new QLabel(QStringLiteral("Select A Font Size"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setFont(platform::sansSerifFont());
    platform::setTextColor(Label1, kRed);
    platform::placeTwips(Label1, 0, 120, 1695, 255);

    // The buttons share this dialog as parent, which makes them exclusive: checking one unchecks
    // the others.
    auto option = [this](const char* name, const char* caption, double top, double width,
                         double height) {
        auto* b = new QRadioButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        platform::placeTwips(b, 360, top, width, height);
        return b;
    };
    Option1 = option("Option1", "  8 Point", 480, 1215, 375);
    Option2 = option("Option2", "  9 Point", 840, 1335, 255);
    Option3 = option("Option3", "  11 Point", 1200, 1335, 255);
    Option4 = option("Option4", "  12 Point", 1560, 1335, 255);
    Option5 = option("Option5", "  17 Point", 1920, 1335, 255);
    Option6 = option("Option6", "  20 Point", 2280, 1335, 255);

    Command3D1 = new platform::Button3D(QStringLiteral("&O.K"), kRed, this);
    Command3D1->setObjectName(QStringLiteral("Command3D1"));
    platform::placeTwips(Command3D1, 360, 2640, 975, 255);

    // The O.K button comes between the 17 and the 20 point options.
    QWidget* order[] = {Option1, Option2, Option3, Option4, Option5, Command3D1, Option6};
    // Each call links one neighbouring pair, so seven widgets take six calls.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // For a visible dialog, close() leads through QDialog's reject() to done(), and so to
    // unload().
    connect(Command3D1, &QPushButton::clicked, this, &QWidget::close);
    keyPreview_ = new platform::KeyPreview(this, [this](QWidget*, QKeyEvent* event) {
        if (event->key() != Qt::Key_Escape)
            return false;
        close();
        return true;
    });
}

frmfont::~frmfont() = default;

// Call it before exec(): it sets the checked option, which unload() reads back.
void frmfont::load() {
    if (mainWindow_) {
        // Outer geometry throughout. Before the dialog is shown its frame is
        // unknown, so it is taken to be as wide as the main window's.
        const QRect main = mainWindow_->frameGeometry();
        const int frame = main.width() - mainWindow_->width();
        const double mainLeft = platform::pixelsToTwips(main.x());
        const double mainTop = platform::pixelsToTwips(main.y());
        const double mainWidth = platform::pixelsToTwips(main.width());
        const double ownWidth =
            platform::pixelsToTwips(isVisible() ? frameGeometry().width() : width() + frame);
        // Centred across the main window, with the tops level. In pixels: a main window at 100,
        // 816 wide outside and 800 inside, gives a frame of 16; the dialog is then 117 + 16 = 133
        // wide, and left is 100 + 408 - 66.5 = 441.5.
        const double left = mainLeft + mainWidth / 2 - ownWidth / 2;
        move(platform::twipsToPixels(left), platform::twipsToPixels(mainTop));
    }

    const auto opts = options();
    std::array<float, opts.size()> sizes{};
    for (std::size_t i = 0; i < opts.size(); ++i)
        sizes[i] = opts[i].first;
    // The choice is one of the sizes passed in, so the exact float comparison finds it. Without a
    // choice no option is checked here.
    if (const auto chosen = setting_.choiceAmong(sizes, platform::twipsPerPixel()))
        for (const auto& [size, button] : opts)
            if (size == *chosen)
                button->setChecked(true);
}

// The one pairing of sizes with buttons, for load() and unload() alike; a size changed here needs
// its caption changed in the constructor.
std::array<std::pair<float, QRadioButton*>, 6> frmfont::options() const {
    return {
        {{8, Option1}, {9, Option2}, {11, Option3}, {12, Option4}, {17, Option5}, {20, Option6}}};
}

// Applies the choice first, so the setting is up to date by the time exec() returns.
void frmfont::done(int result) {
    unload();
    QDialog::done(result);
}

void frmfont::unload() {
    // A second done() changes nothing, as the choice is applied once per dialog.
    if (unloaded_)
        return;
    unloaded_ = true;
    for (const auto& [size, button] : options()) {
        // With no option checked, the text boxes and the setting keep what they had.
        if (button->isChecked()) {
            SetFontSize(text2_, text4_, size);
            setting_ = FontSizeSetting::fromNumber(size);
        }
    }
}

void showFontDialog(QWidget* mainWindow, platform::TextBox& text2, platform::TextBox& text4,
                    FontSizeSetting& setting) {
    frmfont dialog(mainWindow, text2, text4, setting);
    dialog.load();
    dialog.exec();
}

} // namespace font
