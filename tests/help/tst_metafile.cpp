// The placeable metafile player: the generated help picture, drawing
// semantics, and damaged input.
#include "metafile_fixture.h"
#include "platform/graphics/metafile.h"
#include "resources/helppicture.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using platform::Metafile;
using Error = platform::Metafile::Error;
using mkhelppic::Polygon;
using mkhelppic::WmfWriter;

namespace {

// Writes small pictures with WmfWriter, loads them with Metafile::fromData, plays them onto a
// white image and checks pixels and play counts. White marks what was not drawn. Damage is done by
// overwriting bytes at fixed offsets, and falls into two kinds: bad parameters cost one record,
// while a bad header or broken chain of records makes the whole metafile null with an error. The
// offsets depend on the order and size of the records the fixture pictures are written with.
constexpr std::uint32_t kRed = 0x000000FF, kBlue = 0x00FF0000;

// Plays a picture onto a white image of the given size.
QImage render(const Metafile& m, int w = 100, int h = 100, Metafile::PlayStats* stats = nullptr) {
    // A new QImage holds undefined pixels, so the fill below is needed before white can mean
    // untouched.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // The target is the whole image, so at the default size one unit of a 100 x 100 picture is one
    // pixel.
    const auto s = m.play(p, QRectF(0, 0, w, h));
    if (stats)
        *stats = s;
    return img;
}

// Corners run in the same direction for each square, so nested squares wind alike;
// polyPolygonHoles() needs that.
Polygon square(int l, int t, int r, int b) {
    return {{l, t}, {r, t}, {r, b}, {l, b}};
}

// Writes four records: pen, select, brush, select. badParametersSkipped_data() counts their sizes
// to find the polygon after them, so a change here moves its offset.
void redFill(WmfWriter& w) {
    w.selectObject(w.createPen(5, 0, 0));
    w.selectObject(w.createSolidBrush(kRed));
}

} // namespace

// Lets Error travel through a test table's column and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(platform::Metafile::Error)

class TstMetafile : public QObject {
    Q_OBJECT
private slots:
    void helpPicture();
    void mapping_data();
    void mapping();
    void polyPolygonHoles();
    void objectTable();
    void badParametersSkipped_data();
    void badParametersSkipped();
    void rejected_data();
    void rejected();
    void everyTruncationRejected();
};

void TstMetafile::helpPicture() {
    const Metafile m = Metafile::fromData(resources::helpPicture());
    QVERIFY(!m.isNull());
    QCOMPARE(m.bounds(), QRect(0, 0, 7260, 4875));
    QCOMPARE(m.unitsPerInch(), 1440);
    // An inch is 1440 twips, so at 1440 units per inch a unit is a twip and the size equals the
    // bounds.
    QCOMPARE(m.sizeInTwips(), QSizeF(7260, 4875));
    Metafile::PlayStats stats;
    // 7260 x 4875 twips at 15 twips per pixel are 484 x 325 pixels.
    const QImage img = render(m, 484, 325, &stats);
    QVERIFY2(stats.drawn > 50, qPrintable(QString::number(stats.drawn)));
    QCOMPARE(stats.skipped, 0);
    // Filled all over: no pixel keeps the white it started with.
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            QVERIFY2(img.pixelColor(x, y) != QColor(Qt::white),
                     qPrintable(QString("%1,%2").arg(x).arg(y)));
    // The generated file and the compiled-in copy are the same bytes.
    QFile file(QStringLiteral(HELP_PICTURE_WMF));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), resources::helpPicture().toByteArray());
}

