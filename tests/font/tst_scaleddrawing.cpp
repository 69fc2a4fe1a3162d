// The host face on a scaled screen: each size is drawn from bitmaps whose
// cell is the 1x cell times the device pixel ratio, read back here from the
// font files with FreeType, at the places the 1x layout gives, in the view's
// two colours only. CTest runs this at QT_SCALE_FACTOR 1, 1.25, 1.5 and 2.
#include "fonbitmaps.h"
#include "font/hostfont.h"
#include "platform/files/programdir.h"
#include "platform/fonts/deviceglyphs.h"
#include "platform/fonts/fontresources.h"
#include "platform/graphics/twips.h"
#include "platform/widgets/textbox.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <cmath>

namespace {

const QByteArray kLine1 = "Gruesse \xFC\xDF\xE9 {W|g} 0123 @#$%&";
const QByteArray kLine2 = "N0CALL de Q0XYZ: 73 ~^_";

int toDevice(double logical, double ratio) {
    return int(std::lround(logical * ratio));
}

// True when every pixel of `expected` is as dark or as light in `shot` at `at`.
bool matchesAt(const QImage& shot, const QImage& expected, QPoint at) {
    if (expected.isNull() || !shot.rect().contains(QRect(at, expected.size())))
        return false;
    const QImage part = shot.copy(QRect(at, expected.size()));
    const auto found = fonbitmaps::findExact(part, expected);
    return found && *found == QPoint(0, 0);
}

void saveForReview(const QImage& shot, const QImage& expected, const QString& name) {
    const QString dir = QString::fromLocal8Bit(qgetenv("SKIMBREL_BUILD_DIR"));
    shot.save(dir + QStringLiteral("/scaled-%1-shot.png").arg(name));
    expected.save(dir + QStringLiteral("/scaled-%1-expected.png").arg(name));
}

} // namespace

class TstScaledDrawing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void drawsDeviceBitmaps_data();
    void drawsDeviceBitmaps();
    void selectionInverted_data();
    void selectionInverted();
};

void TstScaledDrawing::initTestCase() {
    platform::setTwipsPerPixelForTesting(15);
    // The host's font file and its companion lie beside the program, as in a
    // station.
    platform::setProgramDirectoryForTesting(QFileInfo(QStringLiteral(TOLVANE_FON)).path());
    QVERIFY(QFileInfo::exists(QStringLiteral(TOLVANE_HIDPI_FON)));
    QVERIFY(platform::addFontResource(ANSI_FON) > 0);
    qInfo("device pixel ratio %g", qApp->devicePixelRatio());
}

void TstScaledDrawing::drawsDeviceBitmaps_data() {
    QTest::addColumn<QString>("family"); // "": the host face as the program applies it
    QTest::addColumn<float>("size");     // requested size, or points for another family
    QTest::addColumn<bool>("wrapping");
    for (bool wrapping : {false, true})
        for (float size : {8.0f, 9.0f, 11.0f, 12.0f, 17.0f, 20.0f})
            QTest::addRow("TOLVANE %g, %s view", double(size), wrapping ? "wrapping" : "plain")
                << QString() << size << wrapping;
    // A host's own file with 1x strikes only, and no companion.
    QTest::addRow("ANSI host 14 px") << "ANSIHOST" << 10.5f << false;
    QTest::addRow("ANSI host 27 px") << "ANSIHOST" << 20.25f << true;
}

