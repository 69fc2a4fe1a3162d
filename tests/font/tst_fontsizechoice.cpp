// Which of the dialog's six sizes a stored font size stands for: the size
// itself, or the size the host face really shows for it at the screen's
// resolution, as the settings file keeps it while the wrapping view is shown.
#include "font/core/fontsizesetting.h"
#include "font/core/nearestfontsize.h"

#include <QTest>

using font::FontSizeSetting;

namespace {
constexpr float kSizes[] = {8, 9, 11, 12, 17, 20};
} // namespace

class TstFontSizeChoice : public QObject {
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void realisedSizeRoundTrips_data();
    void realisedSizeRoundTrips();
};

void TstFontSizeChoice::choice_data() {
    QTest::addColumn<double>("twipsPerPixel");
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("expected"); // 0: none

    for (float size : kSizes)
        QTest::addRow("96 dpi, %g itself", double(size))
            << 15.0 << FontSizeSetting::formatNumber(size) << size;
    QTest::addRow("96 dpi, 7.5") << 15.0 << "7.5" << 8.0f;
    QTest::addRow("96 dpi, 10.5") << 15.0 << "10.5" << 11.0f;
    QTest::addRow("96 dpi, 16.5") << 15.0 << "16.5" << 17.0f;
    QTest::addRow("96 dpi, 20.25") << 15.0 << "20.25" << 20.0f;
    QTest::addRow("96 dpi, number forms") << 15.0 << " 16.50 " << 17.0f;
    QTest::addRow("96 dpi, between candidates") << 15.0 << "10" << 0.0f;
    QTest::addRow("96 dpi, near but not realised") << 15.0 << "16.4" << 0.0f;
    QTest::addRow("96 dpi, negative") << 15.0 << "-16.5" << 0.0f;
    QTest::addRow("not a number") << 15.0 << "big" << 0.0f;
    QTest::addRow("empty text") << 15.0 << "" << 0.0f;
    // 72 dpi: 8, 9 and 11 all show 10 points; the first of them stands for it.
    // 12 is a size of its own; 17 shows 16 and 20 shows 22.
    QTest::addRow("72 dpi, 10") << 20.0 << "10" << 8.0f;
    QTest::addRow("72 dpi, 12") << 20.0 << "12" << 12.0f;
    QTest::addRow("72 dpi, 16") << 20.0 << "16" << 17.0f;
    QTest::addRow("72 dpi, 22") << 20.0 << "22" << 20.0f;
    QTest::addRow("72 dpi, 16.5 is not realised there") << 20.0 << "16.5" << 0.0f;
    // 120 dpi: candidates 6, 7.2, 8.4, 9.6, 13.2, 16.2; 8 and 9 show 8.4,
    // 17 and 20 show 16.2, and no size shows 7.2.
    QTest::addRow("120 dpi, 8.4") << 12.0 << "8.4" << 8.0f;
    QTest::addRow("120 dpi, 9.6") << 12.0 << "9.6" << 11.0f;
    QTest::addRow("120 dpi, 16.2") << 12.0 << "16.2" << 17.0f;
    QTest::addRow("120 dpi, 7.2") << 12.0 << "7.2" << 0.0f;
    // 144 dpi: candidates 5, 6, 7, 8, 11, 13.5; 8 and 11 are sizes themselves.
    QTest::addRow("144 dpi, 13.5") << 10.0 << "13.5" << 17.0f;
    QTest::addRow("144 dpi, 11 itself") << 10.0 << "11" << 11.0f;
}

void TstFontSizeChoice::choice() {
    QFETCH(double, twipsPerPixel);
    QFETCH(QString, text);
    QFETCH(float, expected);
    const auto got = FontSizeSetting::fromText(text).choiceAmong(kSizes, twipsPerPixel);
    QCOMPARE(got.value_or(0), expected);
    QVERIFY(!FontSizeSetting().choiceAmong(kSizes, twipsPerPixel));
}

void TstFontSizeChoice::realisedSizeRoundTrips_data() {
    QTest::addColumn<double>("twipsPerPixel");
    for (double tpp : {20.0, 15.0, 1440.0 / 110, 12.0, 10.0, 1440.0 / 168, 7.5})
        QTest::addRow("%.0f dpi", 1440 / tpp) << tpp;
}

// Any choice, shown on the host face and written as the file writes the
// size a view shows, is read back as a choice that shows the same size.
void TstFontSizeChoice::realisedSizeRoundTrips() {
    QFETCH(double, twipsPerPixel);
    for (float size : kSizes) {
        const float shown = font::NearestFontSize(size, QStringLiteral("TOLVANE"), twipsPerPixel);
        const auto setting = FontSizeSetting::fromNumber(shown);
        const auto back = setting.choiceAmong(kSizes, twipsPerPixel);
        QVERIFY2(back, qPrintable(setting.text()));
        QCOMPARE(font::NearestFontSize(*back, QStringLiteral("TOLVANE"), twipsPerPixel), shown);
    }
}

QTEST_GUILESS_MAIN(TstFontSizeChoice)
#include "tst_fontsizechoice.moc"