// A red square at 20..40 logical units, under different windows.
void TstMetafile::mapping_data() {
    QTest::addColumn<QPoint>("org");
    QTest::addColumn<QPoint>("ext");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QPoint>("outside");
    QTest::addRow("placeable box")
        << QPoint(0, 0) << QPoint(100, 100) << QPoint(30, 30) << QPoint(50, 50);
    // The square moves to 0..20. The outside point is the first row's inside point, so a player
    // that ignored the origin would fail.
    QTest::addRow("origin moved") << QPoint(20, 20) << QPoint(100, 100) << QPoint(10, 10)
                                  << QPoint(30, 30);
    // 50 units now span 100 pixels, so the square covers 40..80.
    QTest::addRow("extent halved")
        << QPoint(0, 0) << QPoint(50, 50) << QPoint(70, 70) << QPoint(30, 30);
    // y becomes (y - 100) * 100 / -100 = 100 - y, which puts 20..40 at 80..60; x is unchanged.
    QTest::addRow("flipped y") << QPoint(0, 100) << QPoint(100, -100) << QPoint(30, 70)
                               << QPoint(30, 30);
}

void TstMetafile::mapping() {
    QFETCH(QPoint, org);
    QFETCH(QPoint, ext);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);
    const Metafile m = Metafile::fromData(fixture::picture([&](WmfWriter& w) {
        w.setWindowOrg(org.x(), org.y());
        w.setWindowExt(ext.x(), ext.y());
        redFill(w);
        w.polygon(square(20, 20, 40, 40));
    }));
    QVERIFY(!m.isNull());
    const QImage img = render(m);
    QCOMPARE(img.pixelColor(inside), QColor(Qt::red));
    QCOMPARE(img.pixelColor(outside), QColor(Qt::white));
}

void TstMetafile::polyPolygonHoles() {
    for (int mode : {1, 2}) {
        const Metafile m = Metafile::fromData(fixture::picture([&](WmfWriter& w) {
            w.setPolyFillMode(mode);
            redFill(w);
            // The point (50, 50) lies inside both outlines: two crossings are even, hence a hole,
            // while a winding number of 2 is not zero, hence filled. Both squares must be in one
            // record, as two separate polygons would each be filled.
            w.polyPolygon({square(10, 10, 90, 90), square(40, 40, 60, 60)});
        }));
        const QImage img = render(m);
        QCOMPARE(img.pixelColor(20, 20), QColor(Qt::red));
        // Alternate leaves the inner square open; winding fills it.
        QCOMPARE(img.pixelColor(50, 50), mode == 1 ? QColor(Qt::white) : QColor(Qt::red));
    }
}

void TstMetafile::objectTable() {
    // A deleted slot is reused by the next object; selecting an empty slot
    // keeps the brush in use.
    Metafile::PlayStats stats;
    const Metafile m = Metafile::fromData(fixture::picture([](WmfWriter& w) {
        w.selectObject(w.createPen(5, 0, 0));
        const int red = w.createSolidBrush(kRed);
        w.deleteObject(red);
        const int blue = w.createSolidBrush(kBlue); // takes red's slot
        // A failure here returns from the lambda only; the slot goes on with the shortened
        // picture, but the test still counts as failed.
        QCOMPARE(blue, red);
        w.selectObject(blue);
        w.polygon(square(0, 0, 50, 100));
        // The brush is deleted while selected, so it has to outlive its slot for the second
        // polygon.
        w.deleteObject(blue);
        w.selectObject(blue); // empty now: skipped, blue stays selected
        w.polygon(square(50, 0, 100, 100));
    }));
    const QImage img = render(m, 100, 100, &stats);
    QCOMPARE(img.pixelColor(25, 50), QColor(Qt::blue));
    QCOMPARE(img.pixelColor(75, 50), QColor(Qt::blue));
    QCOMPARE(stats.drawn, 2);
    // The one skipped record is the selection of the emptied slot.
    QCOMPARE(stats.skipped, 1);
}

