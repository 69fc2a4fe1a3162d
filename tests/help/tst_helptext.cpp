// The help window's words and where it is placed, without a window.
#include "help/core/centre.h"
#include "help/core/helptext.h"

#include <QtTest>

using namespace help;

// Compares the help text, the banner lines and the centring arithmetic with expected values,
// without opening a window. Three of the checks are data-driven: a slot ending in _data fills a
// table, and Qt Test runs the slot of the same name once for each row. Rows number lines from 1,
// so the checks subtract 1 to index the lists. The slots share no state and can run in any order.
class TstHelpText : public QObject {
    Q_OBJECT
private slots:
    void helpTextShape();
    void helpLines_data();
    void helpLines();
    void bannerLines_data();
    void bannerLines();
    void namesOnlyTheProject();
    void centred_data();
    void centred();
};

void TstHelpText::helpTextShape() {
    const QByteArray text = helpText();
    QCOMPARE(text.count("\r\n"), 34);
    // No line end other than CR LF.
    QCOMPARE(text.count('\r'), 34);
    // Equal counts of pairs, CRs and LFs leave no room for a stray one: 34 pairs use up 34 of
    // each.
    QCOMPARE(text.count('\n'), 34);
    QCOMPARE(text.front(), ' ');
    // The last line has no CR LF after it; helpLines() relies on this when it strips line ends.
    QVERIFY(text.endsWith("\r\nMarch 1999"));
    // 34 separators cut the text into 35 pieces, and the ready-made list must have as many.
    QCOMPARE(text.split('\n').size(), 35);
    QCOMPARE(help::helpLines().size(), 35);
}

// Lines whose spacing is easy to lose: double spaces, trailing spaces, the
// two-piece lines, and the signature block.
void TstHelpText::helpLines_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("expected");
    QTest::addRow("1 title") << 1 << QByteArray(15, ' ') + "Help file for Skimbrel by N0CALL.";
    // Counts spell out what the eye would misjudge: 14 spaces and 53 dashes.
    QTest::addRow("2 rule") << 2 << QByteArray(14, ' ') + QByteArray(53, '-');
    QTest::addRow("3") << 3
                       << QByteArray(
                              "Pressing the ESC key at any time will close this screen down or "
                              "will close Skimbrel.");
    QTest::addRow("4 empty") << 4 << QByteArray();
    // Rows are compared byte for byte, so the spelling here has to follow the help text exactly.
    QTest::addRow("5 own spelling") << 5
                                    << QByteArray("Skimbrel will not run if it cannot make a DDE "
                                                  "conection with Tolvane.");
    // The compiler joins adjacent literals with nothing between them, so the space at a join must
    // stand inside one of the pieces.
    QTest::addRow("11 two pieces")
        << 11
        << QByteArray(
               "Type into the text box the text you wish to monitor.  Then point and click "
               "the SET TEXT button.  The text that you have typed in will change colour to "
               "red.  When this happens the monitor is searching for that text in all text "
               "recieved by your Tolvane monitor window EXCEPT any text that is exchanged in "
               "your own connected conversations unless MON_DDE_ENABLED is set to TRUE in "
               "PACKET.INI.");
    // Line 12 follows line 11 with no empty line between.
    QTest::addRow("12 no gap before")
        << 12
        << QByteArray(
               "If you set MON_DDE_ENABLED to TRUE in PACKET.INI, which you will find in the "
               "Tolvane root directory, then you may well be able to monitor much more "
               "traffic.  Look at the help files in Tolvane for more information on this.");
    QTest::addRow("14 double spaces") << 14
                                      << QByteArray("NOTE that both upper and lower case are "
                                                    "detected.  So, Q0XYZ is NOT the same as q0xyz "
                                                    "or Q0xyz.");
    QTest::addRow("16 two pieces")
        << 16
        << QByteArray("If you place the cursor back into the lower text input box and change "
                      "anything then the text colour will turn black. This indicates that you are "
                      "no longer monitoring that data. You will need to point and click the SET "
                      "button again to re-set the monitored data.");
    QTest::addRow("20 trailing space")
        << 20
        << QByteArray("You may monitor different text in different windows by opening more than "
                      "one copy of Skimbrel and inputing different text to be monitored. ");
    QTest::addRow("26")
        << 26
        << QByteArray(
               "The CAPT button opens a dialog box which allows you to select a name and "
               "location for capturing the text in the main text screen to a file.  Only "
               "the text you can see on the screen (Including all that you can see by moving "
               "the scroll bar up and down) will be captured.");
    QTest::addRow("31 empty") << 31 << QByteArray();
    QTest::addRow("32") << 32 << QByteArray("Have Fun!");
    QTest::addRow("33 name") << 33 << QByteArray("The Skimbrel authors");
    QTest::addRow("34 callsign") << 34 << QByteArray("N0CALL.");
    QTest::addRow("35 last") << 35 << QByteArray("March 1999");
}

