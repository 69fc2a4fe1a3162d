// The main window's layout arithmetic, compared in pixels after conversion.
#include "monitor/core/layout.h"

#include <QTest>

using namespace monitor;

class TstLayout : public QObject {
    Q_OBJECT
private slots:
    void interior6000x3000_data();
    void interior6000x3000();
    void buttonsTouch_data();
    void buttonsTouch();
    void tooLowIsLeftAlone_data();
    void tooLowIsLeftAlone();
};

void TstLayout::interior6000x3000_data() {
    QTest::addColumn<int>("control");
    QTest::addColumn<QRect>("expected"); // pixels at 15 twips per pixel
    // Twips before conversion: views 0,0,6000,2437.5; Text3 100,2537.5,1500,375;
    // buttons from 1650 in steps of 600. The half-pixel view height rounds up
    // (163 px), and the bar's top follows the view's height in whole pixels.
    QTest::addRow("Text2") << int(kText2) << QRect(0, 0, 400, 163);
    QTest::addRow("Text4") << int(kText4) << QRect(0, 0, 400, 163);
    QTest::addRow("Text3") << int(kText3) << QRect(7, 170, 100, 25);
    QTest::addRow("Set") << int(kSet) << QRect(110, 170, 40, 25);
    QTest::addRow("Clear") << int(kClear) << QRect(150, 170, 40, 25);
    QTest::addRow("Help") << int(kHelp) << QRect(190, 170, 40, 25);
    QTest::addRow("Wrap") << int(kWrap) << QRect(230, 170, 40, 25);
    QTest::addRow("Capt") << int(kCapt) << QRect(270, 170, 40, 25);
    QTest::addRow("Font") << int(kFont) << QRect(310, 170, 40, 25);
    QTest::addRow("Exit") << int(kExit) << QRect(350, 170, 40, 25);
}

void TstLayout::interior6000x3000() {
    QFETCH(int, control);
    QFETCH(QRect, expected);
    const auto r = ArrangeControls(6000, 3000, 25, 15);
    QVERIFY(r);
    QCOMPARE((*r)[control], expected);
    // The last button ends at 5850 twips.
    QCOMPARE(((*r)[kExit].x() + (*r)[kExit].width()) * 15, 5850);
}

void TstLayout::buttonsTouch_data() {
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("tpp");
    QTest::addRow("odd width 96 dpi") << 7337.0 << 3001.0 << 15.0;
    QTest::addRow("120 dpi") << 9999.0 << 4444.0 << 12.0;
    QTest::addRow("72 dpi") << 7335.0 << 3015.0 << 20.0;
    QTest::addRow("very narrow") << 30.0 << 2000.0 << 15.0;
    QTest::addRow("exactly 1300") << 6000.0 << 1300.0 << 15.0;
}

void TstLayout::buttonsTouch() {
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(double, tpp);
    const auto r = ArrangeControls(w, h, 25, tpp);
    QVERIFY(r);
    for (int i = kClear; i <= kExit; ++i) {
        QCOMPARE((*r)[i].x(), (*r)[i - 1].x() + (*r)[i - 1].width());
        QCOMPARE((*r)[i].y(), (*r)[kSet].y());
        QCOMPARE((*r)[i].width(), (*r)[kSet].width());
    }
    QCOMPARE((*r)[kText4], (*r)[kText2]);
}

void TstLayout::tooLowIsLeftAlone_data() {
    QTest::addColumn<double>("h");
    QTest::addRow("1299") << 1299.0;
    QTest::addRow("minimized") << 0.0;
}

void TstLayout::tooLowIsLeftAlone() {
    QFETCH(double, h);
    QVERIFY(!ArrangeControls(6000, h, 25, 15));
}

QTEST_GUILESS_MAIN(TstLayout)
#include "tst_layout.moc"
