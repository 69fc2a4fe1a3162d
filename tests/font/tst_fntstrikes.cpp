// The strikes of .fon files as the views read them for scaled screens: the
// same bitmaps FreeType reads, damaged files bounded, and a companion file
// taken only for the font it was made with.
#include "fonbitmaps.h"
#include "platform/fonts/deviceglyphs.h"
#include "platform/fonts/fntstrikes.h"

#include <QFile>
#include <QTest>

using platform::FntStrike;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Codes 0x20..0xFF, as one line of cells the way FreeType reads them.
QByteArray allCodes() {
    // The counter is an int so that the loop can pass 0xFF and end; a byte would wrap to 0. That
    // makes 224 codes.
    QByteArray codes;
    for (int c = 0x20; c <= 0xFF; ++c)
        codes.append(char(c));
    return codes;
}

// Draws strike cells side by side: pixel x of glyph i lands at i * width + x, so with 7 pixel
// cells glyph 2 starts at column 14. A code without a glyph gives a null image.
QImage line(const FntStrike& s, const QByteArray& codes) {
    QImage out(s.width * int(codes.size()), s.height, QImage::Format_RGB32);
    out.fill(Qt::white);
    for (int i = 0; i < int(codes.size()); ++i) {
        // Plain char may be signed; without the cast 0xE9 could arrive as a negative code.
        const QImage* g = s.glyph(quint8(codes[i]));
        if (!g)
            return {};
        for (int y = 0; y < g->height(); ++y)
            for (int x = 0; x < g->width(); ++x)
                if (g->pixelIndex(x, y))
                    out.setPixel(i * s.width + x, y, qRgb(0, 0, 0));
    }
    return out;
}

QList<FntStrike> strikesOf(const QString& path) {
    return platform::readFntStrikes(readAll(path));
}

} // namespace

class TstFntStrikes : public QObject {
    Q_OBJECT
private slots:
    // Recorded strikes outlive a test, and cleanup runs after each data row, so no row is judged
    // against a font that an earlier one recorded.
    void cleanup() { platform::forgetFaceStrikesForTesting(); }
    void sameAsFreeType_data();
    void sameAsFreeType();
    void companionCells();
    void damagedFiles_data();
    void damagedFiles();
    void companionTakenOnlyForItsFont_data();
    void companionTakenOnlyForItsFont();
};

void TstFntStrikes::sameAsFreeType_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("count");
    QTest::addRow("tolvane.fon") << TOLVANE_FON << "TOLVANE" << 6;
    QTest::addRow("ANSI host") << ANSI_FON << "ANSIHOST" << 6;
    QTest::addRow("companion") << TOLVANE_HIDPI_FON << "TOLVANE" << 20;
}

void TstFntStrikes::sameAsFreeType() {
    QFETCH(QString, path);
    QFETCH(QString, face);
    QFETCH(int, count);
    const QList<FntStrike> strikes = strikesOf(path);
    QCOMPARE(strikes.size(), count);
    const QByteArray codes = allCodes();
    for (const FntStrike& s : strikes) {
        QCOMPARE(s.face, face);
        QCOMPARE(s.firstChar, 0x20);
        QVERIFY(s.ascent > 0 && s.ascent < s.height);
        std::vector<int> lefts;
        for (int i = 0; i < int(codes.size()); ++i)
            lefts.push_back(i * s.width);
        const QImage expected = fonbitmaps::renderAt(path, QSize(s.width, s.height), codes, lefts);
        // Two null images compare equal, so a strike missing on both sides would pass without this
        // check.
        QVERIFY(!expected.isNull());
        QCOMPARE(line(s, codes), expected);
    }
}

// The companion holds, for each ratio, every 1x cell times the ratio
// rounded down, which is the cell the views look for.
void TstFntStrikes::companionCells() {
    const QList<FntStrike> plain = strikesOf(TOLVANE_FON);
    const QList<FntStrike> companion = strikesOf(TOLVANE_HIDPI_FON);
    for (qreal ratio : {1.25, 1.5, 2.0}) {
        for (const FntStrike& s : plain) {
            const QSize cell = platform::deviceCell(QSize(s.width, s.height), ratio);
            const bool found = std::any_of(companion.begin(), companion.end(), [&](const auto& c) {
                return c.width == cell.width() && c.height == cell.height();
            });
            QVERIFY2(found, qPrintable(QStringLiteral("%1 px at %2").arg(s.height).arg(ratio)));
        }
    }
    // Its first six strikes are those of tolvane.fon, bitmap for bitmap.
    for (int i = 0; i < plain.size(); ++i)
        QVERIFY(companion[i] == plain[i]);
    QCOMPARE(platform::deviceCell(QSize(7, 14), 2), QSize(14, 28));
    QCOMPARE(platform::deviceCell(QSize(7, 14), 1.5), QSize(10, 21));
    QCOMPARE(platform::deviceCell(QSize(14, 27), 1.25), QSize(17, 33));
}

