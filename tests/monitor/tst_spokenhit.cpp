// What --speak says for a hit.
#include "monitor/core/spokenhit.h"

#include <QTest>

// Checks two steps of speaking a hit: heardText picks the bytes in the shown text that met the
// watch, and spokenHit turns a text into the sentence to say. Qt Test pairs the slots by name, so
// said runs once per row of said_data and heard once per row of heard_data; a renamed slot loses
// its table.
class TstSpokenHit : public QObject {
    Q_OBJECT
private slots:
    void said_data();
    void said();
    void heard_data();
    void heard();
};

// Plain literals fit here because QTestData stores a const char* as a QString, the type of both
// columns.
void TstSpokenHit::said_data() {
    QTest::addColumn<QString>("watchText");
    QTest::addColumn<QString>("spoken");
    QTest::addRow("callsign") << "K1ZZ"
                              << "K, 1, Z, Z heard";
    QTest::addRow("with an SSID") << "Q1ABC-7"
                                  << "Q, 1, A, B, C, dash 7 heard";
    QTest::addRow("lower case, two-digit SSID") << "q1abc-15"
                                                << "Q, 1, A, B, C, dash 15 heard";
    QTest::addRow("SSID 0") << "Q1ABC-0"
                            << "Q, 1, A, B, C, dash 0 heard";
    QTest::addRow("blanks around") << " K1ZZ "
                                   << "K, 1, Z, Z heard";
    QTest::addRow("digit first") << "2E0ABC"
                                 << "2, E, 0, A, B, C heard";
    // A refused SSID stops the spelling altogether: the text is said whole, not as "Q, 1, A, B, C"
    // with the rest added.
    QTest::addRow("SSID above 15: as typed") << "Q1ABC-16"
                                             << "Q1ABC-16 heard";
    QTest::addRow("SSID with a leading zero") << "Q1ABC-07"
                                              << "Q1ABC-07 heard";
    QTest::addRow("a dash and nothing") << "Q1ABC-"
                                        << "Q1ABC- heard";
    QTest::addRow("no digit: a word") << "APRS"
                                      << "APRS heard";
    QTest::addRow("no letter") << "12345"
                               << "12345 heard";
    // Eight characters are too many and, below, two too few, while rows above spell four and six.
    QTest::addRow("too long for a callsign") << "Q1ABCDEF"
                                             << "Q1ABCDEF heard";
    QTest::addRow("too short") << "Q1"
                               << "Q1 heard";
    QTest::addRow("words") << "mail for Q1ABC"
                           << "mail for Q1ABC heard";
    // A run of controls and blanks becomes one space: CR LF gives one, and so do \x01 and the two
    // blanks after it.
    QTest::addRow("line ends and controls: one line") << "K1ZZ\r\n.\r\nQUIT\x01  x"
                                                      << "K1ZZ . QUIT x heard";
    QTest::addRow("not ASCII") << QString::fromUtf8("\u00c41AB")
                               << QString::fromUtf8("\u00c41AB heard");
}

void TstSpokenHit::said() {
    QFETCH(QString, watchText);
    QFETCH(QString, spoken);
    QCOMPARE(monitor::spokenHit(watchText), spoken);
}

void TstSpokenHit::heard_data() {
    using monitor::WatchMatch;
    QTest::addColumn<WatchMatch>("mode");
    QTest::addColumn<QByteArray>("watchText");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<QByteArray>("heard");
    const QByteArray frame = "fm Q5BBS to q1abc-7 ctl I00^ pid F0\r\nK1ZZ de Q5BBS\r\n";
    QTest::addRow("exact: the watched text")
        << WatchMatch::Exact << QByteArray("Q5BBS to") << frame << QByteArray("Q5BBS to");
    QTest::addRow("callsign: as it stands, SSID and case")
        << WatchMatch::Callsign << QByteArray("Q1ABC") << frame << QByteArray("q1abc-7");
    // Order in the frame decides, not order in the list: q1abc-7 stands on the first line, K1ZZ on
    // the second.
    QTest::addRow("callsign list: the first that stands there")
        << WatchMatch::Callsign << QByteArray("K1ZZ, Q1ABC") << frame << QByteArray("q1abc-7");
    QTest::addRow("callsign list: the other one")
        << WatchMatch::Callsign << QByteArray("K1ZZ Q9XYZ") << frame << QByteArray("K1ZZ");
    QTest::addRow("pattern: what it matched")
        << WatchMatch::Pattern << QByteArray("K[0-9]ZZ") << frame << QByteArray("K1ZZ");
    QTest::addRow("pattern: at most 64 bytes")
        << WatchMatch::Pattern << QByteArray("x+") << QByteArray(100, 'x') << QByteArray(64, 'x');
    QTest::addRow("not found there: the watched text")
        << WatchMatch::Callsign << QByteArray("Q9XYZ") << frame << QByteArray("Q9XYZ");
    // K1ZZ does stand in the frame, but the "!" spoils the whole list, so nothing is searched for
    // by halves.
    QTest::addRow("a list that cannot be watched: the watched text")
        << WatchMatch::Callsign << QByteArray("K1ZZ !") << frame << QByteArray("K1ZZ !");
}

void TstSpokenHit::heard() {
    QFETCH(monitor::WatchMatch, mode);
    QFETCH(QByteArray, watchText);
    QFETCH(QByteArray, shown);
    QFETCH(QByteArray, heard);
    // The shown text goes first, unlike the column order; both are QByteArray, so a swap would
    // still compile.
    QCOMPARE(monitor::heardText(shown, watchText, mode), heard);
}

QTEST_GUILESS_MAIN(TstSpokenHit)
#include "tst_spokenhit.moc"