// Records whose parameters do not hold what they claim are skipped, and the
// rest of the picture is still drawn.
void TstMetafile::badParametersSkipped_data() {
    QTest::addColumn<QByteArray>("data");
    const QByteArray base = fixture::picture([](WmfWriter& w) {
        redFill(w);
        w.polygon(square(0, 0, 10, 10)); // the record to damage: words 3 and on are parameters
        w.polygon(square(50, 50, 100, 100));
    });
    // Offset of the damaged polygon: after the pen, select, brush, select records.
    const qsizetype poly = fixture::kFirstRecord + 2 * (8 + 4 + 7 + 4);
    // A record starts with its size in two words, then the function at byte 4 and the first
    // parameter at byte 6. Edits leave the size alone, so the next record is still found, and the
    // checksum needs no repair because it covers only the first 20 bytes of the file.
    auto damaged = [&](auto edit) {
        QByteArray d = base;
        edit(d);
        return d;
    };
    // Five points need 1 + 2 * 5 = 11 parameter words, but the square's record holds 1 + 2 * 4 =
    // 9.
    QTest::addRow("point count past the record")
        << damaged([&](QByteArray& d) { fixture::setU16(d, poly + 6, 5); });
    // 0xFFFF is -1 as a signed word; read as 65535 it would run past the record instead.
    QTest::addRow("negative point count")
        << damaged([&](QByteArray& d) { fixture::setU16(d, poly + 6, 0xFFFF); });
    QTest::addRow("one point") << damaged([&](QByteArray& d) { fixture::setU16(d, poly + 6, 1); });
    QTest::addRow("unknown function")
        << damaged([&](QByteArray& d) { fixture::setU16(d, poly + 4, 0x0A32); });
    // The point count 4 is now read as a count of polygons, and the coordinates 0, 0, 10, 0 as
    // their point counts: ten points, with only four words left.
    QTest::addRow("poly-polygon counts past the record")
        << damaged([&](QByteArray& d) { fixture::setU16(d, poly + 4, 0x0538); });
    // The polygon turns into a window extent whose two sides are both 0, as the first point's x
    // already was. Mapping with it would divide by zero.
    QTest::addRow("window extent zero") << damaged([&](QByteArray& d) {
        fixture::setU16(d, poly + 4, 0x020C);
        fixture::setU16(d, poly + 6, 0);
    });
}

void TstMetafile::badParametersSkipped() {
    QFETCH(QByteArray, data);
    const Metafile m = Metafile::fromData(data);
    QVERIFY(!m.isNull());
    Metafile::PlayStats stats;
    const QImage img = render(m, 100, 100, &stats);
    QCOMPARE(stats.skipped, 1);
    // White here shows that the damaged record drew nothing; red below shows that playing went on
    // after it.
    QCOMPARE(img.pixelColor(5, 5), QColor(Qt::white));
    QCOMPARE(img.pixelColor(75, 75), QColor(Qt::red));
}

