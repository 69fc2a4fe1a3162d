// The font size dialog over a real main window: layout, preselection, the
// three ways of closing, placement, and opening it from the Font button.
#include "font/core/fontsizesetting.h"
#include "font/frmfont.h"
#include "font/hostfont.h"
#include "monitor/frmfilt.h"
#include "platform/fonts/fontresources.h"
#include "platform/widgets/button3d.h"
#include "platform/widgets/colors.h"
#include "platform/widgets/textbox.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using font::FontSizeSetting;
using font::frmfont;

// Lets the test tables hold settings as column values; the macro has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(FontSizeSetting)

namespace {

enum class Way { OK, Esc, Close };

// In order of size, so indexes 0 to 5 stand for 8, 9, 11, 12, 17 and 20 points throughout the
// tests.
QList<QRadioButton*> optionsOf(const frmfont& d) {
    return {d.Option1, d.Option2, d.Option3, d.Option4, d.Option5, d.Option6};
}

// Gives the index of the checked option, -1 for none and -2 for several, so a broken exclusive
// group is not taken for a valid choice.
int selectedIndex(const frmfont& d) {
    const auto options = optionsOf(d);
    int found = -1;
    for (int i = 0; i < options.size(); ++i)
        if (options[i]->isChecked()) {
            if (found != -1)
                return -2; // more than one
            found = i;
        }
    return found;
}

void closeBy(frmfont& d, Way way) {
    switch (way) {
    case Way::OK:
        QTest::mouseClick(d.Command3D1, Qt::LeftButton);
        break;
    case Way::Esc:
        // Whatever has the focus, the dialog sees the key first.
        QTest::keyClick(d.Option2, Qt::Key_Escape);
        break;
    case Way::Close:
        d.close();
        break;
    }
}

// A main window on the host face at 9 points, as the settings left it.
struct Main {
    monitor::frmfilt w;
    // 9 points is 12 pixels at 96 dpi, a height the host face has, so the views start at exactly
    // 9. The closing tests pick other sizes to tell an applied setting from this start.
    Main() {
        font::LoadHostFont(*w.Text2, *w.Text4);
        font::SetFontSize(*w.Text2, *w.Text4, 9);
    }
    // The size the view's font has, not the one chosen: 17 chosen reads 16.5 here.
    double size2() const { return w.Text2->font().pointSizeF(); }
    double size4() const { return w.Text4->font().pointSizeF(); }
};

} // namespace

class TstFrmfont : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void layout();
    void preselection_data();
    void preselection();
    void closing_data();
    void closing();
    void nothingSelected_data();
    void nothingSelected();
    void selectingChangesNothingUntilClosed();
    void placement_data();
    void placement();
    void fontButtonOpensItModally_data();
    void fontButtonOpensItModally();
};

void TstFrmfont::initTestCase() {
    QVERIFY(platform::addFontResource(TOLVANE_FON) > 0);
}

