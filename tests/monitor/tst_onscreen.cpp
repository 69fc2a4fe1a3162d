// Where a saved window rectangle comes back, against one or two screens.
#include "monitor/core/onscreen.h"

#include <QTest>

using namespace monitor;
using Areas = std::vector<QRect>;
Q_DECLARE_METATYPE(Areas)

namespace {
const QRect kScreen(0, 0, 1024, 768);
// Two screens side by side, the right one lower and shorter, with a
// 40-pixel panel at the top of the left one.
const Areas kTwo{QRect(0, 40, 1920, 1040), QRect(1920, 200, 1280, 800)};
} // namespace

class TstOnScreen : public QObject {
    Q_OBJECT
private slots:
    void keepOnScreen_data();
    void keepOnScreen();
    void nearest_data();
    void nearest();
};

void TstOnScreen::keepOnScreen_data() {
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<Areas>("areas");
    QTest::addColumn<QRect>("restored");

    // On a screen: exactly as saved, up to the last pixel of each edge.
    QTest::addRow("inside") << QRect(134, 178, 497, 227) << Areas{kScreen}
                            << QRect(134, 178, 497, 227);
    QTest::addRow("fills the screen") << kScreen << Areas{kScreen} << kScreen;
    QTest::addRow("touches the far corner")
        << QRect(527, 541, 497, 227) << Areas{kScreen} << QRect(527, 541, 497, 227);
    QTest::addRow("across two screens")
        << QRect(1700, 300, 497, 227) << kTwo << QRect(1700, 300, 497, 227);

    // Off: moved by the least that brings it wholly onto the screen.
    QTest::addRow("one pixel off the right")
        << QRect(528, 100, 497, 227) << Areas{kScreen} << QRect(527, 100, 497, 227);
    QTest::addRow("a sliver left at the right")
        << QRect(1000, 100, 497, 227) << Areas{kScreen} << QRect(527, 100, 497, 227);
    QTest::addRow("above the top")
        << QRect(100, -150, 497, 227) << Areas{kScreen} << QRect(100, 0, 497, 227);
    QTest::addRow("wholly off, below and right")
        << QRect(9000, 6000, 497, 227) << Areas{kScreen} << QRect(527, 541, 497, 227);
    QTest::addRow("wholly off, above and left")
        << QRect(-9000, -6000, 497, 227) << Areas{kScreen} << QRect(0, 0, 497, 227);
    QTest::addRow("far coordinates")
        << QRect(2000000000, -2000000000, 497, 227) << Areas{kScreen} << QRect(527, 0, 497, 227);
    QTest::addRow("under the panel")
        << QRect(100, 10, 497, 227) << kTwo << QRect(100, 40, 497, 227);
    // Its corner above the shorter right screen, most of it on the left one.
    QTest::addRow("mostly on the left, the corner off the right")
        << QRect(1700, 100, 497, 227) << kTwo << QRect(1423, 100, 497, 227);
    QTest::addRow("mostly on the right, the corner off it")
        << QRect(1850, 150, 497, 227) << kTwo << QRect(1920, 200, 497, 227);
    QTest::addRow("off the right of the right screen")
        << QRect(3100, 500, 497, 227) << kTwo << QRect(2703, 500, 497, 227);

    // Larger than the screen: made as large as the screen, no larger.
    QTest::addRow("wider than the screen")
        << QRect(-50, 100, 1200, 227) << Areas{kScreen} << QRect(0, 100, 1024, 227);
    QTest::addRow("larger both ways") << QRect(300, 300, 2000, 2000) << Areas{kScreen} << kScreen;

    // Nothing to go by: left alone.
    QTest::addRow("no screen") << QRect(9000, 6000, 497, 227) << Areas{}
                               << QRect(9000, 6000, 497, 227);
    QTest::addRow("only an empty screen")
        << QRect(9000, 6000, 497, 227) << Areas{QRect()} << QRect(9000, 6000, 497, 227);
    // No size: placed by its corner, its size kept.
    QTest::addRow("no size, on the screen")
        << QRect(100, 100, 0, 0) << Areas{kScreen} << QRect(100, 100, 0, 0);
    QTest::addRow("no size, off the screen")
        << QRect(5000, 100, 0, -20) << Areas{kScreen} << QRect(1023, 100, 0, -20);
}

void TstOnScreen::keepOnScreen() {
    QFETCH(QRect, saved);
    QFETCH(Areas, areas);
    QFETCH(QRect, restored);
    const QRect got = monitor::keepOnScreen(saved, areas);
    QCOMPARE(got, restored);
    if (!areas.empty() && !areas.front().isEmpty() && !got.isEmpty())
        QVERIFY(liesWithin(got, areas));
    QCOMPARE(monitor::keepOnScreen(got, areas), got); // restoring again moves nothing
}

void TstOnScreen::nearest_data() {
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("nearest");
    QTest::addRow("overlaps the left more") << QRect(1800, 300, 200, 100) << 0;
    QTest::addRow("overlaps the right more") << QRect(1900, 300, 200, 100) << 1;
    QTest::addRow("no overlap, nearer the right") << QRect(3300, 1100, 10, 10) << 1;
    QTest::addRow("no overlap, nearer the left") << QRect(-100, 2000, 10, 10) << 0;
    QTest::addRow("equal overlap: the first") << QRect(1910, 300, 20, 100) << 0;
}

void TstOnScreen::nearest() {
    QFETCH(QRect, rect);
    QFETCH(int, nearest);
    QCOMPARE(nearestArea(rect, kTwo), nearest);
}

QTEST_GUILESS_MAIN(TstOnScreen)
#include "tst_onscreen.moc"
