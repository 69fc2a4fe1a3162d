// The host face on the main window's two views: installed from the program's
// directory when missing, then sized; both views always agree.
#include "font/hostfont.h"
#include "fontchangecounter.h"
#include "monitor/frmfilt.h"
#include "platform/files/programdir.h"
#include "platform/fonts/fontresources.h"
#include "platform/graphics/twips.h"
#include "platform/widgets/textbox.h"

#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A main window whose views start bold, so that switching bold off shows.
struct Window {
    // Declared before the counter, so the counter is destroyed first; Qt drops a destroyed event
    // filter from the object it was watching.
    monitor::frmfilt w;
    FontChangeCounter changes;
    Window() {
        for (platform::TextBox* v : {w.Text2, w.Text4}) {
            QFont f = v->font();
            f.setBold(true);
            v->setFont(f);
        }
        // Installed last, so nothing done to the window during setup is counted.
        w.installEventFilter(&changes);
    }
};

// QFont::family() only returns the name that was asked for. QFontInfo reports the face Qt matched,
// so this tells an installed face from a mere request.
QString actualFace(const platform::TextBox* v) {
    return QFontInfo(v->font()).family();
}

} // namespace

// The order of the slots matters, since Qt Test runs them as declared and an added font stays in
// the process. The missing-file cases must come before faceMissingFilePresent, which installs the
// face; faceInstalled and the sizing tests then depend on it and would fail if run alone.
class TstHostFont : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void faceMissingFileUnusable_data();
    void faceMissingFileUnusable();
    void faceMissingFilePresent();
    void faceInstalled();
    void setFontSize_data();
    void setFontSize();
    void sizeFarFromEveryStrike();

private:
    void useProgramDir(const QString& fontContent, bool withFile);
    QTemporaryDir dir_;
};

// Runs before each data row and clears the resolution a 72 dpi row of setFontSize may have left.
// The 96 dpi rows pass the same 0.
void TstHostFont::init() {
    platform::setTwipsPerPixelForTesting(0);
}

// The directory setting outlives the tests while dir_ is deleted with the test object, so it is
// reset here.
void TstHostFont::cleanupTestCase() {
    platform::setProgramDirectoryForTesting({});
}

// Sets up one of three cases: no file, a copy of the file at the path in source, or, when source
// is empty, a file that holds plain text.
void TstHostFont::useProgramDir(const QString& source, bool withFile) {
    const QString path = dir_.filePath(QStringLiteral("tolvane.fon"));
    // QFile::copy does not overwrite, so a file left by an earlier row has to go first.
    QFile::remove(path);
    if (withFile && !source.isEmpty())
        QVERIFY(QFile::copy(source, path));
    else if (withFile) {
        // The block's end closes the file and flushes its text before a test tries to load it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a font");
    }
    platform::setProgramDirectoryForTesting(dir_.path());
}

void TstHostFont::faceMissingFileUnusable_data() {
    QTest::addColumn<bool>("withFile");
    QTest::addRow("file absent") << false;
    QTest::addRow("file not a font") << true;
}

// The views keep their layout face, nothing is broadcast, and every later
// sizing falls back to terminal at 6 points on both.
void TstHostFont::faceMissingFileUnusable() {
    QFETCH(bool, withFile);
    useProgramDir({}, withFile);
    Window win;
    font::LoadHostFont(*win.w.Text2, *win.w.Text4);
    for (platform::TextBox* v : {win.w.Text2, win.w.Text4}) {
        // The capital T tells the layout face from the fallback, which is spelled "terminal"; the
        // comparison is case-sensitive.
        QCOMPARE(v->font().family(), QStringLiteral("Terminal"));
        QCOMPARE(v->font().pointSizeF(), 9.0);
    }
    QCOMPARE(win.changes.count, 0);
    QVERIFY(!platform::isFontFaceInstalled(QStringLiteral("TOLVANE")));

    // With the host face, 11 would give 10.5 points at 96 dpi; here the fallback ignores the
    // requested size.
    font::SetFontSize(*win.w.Text2, *win.w.Text4, 11);
    for (platform::TextBox* v : {win.w.Text2, win.w.Text4}) {
        QCOMPARE(v->font().family(), QStringLiteral("terminal"));
        QCOMPARE(v->font().pointSizeF(), 6.0);
    }
}