void TstFrmfont::layout() {
    Main m;
    FontSizeSetting setting;
    // load() is not called here, so the options are still unchecked when the loop below looks at
    // them.
    frmfont d(&m.w, *m.w.Text2, *m.w.Text4, setting);
    QCOMPARE(d.windowTitle(), QStringLiteral("Skimbrel"));
    QCOMPARE(d.size(), QSize(117, 200)); // 1755 x 3000 twips at 15 twips a pixel
    QCOMPARE(d.minimumSize(), d.maximumSize());
    const Qt::WindowFlags f = d.windowFlags();
    QVERIFY(f & Qt::WindowCloseButtonHint);
    QVERIFY(!(f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(d.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(d.font().pointSizeF(), 8.25);

    QCOMPARE(d.Label1->text(), QStringLiteral("Select A Font Size"));
    QVERIFY(d.Label1->alignment() & Qt::AlignHCenter);
    QCOMPARE(platform::textColorValue(d.Label1), 0x000000FFu);
    QCOMPARE(d.Label1->geometry(), QRect(0, 8, 113, 17));

    const struct {
        const char* caption;
        QRect rect;
    } options[] = {{"  8 Point", {24, 32, 81, 25}},   {"  9 Point", {24, 56, 89, 17}},
                   {"  11 Point", {24, 80, 89, 17}},  {"  12 Point", {24, 104, 89, 17}},
                   {"  17 Point", {24, 128, 89, 17}}, {"  20 Point", {24, 152, 89, 17}}};
    const auto buttons = optionsOf(d);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(buttons[i]->text(), QLatin1String(options[i].caption));
        QCOMPARE(buttons[i]->geometry(), options[i].rect);
        QVERIFY(!buttons[i]->isChecked());
        QVERIFY(buttons[i]->autoExclusive());
    }
    QCOMPARE(d.Command3D1->text(), QStringLiteral("&O.K"));
    QCOMPARE(d.Command3D1->geometry(), QRect(24, 176, 65, 17));
    QCOMPARE(platform::textColorValue(d.Command3D1), 0x000000FFu);

    // Tab order: the five first options, O.K, then the 20 point option.
    const QList<QWidget*> order = {d.Option1, d.Option2,    d.Option3, d.Option4,
                                   d.Option5, d.Command3D1, d.Option6};
    // The focus chain also holds widgets that take no focus, so a label between two of these would
    // fail the check as well.
    for (int i = 0; i + 1 < order.size(); ++i)
        QCOMPARE(order[i]->nextInFocusChain(), order[i + 1]);

    // One exclusive group.
    d.Option2->setChecked(true);
    d.Option5->setChecked(true);
    // Checking Option5 must clear Option2: index 4 is Option5 alone, and -2 would mean that both
    // stayed checked.
    QCOMPARE(selectedIndex(d), 4);
}

void TstFrmfont::preselection_data() {
    QTest::addColumn<FontSizeSetting>("setting");
    QTest::addColumn<int>("selected");
    QTest::addRow("no value") << FontSizeSetting() << -1;
    QTest::addRow("number 8") << FontSizeSetting::fromNumber(8) << 0;
    QTest::addRow("number 9") << FontSizeSetting::fromNumber(9) << 1;
    QTest::addRow("number 11") << FontSizeSetting::fromNumber(11) << 2;
    QTest::addRow("text 11") << FontSizeSetting::fromText("11") << 2;
    QTest::addRow("number 12") << FontSizeSetting::fromNumber(12) << 3;
    QTest::addRow("text 17.0") << FontSizeSetting::fromText("17.0") << 4;
    QTest::addRow("text 20") << FontSizeSetting::fromText("20") << 5;
    // 10 is neither a choice nor a size shown for one: at 96 dpi 11 shows as 10.5.
    QTest::addRow("10, none of the six") << FontSizeSetting::fromText("10") << -1;
    // The sizes the wrapping view shows at 96 dpi, as the file keeps them.
    QTest::addRow("realised 7.5") << FontSizeSetting::fromText("7.5") << 0;
    QTest::addRow("realised 10.5") << FontSizeSetting::fromText("10.5") << 2;
    // 17 points would be 22.7 pixels; the host face has 22, which is 16.5 points, so 16.5 selects
    // the 17 point option.
    QTest::addRow("realised 16.5") << FontSizeSetting::fromText("16.5") << 4;
    QTest::addRow("realised 20.25") << FontSizeSetting::fromText("20.25") << 5;
    QTest::addRow("empty text") << FontSizeSetting::fromText("") << -1;
    QTest::addRow("not a number") << FontSizeSetting::fromText("big") << -1;
}

void TstFrmfont::preselection() {
    QFETCH(FontSizeSetting, setting);
    QFETCH(int, selected);
    Main m;
    frmfont d(&m.w, *m.w.Text2, *m.w.Text4, setting);
    d.load();
    QCOMPARE(selectedIndex(d), selected);
}

// The points column is what the views must show afterwards and stored is what the setting must
// hold. They can differ because the host face has its own heights: 11 is stored while 14 pixels,
// 10.5 points, are shown.
void TstFrmfont::closing_data() {
    QTest::addColumn<FontSizeSetting>("setting");
    QTest::addColumn<int>("select"); // -1: keep the preselection
    QTest::addColumn<Way>("way");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("stored");
    const struct {
        const char* name;
        Way way;
    } ways[] = {{"O.K", Way::OK}, {"Esc", Way::Esc}, {"Close", Way::Close}};
    for (const auto& w : ways) {
        // No click here: the views start at 9 points, so reaching 10.5 proves that closing applies
        // the preselected size too.
        QTest::addRow("%s, text 11 kept", w.name)
            << FontSizeSetting::fromText("11") << -1 << w.way << 10.5 << "11";
        QTest::addRow("%s, 17 selected", w.name)
            << FontSizeSetting::fromNumber(8) << 4 << w.way << 16.5 << "17";
        QTest::addRow("%s, 20 selected from nothing", w.name)
            << FontSizeSetting() << 5 << w.way << 20.25 << "20";
    }
    QTest::addRow("Esc, 8 selected") << FontSizeSetting() << 0 << Way::Esc << 7.5 << "8";
    QTest::addRow("O.K, 12 selected") << FontSizeSetting() << 3 << Way::OK << 12.0 << "12";
}

// The dialog gets the setting by reference and writes the chosen size into it on closing, which is
// why the local variable is read after closeBy().
void TstFrmfont::closing() {
    QFETCH(FontSizeSetting, setting);
    QFETCH(int, select);
    QFETCH(Way, way);
    QFETCH(double, points);
    QFETCH(QString, stored);
    Main m;
    frmfont d(&m.w, *m.w.Text2, *m.w.Text4, setting);
    d.load();
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    if (select >= 0)
        QTest::mouseClick(optionsOf(d)[select], Qt::LeftButton);
    closeBy(d, way);
    QVERIFY(!d.isVisible());
    QCOMPARE(m.size2(), points);
    QCOMPARE(m.size4(), points);
    QCOMPARE(setting.text(), stored); // a number, written plainly
    QVERIFY(setting.number().has_value());
}

void TstFrmfont::nothingSelected_data() {
    QTest::addColumn<FontSizeSetting>("setting");
    QTest::addColumn<Way>("way");
    QTest::addRow("no value, O.K") << FontSizeSetting() << Way::OK;
    QTest::addRow("10, Esc") << FontSizeSetting::fromText("10") << Way::Esc;
    QTest::addRow("empty, Close") << FontSizeSetting::fromText("") << Way::Close;
}

void TstFrmfont::nothingSelected() {
    QFETCH(FontSizeSetting, setting);
    QFETCH(Way, way);
    Main m;
    const FontSizeSetting before = setting;
    // Whole fonts are kept, so a change of face or style would show as well as one of size.
    const QFont font2 = m.w.Text2->font(), font4 = m.w.Text4->font();
    frmfont d(&m.w, *m.w.Text2, *m.w.Text4, setting);
    d.load();
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    closeBy(d, way);
    QVERIFY(!d.isVisible());
    QCOMPARE(m.w.Text2->font(), font2);
    QCOMPARE(m.w.Text4->font(), font4);
    // Presence and text are compared separately, so that a missing value cannot quietly become an
    // empty one.
    QCOMPARE(setting.hasValue(), before.hasValue());
    QCOMPARE(setting.text(), before.text());
}

void TstFrmfont::selectingChangesNothingUntilClosed() {
    Main m;
    FontSizeSetting setting = FontSizeSetting::fromNumber(9);
    frmfont d(&m.w, *m.w.Text2, *m.w.Text4, setting);
    d.load();
    d.show();
    // The click alone must leave views and setting as they are; close() then puts 20.25 in the
    // views and 20 in the setting.
    QTest::mouseClick(d.Option6, Qt::LeftButton);
    QCOMPARE(m.size2(), 9.0);
    QCOMPARE(setting.text(), QStringLiteral("9"));
    d.close();
    QCOMPARE(m.size2(), 20.25);
    QCOMPARE(setting.text(), QStringLiteral("20"));
}

void TstFrmfont::placement_data() {
    QTest::addColumn<QRect>("mainGeometry");
    QTest::addRow("on screen") << QRect(100, 80, 489, 201);
    QTest::addRow("odd width") << QRect(37, 5, 300, 150);
    // 489 wide from -600, the window ends left of column 0, so the dialog has to follow it off the
    // screen.
    QTest::addRow("left of and above the screen") << QRect(-600, -400, 489, 201);
    QTest::addRow("far right, below") << QRect(5000, 3000, 700, 300);
    QTest::addRow("narrower than the dialog") << QRect(200, 200, 60, 250);
}

// Top edges level, horizontal centres together, wherever the main window is.
void TstFrmfont::placement() {
    QFETCH(QRect, mainGeometry);
    Main m;
    m.w.setGeometry(mainGeometry);
    m.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m.w));
    FontSizeSetting setting;
    frmfont d(&m.w, *m.w.Text2, *m.w.Text4, setting);
    d.load();
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const QRect main = m.w.frameGeometry();
    const QRect own = d.frameGeometry();
    QCOMPARE(own.top(), main.top());
    const double mainCentre = main.x() + main.width() / 2.0;
    const double ownCentre = own.x() + own.width() / 2.0;
    // Half a pixel is left for rounding: without a frame, a 300 pixel window at 37 has its centre
    // at 187, while a 117 pixel dialog can reach only 186.5 or 187.5.
    QVERIFY2(std::abs(mainCentre - ownCentre) <= 0.5,
             qPrintable(QStringLiteral("%1 vs %2").arg(mainCentre).arg(ownCentre)));
    d.close();
}