void TstMetafile::rejected_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Error>("error");
    const QByteArray good = fixture::picture([](WmfWriter& w) {
        redFill(w);
        w.polygon(square(0, 0, 10, 10));
    });
    // Were the undamaged picture refused too, the rows below would prove nothing.
    QVERIFY(!Metafile::fromData(good).isNull());
    // The checksum is normally repaired, so that an edit reaches the check it is meant for and
    // does not stop at BadChecksum.
    auto edited = [&](auto edit, bool checksum = true) {
        QByteArray d = good;
        edit(d);
        if (checksum)
            fixture::fixChecksum(d);
        return d;
    };
    QTest::addRow("empty") << QByteArray() << Error::TooShort;
    // The two headers take 22 + 18 = 40 bytes, so 39 is one short.
    QTest::addRow("headers cut") << good.left(39) << Error::TooShort;
    // These zero bytes lack the key as well, so the size has to be checked first.
    QTest::addRow("too large") << QByteArray(Metafile::kMaxBytes + 1, '\0') << Error::TooLarge;
    QTest::addRow("no key") << edited([](QByteArray& d) { d[0] = 0; }) << Error::BadKey;
    QTest::addRow("checksum") << edited([](QByteArray& d) { d[20] = char(d[20] ^ 1); }, false)
                              << Error::BadChecksum;
    // A right edge of 200 is a valid box; only the stale checksum gives the edit away.
    QTest::addRow("box edit without checksum")
        << edited([](QByteArray& d) { fixture::setU16(d, 10, 200); }, false) << Error::BadChecksum;
    QTest::addRow("empty box") << edited([](QByteArray& d) { fixture::setU16(d, 10, 0); })
                               << Error::BadBounds;
    // 0xFFF0 is -16 as a signed word, which puts the bottom above the top.
    QTest::addRow("inverted box") << edited([](QByteArray& d) { fixture::setU16(d, 12, 0xFFF0); })
                                  << Error::BadBounds;
    QTest::addRow("no units per inch")
        << edited([](QByteArray& d) { fixture::setU16(d, 14, 0); }) << Error::BadBounds;
    QTest::addRow("header type") << edited([](QByteArray& d) { fixture::setU16(d, 22, 7); })
                                 << Error::BadHeader;
    QTest::addRow("header size") << edited([](QByteArray& d) { fixture::setU16(d, 24, 12); })
                                 << Error::BadHeader;
    QTest::addRow("header version")
        << edited([](QByteArray& d) { fixture::setU16(d, 26, 0x0200); }) << Error::BadHeader;
    // A size of zero would never move the reader on to the next record.
    QTest::addRow("record size zero")
        << edited([](QByteArray& d) { fixture::setU32(d, fixture::kFirstRecord, 0); })
        << Error::BadRecord;
    // Sizes count words and include the three of size and function, so 3 is the least possible.
    QTest::addRow("record size two")
        << edited([](QByteArray& d) { fixture::setU32(d, fixture::kFirstRecord, 2); })
        << Error::BadRecord;
    QTest::addRow("record past the end")
        << edited([](QByteArray& d) { fixture::setU32(d, fixture::kFirstRecord, 100000); })
        << Error::BadRecord;
    // Doubled to bytes in 32 bits this wraps to 0xFFFFFFFE, or -2 if signed, so a careless bounds
    // check would let it pass.
    QTest::addRow("record size wraps")
        << edited([](QByteArray& d) { fixture::setU32(d, fixture::kFirstRecord, 0xFFFFFFFFu); })
        << Error::BadRecord;
    // The end record is three words, 6 bytes, with no parameters.
    QTest::addRow("no end record") << good.left(good.size() - 6) << Error::NoEnd;
    // Many tiny records: more than a picture may hold.
    QByteArray many = good.left(fixture::kFirstRecord);
    // Running up to and including the limit writes one record too many. The length 6 is given
    // because the bytes contain zeros, at which a plain string would end.
    for (int i = 0; i <= Metafile::kMaxRecords; ++i)
        many.append("\x03\x00\x00\x00\x02\x01", 6); // SETBKMODE without its parameter
    // With a proper end record the count is at fault, not a missing end.
    many.append("\x03\x00\x00\x00\x00\x00", 6);
    QTest::addRow("too many records") << many << Error::TooLarge;
}

void TstMetafile::rejected() {
    QFETCH(QByteArray, data);
    QFETCH(Error, error);
    const Metafile m = Metafile::fromData(data);
    QVERIFY(m.isNull());
    QCOMPARE(m.error(), error);
    Metafile::PlayStats stats;
    // Playing a null metafile must do nothing and count nothing.
    render(m, 10, 10, &stats);
    QCOMPARE(stats.drawn + stats.handled + stats.skipped, 0);
}

void TstMetafile::everyTruncationRejected() {
    // The help picture cut anywhere short of its end record is refused.
    const QByteArray full = resources::helpPicture().toByteArray();
    // Tries each length up to 64, then takes steps of about 1/64 of the length (11 bytes at 640),
    // which keeps the number of loads small for a large picture.
    for (qsizetype n = 0; n < full.size(); n += 1 + n / 64)
        QVERIFY2(Metafile::fromData(full.left(n)).isNull(), qPrintable(QString::number(n)));
    QVERIFY(!Metafile::fromData(full).isNull());
}

QTEST_MAIN(TstMetafile)
#include "tst_metafile.moc"