void TstHelpText::helpLines() {
    QFETCH(int, line);
    QFETCH(QByteArray, expected);
    QCOMPARE(help::helpLines().at(line - 1), expected);
    QCOMPARE(helpText().split('\n').at(line - 1).chopped(line < 35 ? 1 : 0), expected);
}

void TstHelpText::bannerLines_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("leadingSpaces");
    QTest::addColumn<QByteArray>("text"); // empty: any non-empty text
    QTest::addRow("1 name") << 1 << 39 << QByteArray("Skimbrel V1.02");
    QTest::addRow("2 underline") << 2 << 39 << QByteArray(12, '=');
    QTest::addRow("3 credit") << 3 << 27 << QByteArray();
    QTest::addRow("9 disclaimer") << 9 << 4 << QByteArray();
    QTest::addRow("10 disclaimer") << 10 << 4 << QByteArray();
    QTest::addRow("11 disclaimer") << 11 << 1 << QByteArray();
}

void TstHelpText::bannerLines() {
    QFETCH(int, line);
    QFETCH(int, leadingSpaces);
    QFETCH(QByteArray, text);
    const QByteArray l = help::bannerLines().at(line - 1);
    QVERIFY(l.startsWith(QByteArray(leadingSpaces, ' ')));
    // Together with the check above this makes the count exact: at least that many spaces, and no
    // more. The line must also be longer than its indent, or the index would be out of range.
    QVERIFY(l.at(leadingSpaces) != ' ');
    if (!text.isEmpty())
        QCOMPARE(l.mid(leadingSpaces), text);
}

void TstHelpText::namesOnlyTheProject() {
    const QList<QByteArray> banner = help::bannerLines();
    QCOMPARE(banner.size(), 11);
    QVERIFY(banner.at(5).isEmpty());
    QVERIFY(banner.at(7).isEmpty());
    // Exactly one trailing space: the first test demands one, the second forbids two.
    QVERIFY(banner.at(8).endsWith(' ') && !banner.at(8).endsWith("  "));
    QVERIFY(banner.at(9).endsWith(' ') && !banner.at(9).endsWith("  "));
    QVERIFY(banner.at(10).endsWith('.'));
    QVERIFY(banner.at(3).contains('\xA9')); // the copyright sign in Windows-1252
    QVERIFY(banner.at(2).contains("the Skimbrel authors"));
    for (const QByteArray& l : banner)
        QVERIFY(!l.contains('\r') && !l.contains('\n'));
}

void TstHelpText::centred_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QPoint>("topLeft");
    // (800 - 321) / 2 = 239.5 and (600 - 345) / 2 = 127.5, so 239 and 127 would do as well.
    QTest::addRow("fits") << QRect(0, 0, 800, 600) << QSize(321, 345) << QPoint(240, 128);
    QTest::addRow("odd remainder") << QRect(0, 0, 801, 601) << QSize(320, 344) << QPoint(241, 129);
    // The screen's own origin has to be added: 1920 + (1280 - 400) / 2 = 2360.
    QTest::addRow("second screen")
        << QRect(1920, 0, 1280, 1024) << QSize(400, 300) << QPoint(2360, 362);
    // A window larger than the screen hangs over equally on both sides, (200 - 400) / 2 = -100,
    // and is not pushed back to the screen's edge.
    QTest::addRow("screen smaller")
        << QRect(0, 0, 200, 100) << QSize(400, 300) << QPoint(-100, -100);
}

void TstHelpText::centred() {
    QFETCH(QRect, screen);
    QFETCH(QSize, outer);
    QFETCH(QPoint, topLeft);
    const QPoint p = centredTopLeft(screen, outer);
    // Round halves either way, but the centre stays within half a pixel.
    QVERIFY2(std::abs(p.x() - topLeft.x()) <= 1 && std::abs(p.y() - topLeft.y()) <= 1,
             qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
    // The left gap minus the right gap, which may differ by one pixel at most. This is tighter
    // than the check above: in the first row x = 239 gives -1 and 240 gives 1, but 241 gives 3 and
    // fails.
    QVERIFY(std::abs(2 * (p.x() - screen.x()) + outer.width() - screen.width()) <= 1);
    QVERIFY(std::abs(2 * (p.y() - screen.y()) + outer.height() - screen.height()) <= 1);
}

// Starts only a QCoreApplication, so the test needs no display, and no widget can be created in
// it.
QTEST_GUILESS_MAIN(TstHelpText)
#include "tst_helptext.moc"