void TstFrmfont::fontButtonOpensItModally_data() {
    QTest::addColumn<bool>("byKey");
    QTest::addRow("Alt+F") << true;
    QTest::addRow("Font button") << false;
}

// The Font button and Alt+F open the dialog modally with the setting's size
// selected; Esc closes it and applies that size.
void TstFrmfont::fontButtonOpensItModally() {
    QFETCH(bool, byKey);
    Main m;
    // Differs from the 9 points of the views, so 16.5 at the end shows that the dialog applied the
    // setting.
    m.w.state.FontSizeSetting = FontSizeSetting::fromText("17");
    m.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m.w));
    // Shortcuts such as Alt+F work only in the active window.
    m.w.activateWindow();

    // A value selectedIndex() never returns, so a dialog that was not seen stands out.
    int seenSelected = -3;
    bool seenModal = false;
    // Looks for the dialog from a timer: if a modal dialog runs its own event loop, the test is
    // held up in the call that opened it, but the timer still fires.
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* d = qobject_cast<frmfont*>(QApplication::activeModalWidget());
        if (!d)
            return;
        // Stopped before the key is sent, so the check cannot run a second time while the dialog
        // closes.
        watch.stop();
        seenModal = d->isModal() && d->parentWidget() == &m.w;
        // Taken before Esc, because the dialog may be gone after it.
        seenSelected = selectedIndex(*d);
        QTest::keyClick(d->Option1, Qt::Key_Escape);
    });
    watch.start();
    if (byKey)
        QTest::keyClick(&m.w, Qt::Key_F, Qt::AltModifier);
    else
        QTimer::singleShot(0, m.w.Command3D7, &QPushButton::click);
    QTRY_VERIFY(seenModal);
    QCOMPARE(seenSelected, 4);
    // Esc may still be under way, so the sizes are read only once no modal window is left.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m.size2(), 16.5);
    QCOMPARE(m.size4(), 16.5);
    QCOMPARE(m.w.state.FontSizeSetting.text(), QStringLiteral("17"));
}

QTEST_MAIN(TstFrmfont)
#include "tst_frmfont.moc"