void TstScaledDrawing::drawsDeviceBitmaps() {
    QFETCH(QString, family);
    QFETCH(float, size);
    QFETCH(bool, wrapping);
    const double ratio = qApp->devicePixelRatio();

    platform::TextBox text2(platform::TextBox::ScrollBars::Both);
    platform::TextBox text4(platform::TextBox::ScrollBars::Vertical);
    if (family.isEmpty()) {
        font::LoadHostFont(text2, text4);
        font::SetFontSize(text2, text4, size);
    } else {
        for (platform::TextBox* v : {&text2, &text4}) {
            QFont f(family);
            f.setPointSizeF(size);
            v->setFont(f);
        }
    }
    platform::TextBox& view = wrapping ? text4 : text2;
    QPalette pal = view.palette();
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Base, Qt::white);
    view.setPalette(pal);
    view.setText(kLine1 + "\r\n" + kLine2);
    view.resize(760, 160);

    // The layout in logical pixels is the 1x one: a fixed cell per character
    // and one cell height per line.
    const QFontMetrics fm(view.font());
    const int cellWidth = fm.horizontalAdvance(QLatin1Char('M'));
    const int cellHeight = fm.height();
    const QString fon = family.isEmpty() ? QStringLiteral(TOLVANE_FON) : QStringLiteral(ANSI_FON);
    QVERIFY(!fonbitmaps::render(fon, cellHeight, "M").isNull()); // a strike of the file
    QCOMPARE(fm.horizontalAdvance(QString::fromLatin1(kLine1)), cellWidth * int(kLine1.size()));
    QTextCursor c(view.pictureDocument());
    const QPointF line1 = view.viewport()->mapTo(&view, view.cursorRect(c).topLeft());
    c.movePosition(QTextCursor::NextBlock);
    const QPointF line2 = view.viewport()->mapTo(&view, view.cursorRect(c).topLeft());
    QCOMPARE(line2.x(), line1.x());
    QCOMPARE(line2.y() - line1.y(), double(cellHeight));

    const QImage shot = view.grab().toImage();
    QCOMPARE(shot.size(), view.size() * ratio);

    const QSize cell = platform::deviceCell(QSize(cellWidth, cellHeight), ratio);
    for (const auto& [text, origin] : {std::pair{kLine1, line1}, std::pair{kLine2, line2}}) {
        std::vector<int> lefts;
        for (int i = 0; i < int(text.size()); ++i)
            lefts.push_back(toDevice(origin.x() + i * cellWidth, ratio) -
                            toDevice(origin.x(), ratio));
        QImage expected;
        if (ratio == 1)
            expected = fonbitmaps::renderAt(fon, cell, text, lefts);
        else if (family.isEmpty())
            expected = fonbitmaps::renderAt(TOLVANE_HIDPI_FON, cell, text, lefts);
        else
            expected = fonbitmaps::renderScaledAt(fon, cellHeight, cell, text, lefts);
        QVERIFY2(!expected.isNull(), "no strike of that cell in the font file");
        const QPoint at(toDevice(origin.x(), ratio), toDevice(origin.y(), ratio));
        const bool same = matchesAt(shot, expected, at);
        if (!same)
            saveForReview(shot, expected, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(same, "the view's pixels are not the strike's bitmaps at the layout's places");

        // No smoothing: the line holds the view's two colours only.
        const QImage part =
            shot.copy(QRect(at, expected.size())).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) {
                const QRgb p = part.pixel(x, y);
                QVERIFY2(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255),
                         qPrintable(QStringLiteral("colour %1 at %2,%3")
                                        .arg(p, 8, 16, QLatin1Char('0'))
                                        .arg(x)
                                        .arg(y)));
            }
    }
}

void TstScaledDrawing::selectionInverted_data() {
    QTest::addColumn<float>("size");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addRow("11, a word") << 11.0f << 8 << 11;
    QTest::addRow("17, from the start") << 17.0f << 0 << 7;
    QTest::addRow("8, to the end") << 8.0f << 20 << int(kLine1.size());
}

// A selection shows its cells in the highlight colour and their glyphs in
// the highlighted text colour, cell for cell as the rest of the line.
void TstScaledDrawing::selectionInverted() {
    QFETCH(float, size);
    QFETCH(int, from);
    QFETCH(int, to);
    const double ratio = qApp->devicePixelRatio();
    platform::TextBox text2(platform::TextBox::ScrollBars::Both);
    platform::TextBox text4(platform::TextBox::ScrollBars::Vertical);
    font::LoadHostFont(text2, text4);
    font::SetFontSize(text2, text4, size);
    QPalette pal = text2.palette();
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Highlight, Qt::black);
    pal.setColor(QPalette::HighlightedText, Qt::white);
    text2.setPalette(pal);
    text2.setText(kLine1);
    text2.resize(760, 120);
    QTextCursor c(text2.pictureDocument());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    text2.setTextCursor(c);

    const int cellWidth = QFontMetrics(text2.font()).horizontalAdvance(QLatin1Char('M'));
    const int cellHeight = QFontMetrics(text2.font()).height();
    c.setPosition(0);
    const QPointF origin = text2.viewport()->mapTo(&text2, text2.cursorRect(c).topLeft());
    std::vector<int> lefts;
    for (int i = 0; i <= int(kLine1.size()); ++i)
        lefts.push_back(toDevice(origin.x() + i * cellWidth, ratio) - toDevice(origin.x(), ratio));
    const QSize cell = platform::deviceCell(QSize(cellWidth, cellHeight), ratio);
    QImage expected =
        fonbitmaps::renderAt(ratio == 1 ? TOLVANE_FON : TOLVANE_HIDPI_FON, cell, kLine1, lefts);
    QVERIFY(!expected.isNull());
    // The selected cells, light for dark.
    for (int y = 0; y < expected.height(); ++y)
        for (int x = lefts[from]; x < lefts[to] && x < expected.width(); ++x)
            expected.setPixel(x, y, expected.pixel(x, y) ^ 0x00FFFFFF);

    const QImage shot = text2.grab().toImage();
    const QPoint at(toDevice(origin.x(), ratio), toDevice(origin.y(), ratio));
    const bool same = matchesAt(shot, expected, at);
    if (!same)
        saveForReview(shot, expected, QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(same);
}

QTEST_MAIN(TstScaledDrawing)
#include "tst_scaleddrawing.moc"
