// A view set to a .fon face draws that file's own bitmaps, pixel for pixel,
// not a fallback face; so does an ordinary ANSI-charset host font file.
#include "fonbitmaps.h"
#include "platform/fonts/fontresources.h"
#include "platform/widgets/textbox.h"

#include <QFontInfo>
#include <QTest>

namespace {
// Letters, digits, punctuation and Latin-1 bytes (u umlaut, sharp s, e acute).
const QByteArray kSample = "Gruesse \xFC\xDF\xE9 {W|g} 0123 @#$%&";
} // namespace

class TstFontDrawing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void drawsOwnBitmaps_data();
    void drawsOwnBitmaps();
    void fallbackFaceDoesNotMatch();

private:
    static QImage shotOf(const QString& family, double points, const QByteArray& text,
                         QFontInfo* info = nullptr);
};

void TstFontDrawing::initTestCase() {
    QVERIFY(platform::addFontResource(TOLVANE_FON) > 0);
    QVERIFY(platform::addFontResource(ANSI_FON) > 0);
}

QImage TstFontDrawing::shotOf(const QString& family, double points, const QByteArray& text,
                              QFontInfo* info) {
    platform::TextBox view(platform::TextBox::ScrollBars::Both);
    QPalette pal = view.palette();
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Base, Qt::white);
    view.setPalette(pal);
    QFont f(family);
    f.setPointSizeF(points);
    view.setFont(f);
    view.setText(text);
    view.resize(700, 120);
    if (info)
        *info = QFontInfo(view.font());
    return view.grab().toImage();
}

void TstFontDrawing::drawsOwnBitmaps_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("pixels");
    // Offscreen screens have 96 dpi: each strike is 3/4 of its height in points.
    const int heights[] = {10, 12, 14, 16, 22, 27};
    for (int h : heights)
        QTest::addRow("TOLVANE %d px", h) << TOLVANE_FON << "TOLVANE" << h * 0.75 << h;
    QTest::addRow("ANSI host 14 px") << ANSI_FON << "ANSIHOST" << 10.5 << 14;
    QTest::addRow("ANSI host 27 px") << ANSI_FON << "ANSIHOST" << 20.25 << 27;
}

void TstFontDrawing::drawsOwnBitmaps() {
    QFETCH(QString, path);
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(int, pixels);
    QFontInfo info{QFont()};
    const QImage shot = shotOf(family, points, kSample, &info);
    QCOMPARE(info.family(), family);
    QCOMPARE(info.pixelSize(), pixels);

    const QImage expected = fonbitmaps::render(path, pixels, kSample);
    QVERIFY(!expected.isNull());
    const auto at = fonbitmaps::findExact(shot, expected);
    if (!at) {
        const QString dir = QString::fromLocal8Bit(qgetenv("SKIMBREL_BUILD_DIR"));
        shot.save(dir + QStringLiteral("/fontdrawing-shot.png"));
        expected.save(dir + QStringLiteral("/fontdrawing-expected.png"));
    }
    QVERIFY2(at.has_value(), "the view's pixels are not the font's bitmaps");
}

// The comparison tells faces apart: a scalable monospace face at the same
// pixel size does not pass for the bitmaps.
void TstFontDrawing::fallbackFaceDoesNotMatch() {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(14);
    const QImage shot = shotOf(QStringLiteral("DejaVu Sans Mono"), 10.5, kSample);
    const QImage expected = fonbitmaps::render(TOLVANE_FON, 14, kSample);
    QVERIFY(!fonbitmaps::findExact(shot, expected));
}

QTEST_MAIN(TstFontDrawing)
#include "tst_fontdrawing.moc"
