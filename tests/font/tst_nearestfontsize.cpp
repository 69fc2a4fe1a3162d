/*
 * Checks how a requested point size is moved to the nearest size the host face has at a given
 * resolution. Each data row supplies resolution, face, request and expected result, and one test
 * function makes the call and compares. It needs neither a window nor an installed font, so it
 * runs without a GUI application.
 */
#include "font/core/nearestfontsize.h"

#include <QTest>

class TstNearestFontSize : public QObject {
    Q_OBJECT
private slots:
    void nearest_data();
    void nearest();
};

void TstNearestFontSize::nearest_data() {
    QTest::addColumn<double>("twipsPerPixel");
    QTest::addColumn<QString>("face");
    QTest::addColumn<float>("requested");
    QTest::addColumn<float>("expected");

    // 96 dpi: candidates 7.5, 9, 10.5, 12, 16.5, 20.25 points.
    const float at96[][2] = {{8, 7.5f}, {9, 9}, {11, 10.5f}, {12, 12}, {17, 16.5f}, {20, 20.25f}};
    // A strike's points are its pixel height times twips per pixel / 20: 22 pixels make 16.5
    // points at 15.
    for (const auto& row : at96)
        QTest::addRow("96 dpi, %g", double(row[0])) << 15.0 << "TOLVANE" << row[0] << row[1];
    // 72 dpi: candidates 10, 12, 14, 16, 22, 27 points.
    const float at72[][2] = {{8, 10}, {9, 10}, {12, 12}, {17, 16}, {20, 22}, {27, 27}};
    for (const auto& row : at72)
        QTest::addRow("72 dpi, %g", double(row[0])) << 20.0 << "TOLVANE" << row[0] << row[1];
    // 11 lies halfway between 10 and 12 at 72 dpi: the earlier candidate wins.
    QTest::addRow("72 dpi, tie") << 20.0 << "TOLVANE" << 11.0f << 10.0f;

    // Case is ignored when the face is recognised.
    QTest::addRow("face in mixed case") << 15.0 << "Tolvane" << 11.0f << 10.5f;
    QTest::addRow("face in lower case") << 15.0 << "tolvane" << 17.0f << 16.5f;
    QTest::addRow("as TolVane") << 15.0 << "TolVane" << 20.0f << 20.25f;
    // Any other face keeps its requested size, whatever the resolution.
    QTest::addRow("other face, 96 dpi") << 15.0 << "terminal" << 8.0f << 8.0f;
    QTest::addRow("other face, 72 dpi") << 20.0 << "DejaVu Sans" << 11.0f << 11.0f;
    QTest::addRow("no face") << 15.0 << "" << 17.0f << 17.0f;
    // The name is not trimmed, so a trailing blank makes it another face.
    QTest::addRow("face with a blank") << 15.0 << "TOLVANE " << 11.0f << 11.0f;
    // 100 points or more from every candidate: nothing beats the initial 100.
    QTest::addRow("far above") << 15.0 << "TOLVANE" << 200.0f << 0.0f;
    // 120 - 20.25 is 99.75, just under the limit.
    QTest::addRow("just within 100") << 15.0 << "TOLVANE" << 120.0f << 20.25f;
    // The nearest candidate, 7.5, is 102.5 away.
    QTest::addRow("far below") << 15.0 << "TOLVANE" << -95.0f << 0.0f;
}

void TstNearestFontSize::nearest() {
    QFETCH(double, twipsPerPixel);
    QFETCH(QString, face);
    QFETCH(float, requested);
    QFETCH(float, expected);
    QCOMPARE(font::NearestFontSize(requested, face, twipsPerPixel), expected);
}

QTEST_GUILESS_MAIN(TstNearestFontSize)
#include "tst_nearestfontsize.moc"