void TstHostFont::faceMissingFilePresent() {
    // From here on the face is installed for the rest of the process.
    useProgramDir(TOLVANE_FON, true);
    Window win;
    font::LoadHostFont(*win.w.Text2, *win.w.Text4);
    QCOMPARE(win.changes.count, 1); // the main window heard of the new font
    QVERIFY(platform::isFontFaceInstalled(QStringLiteral("TOLVANE")));
    // The two views get different spellings of the name. Font matching ignores case, so both
    // resolve to the same face below.
    QCOMPARE(win.w.Text2->font().family(), QStringLiteral("TolVane"));
    QCOMPARE(win.w.Text4->font().family(), QStringLiteral("Tolvane"));
    for (platform::TextBox* v : {win.w.Text2, win.w.Text4}) {
        QCOMPARE(actualFace(v), QStringLiteral("TOLVANE"));
        QVERIFY(!v->font().bold());
        QCOMPARE(v->font().pointSizeF(), 9.0); // the size is the settings' business
    }
}

// Already installed: no file is needed and nothing is broadcast.
void TstHostFont::faceInstalled() {
    // Empties the directory, so the face can only come from the earlier installation.
    useProgramDir({}, false);
    Window win;
    font::LoadHostFont(*win.w.Text2, *win.w.Text4);
    QCOMPARE(win.changes.count, 0);
    for (platform::TextBox* v : {win.w.Text2, win.w.Text4}) {
        QCOMPARE(actualFace(v), QStringLiteral("TOLVANE"));
        QVERIFY(!v->font().bold());
    }
}

void TstHostFont::setFontSize_data() {
    QTest::addColumn<double>("twipsPerPixel");
    QTest::addColumn<float>("requested");
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("pixels"); // on the offscreen screen's 96 dpi; 0: not checked
    const struct {
        float requested;
        double points;
        int pixels;
    } at96[] = {{8, 7.5, 10}, {9, 9, 12},     {11, 10.5, 14},
                {12, 12, 16}, {17, 16.5, 22}, {20, 20.25, 27}};
    // Points times 96 / 72 give the strike's pixel height: 16.5 becomes 22 and 20.25 becomes 27.
    for (const auto& r : at96)
        QTest::addRow("96 dpi, %g", double(r.requested))
            << 0.0 << r.requested << r.points << r.pixels;
    // At 20 twips per pixel a point is one pixel, so 17 goes to the 16 pixel strike. On a 96 dpi
    // screen 16 points are about 21.3 pixels, no strike's height, hence no pixel check.
    QTest::addRow("72 dpi, 17") << 20.0 << 17.0f << 16.0 << 0;
    QTest::addRow("72 dpi, 8") << 20.0 << 8.0f << 10.0 << 0;
}

void TstHostFont::setFontSize() {
    QFETCH(double, twipsPerPixel);
    QFETCH(float, requested);
    QFETCH(double, points);
    QFETCH(int, pixels);
    Window win;
    font::LoadHostFont(*win.w.Text2, *win.w.Text4);
    // Must precede SetFontSize, whose result depends on the resolution.
    platform::setTwipsPerPixelForTesting(twipsPerPixel);
    font::SetFontSize(*win.w.Text2, *win.w.Text4, requested);
    for (platform::TextBox* v : {win.w.Text2, win.w.Text4}) {
        // Loading left mixed-case names, so the capitals show that sizing sets the family again on
        // both views.
        QCOMPARE(v->font().family(), QStringLiteral("TOLVANE"));
        QCOMPARE(v->font().pointSizeF(), points);
        QCOMPARE(actualFace(v), QStringLiteral("TOLVANE"));
        if (pixels)
            QCOMPARE(QFontInfo(v->font()).pixelSize(), pixels);
    }
}

// The nearest size comes out 0, which no view takes: both fall back together.
void TstHostFont::sizeFarFromEveryStrike() {
    Window win;
    font::LoadHostFont(*win.w.Text2, *win.w.Text4);
    // The largest candidate at 96 dpi is 20.25, still 179.75 points away and so beyond the limit
    // of 100.
    font::SetFontSize(*win.w.Text2, *win.w.Text4, 200);
    for (platform::TextBox* v : {win.w.Text2, win.w.Text4}) {
        QCOMPARE(v->font().family(), QStringLiteral("terminal"));
        QCOMPARE(v->font().pointSizeF(), 6.0);
    }
}

QTEST_MAIN(TstHostFont)
#include "tst_hostfont.moc"