void TstFntStrikes::damagedFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("strikes"); // how many survive
    const QByteArray good = readAll(TOLVANE_FON);
    QVERIFY(!good.isEmpty());
    const auto fonts = platform::fntResources(good);
    // The rows below index the first two resources, and a count of six is what makes 5 the result
    // of losing one.
    QCOMPARE(fonts.size(), 6);
    const qint64 first = fonts[0].first;
    // Overwrites bytes at an offset from the start of the first font resource. The size stays the
    // same, so the other five resources keep their places and survive.
    auto patched = [&](qint64 at, const QByteArray& with) {
        QByteArray b = good;
        b.replace(first + at, with.size(), with);
        return b;
    };
    QTest::addRow("empty") << QByteArray() << 0;
    QTest::addRow("not an NE file") << QByteArray(4096, 'x') << 0;
    // Cutting 300 bytes into the first resource leaves none whole; cutting where the second one
    // starts leaves the first, hence 1.
    QTest::addRow("cut in the first strike") << good.left(first + 300) << 0;
    QTest::addRow("cut after the first strike") << good.left(fonts[1].first) << 1;
    // The explicit length is needed: taken as a C string, the literal would end at its first zero
    // byte and patch nothing.
    QTest::addRow("height 0") << patched(88, QByteArray("\0\0", 2)) << 5;
    QTest::addRow("height far too large") << patched(88, "\xFF\xFF") << 5;
    QTest::addRow("last code before the first") << patched(96, "\x10") << 5;
    QTest::addRow("glyph past the end") << patched(120, "\xFF\xFF") << 5;
    // Little-endian, so these bytes make a width of 0x7FFF, or 32767 pixels.
    QTest::addRow("glyph far too wide") << patched(118, "\xFF\x7F") << 5;
    QTest::addRow("vector font") << patched(66, "\x01") << 5;
    QTest::addRow("unknown version") << patched(0, QByteArray("\x00\x01", 2)) << 5;
}

void TstFntStrikes::damagedFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, strikes);
    QCOMPARE(platform::readFntStrikes(bytes).size(), strikes);
}

void TstFntStrikes::companionTakenOnlyForItsFont_data() {
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("change"); // what is done to the companion
    QTest::addColumn<int>("taken");
    // The companion's 20 strikes less the six 1x ones leave 14 to take.
    QTest::addRow("its own font") << TOLVANE_FON << "" << 14;
    QTest::addRow("another face") << ANSI_FON << "" << 0;
    QTest::addRow("same face, one glyph differs") << TOLVANE_FON << "glyph" << 0;
    QTest::addRow("same face, no size in common") << TOLVANE_FON << "no 1x" << 0;
}

void TstFntStrikes::companionTakenOnlyForItsFont() {
    QFETCH(QString, added);
    QFETCH(QString, change);
    QFETCH(int, taken);
    // The font has to be recorded first, as the companion is judged against the strikes known for
    // its face.
    platform::recordFaceStrikes(strikesOf(added));
    QList<FntStrike> companion = strikesOf(TOLVANE_HIDPI_FON);
    // Glyphs are counted from code 0x20, so 'A' (0x41) is entry 33; strike 2 is one of the six
    // that must match the added font.
    if (change == QLatin1String("glyph"))
        companion[2].glyphs['A' - 0x20].setPixel(0, 0, 1);
    // Without its first six strikes nothing is left to compare with the added font, and the
    // matching face name must not be enough.
    if (change == QLatin1String("no 1x"))
        companion.remove(0, 6);
    QCOMPARE(platform::addCompanionStrikes(companion), taken);
    // Taken once only.
    if (taken > 0)
        QCOMPARE(platform::addCompanionStrikes(companion), 0);
}

QTEST_MAIN(TstFntStrikes)
#include "tst_fntstrikes.moc"
