// The APRS-IS source without a radio: TNC2 lines into monitor text, the
// login line, and the client against the tests' own APRS-IS server on
// 127.0.0.1: a normal session, a server that drops the connection, one that
// sends only keepalives, one that never greets. The keepalive timeout and
// the back-off are shortened through their seams.
#include "aprsis/aprsissource.h"
#include "aprsis/tnc2line.h"
#include "tests/host/aprsisserver.h"
#include "tests/host/statusspy.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace packethost;
using namespace packethost::aprsis;
using kisstest::AprsIsServer;
using kisstest::countContaining;

namespace {

// Upper limit for a single wait, not a delay: the QTRY macros return as soon as their condition
// holds, so only a failing test spends the whole ten seconds.
constexpr int kWaitMs = 10000;

// Takes the first argument of each recorded signal, in the order of emission; backOffDoubles()
// depends on that order to read the pauses as a sequence.
QStringList statusLines(const QSignalSpy& spy) {
    QStringList lines;
    for (const QList<QVariant>& args : spy)
        lines.append(args.at(0).toString());
    return lines;
}

} // namespace

// Each session test builds its own server and source in this one thread, so both make progress
// only while the event loop runs; a blocking wait would stall the two ends together. The server is
// declared first and so outlives the source that is connected to it.
class TstAprsIs : public QObject {
    Q_OBJECT
private slots:
    // An empty monitor column can stand for refusal because an accepted line never gives empty
    // text: even without information it yields the header and its CR.
    void tnc2_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("monitor"); // empty: not TNC2
        QTest::addRow("position via a digipeater and an IGate")
            << QByteArray("N0CALL-7>APRS,WIDE1-1*,WIDE2-1,qAR,Q9IGT:!4903.50N/07201.75W-Test")
            << QByteArray("fm N0CALL-7 to APRS via WIDE1-1*,WIDE2-1,qAR,Q9IGT (APRS-IS)\r"
                          "!4903.50N/07201.75W-Test\r");
        QTest::addRow("no path") << QByteArray("Q0XYZ>APRS:>status")
                                 << QByteArray("fm Q0XYZ to APRS (APRS-IS)\r>status\r");
        // The first colon alone ends the header. Of the two in "T2TEST::Q1ABC", the second is
        // already the first byte of the information field and must survive.
        QTest::addRow("colons in the information field")
            << QByteArray("Q0XYZ-1>APDW16,TCPIP*,qAC,T2TEST::Q1ABC    :hi{1")
            << QByteArray(
                   "fm Q0XYZ-1 to APDW16 via TCPIP*,qAC,T2TEST (APRS-IS)\r:Q1ABC    :hi{1\r");
        QTest::addRow("8-bit bytes pass through")
            << QByteArray("Q0XYZ>APRS,qAO,Q9IGT:>caf\xe9 \xff\x01")
            << QByteArray("fm Q0XYZ to APRS via qAO,Q9IGT (APRS-IS)\r>caf\xe9 \xff\x01\r");
        // The header's CR is the only one here; no second CR follows for the empty field. The Dire
        // Wolf packets differ, where an empty field gives two.
        QTest::addRow("empty information field")
            << QByteArray("Q0XYZ>ID,qAR,Q9IGT:")
            << QByteArray("fm Q0XYZ to ID via qAR,Q9IGT (APRS-IS)\r");
        // The first > splits source from destination, and later ones after the colon are plain
        // data. The row "> after the colon only" is the counterpart: there the header has none, so
        // the line is refused.
        QTest::addRow("> in the information field")
            << QByteArray("A>B:x>y") << QByteArray("fm A to B (APRS-IS)\rx>y\r");
        QTest::addRow("no colon") << QByteArray("N0CALL>APRS,qAR,X") << QByteArray();
        QTest::addRow("no >") << QByteArray("N0CALL:hello") << QByteArray();
        QTest::addRow("> after the colon only") << QByteArray("N0CALL:a>b") << QByteArray();
        QTest::addRow("empty source") << QByteArray(">APRS:x") << QByteArray();
        QTest::addRow("empty destination") << QByteArray("A>,qAR,B:x") << QByteArray();
        // The path splits at every comma, so two in a row leave a hop of no characters, which
        // refuses the whole line instead of being dropped.
        QTest::addRow("empty hop") << QByteArray("A>B,,qAR:x") << QByteArray();
        QTest::addRow("space in the header") << QByteArray("A B>C:x") << QByteArray();
        QTest::addRow("8-bit byte in the header") << QByteArray("A\xe9>C:x") << QByteArray();
        QTest::addRow("empty") << QByteArray() << QByteArray();
    }
    void tnc2() {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, monitor);
        const std::optional<Tnc2Line> parsed = parseTnc2(line);
        // Checks both directions, a refused good line and an accepted bad one. It must come before
        // the text comparison, which may only dereferences a parsed value when there is one.
        QCOMPARE(parsed.has_value(), !monitor.isEmpty());
        if (parsed)
            QCOMPARE(monitorText(*parsed), monitor);
    }

    // The expected lines include CR LF, since loginLine() supplies the line end itself. Passcode
    // -1 is the customary one for a receive-only login. Without a filter the word "filter" goes
    // too, leaving no trailing space.
    void login_data() {
        QTest::addColumn<QByteArray>("call");
        QTest::addColumn<QByteArray>("filter");
        QTest::addColumn<QByteArray>("line");
        QTest::addRow("with a filter")
            << QByteArray("Q9TEST") << QByteArray("r/49.1/-72.0/50 b/Q0*")
            << QByteArray("user Q9TEST pass -1 vers packet-host 1.2 "
                          "filter r/49.1/-72.0/50 b/Q0*\r\n");
        QTest::addRow("without") << QByteArray("Q9TEST-5") << QByteArray()
                                 << QByteArray("user Q9TEST-5 pass -1 vers packet-host 1.2\r\n");
    }
    void login() {
        QFETCH(QByteArray, call);
        QFETCH(QByteArray, filter);
        QFETCH(QByteArray, line);
        QCOMPARE(loginLine(call, "1.2", filter), line);
    }

    // The limit of nine characters counts the hyphen and the SSID: Q9TEST-12 is 6 + 1 + 2 = 9 and
    // passes, Q9TESTS-12 is 10 and fails. Lower case is accepted.
    void loginCalls_data() {
        QTest::addColumn<QByteArray>("call");
        QTest::addColumn<bool>("ok");
        QTest::addRow("call") << QByteArray("Q9TEST") << true;
        QTest::addRow("with SSID") << QByteArray("q9test-15") << true;
        QTest::addRow("nine") << QByteArray("Q9TEST-12") << true;
        QTest::addRow("ten") << QByteArray("Q9TESTS-12") << false;
        QTest::addRow("empty") << QByteArray() << false;
        QTest::addRow("space") << QByteArray("Q9 TEST") << false;
        QTest::addRow("line end") << QByteArray("Q9\r\n") << false;
    }
    void loginCalls() {
        QFETCH(QByteArray, call);
        QFETCH(bool, ok);
        QCOMPARE(isLoginCall(call), ok);
    }

    // An empty filter is valid because it means none is sent. A CR LF inside one must be refused,
    // as it would end the login line early and make the rest a second line to the server.
    void filters() {
        QVERIFY(isFilter("r/49.1/-72.0/50 b/Q0* p/Q"));
        QVERIFY(isFilter(""));
        QVERIFY(!isFilter("b/Q0*\r\nuser X pass 1"));
    }

    // Greeting, login, logresp; data lines become updates, # lines and a
    // line that is no TNC2 text do not.
    void aSession() {
        AprsIsServer server;
        // Must come before port() is read: QTcpServer reports port 0 until it listens.
        QVERIFY(server.listen());
        AprsIsSource source({QStringLiteral("127.0.0.1"), server.port()}, "Q9TEST", "b/Q0*");
        // The spies are attached before start(), so no early signal can be missed.
        QSignalSpy updates(&source, &MonitorSource::update);
        QSignalSpy statuses(&source, &MonitorSource::status);
        source.start();
        // send() reaches logged-in clients only, so anything sent before this point could be lost
        // and the counts below would be wrong.
        QTRY_VERIFY_WITH_TIMEOUT(source.isLoggedIn(), kWaitMs);
        QCOMPARE(server.logins(),
                 QList<QByteArray>{"user Q9TEST pass -1 vers packet-host " SKIMBREL_VERSION
                                   " filter b/Q0*"});
        QCOMPARE(countContaining(statuses, "APRS-IS: logresp Q9TEST unverified, server TESTSRV"),
                 1);
        server.send("Q0XYZ-9>APRS,WIDE1-1*,qAR,Q9IGT:!4903.50N/07201.75W-");
        server.send("# a comment");
        server.send("not tnc2");
        // This good line also serves as a marker. TCP keeps the order, so once its update arrives
        // the comment and the malformed line before it have been handled, and the counters can be
        // checked without another wait.
        server.send("Q0XYZ>APRS,qAS,Q9IGT:>on the air");
        QTRY_COMPARE_WITH_TIMEOUT(updates.size(), 2, kWaitMs);
        QCOMPARE(updates.at(0).at(0).toByteArray(),
                 QByteArray("fm Q0XYZ-9 to APRS via WIDE1-1*,qAR,Q9IGT (APRS-IS)\r"
                            "!4903.50N/07201.75W-\r"));
        QCOMPARE(updates.at(1).at(0).toByteArray(),
                 QByteArray("fm Q0XYZ to APRS via qAS,Q9IGT (APRS-IS)\r>on the air\r"));
        // Only "not tnc2" counts as skipped; the # line is ordinary server talk and leaves the
        // counter alone.
        QCOMPARE(source.linesSkipped(), 1u);
        QCOMPARE(server.connections(), 1);
    }

    // Lines of up to 512 bytes are monitored; a longer one, however long,
    // is skipped to its end with one status line, and the next line is whole.
    void aLineTooLong() {
        AprsIsServer server;
        QVERIFY(server.listen());
        AprsIsSource source({QStringLiteral("127.0.0.1"), server.port()}, "Q9TEST", {});
        QSignalSpy updates(&source, &MonitorSource::update);
        QSignalSpy statuses(&source, &MonitorSource::status);
        source.start();
        QTRY_VERIFY_WITH_TIMEOUT(source.isLoggedIn(), kWaitMs);
        const QByteArray head = "Q0XYZ>APRS,qAS,Q9IGT:>";
        // The head is 22 bytes, so 490 fill bytes make exactly 512, the longest length still
        // accepted, with the line end not counted.
        const QByteArray longest = head + QByteArray(512 - head.size(), 'a');
        server.send(longest);
        // 20 << 20 is 20 MiB, far more than the limit, so the source has to go on discarding
        // across many reads and still count one skipped line.
        server.send(head + QByteArray(20 << 20, 'b'));
        server.send(head + "after");
        QTRY_COMPARE_WITH_TIMEOUT(updates.size(), 2, kWaitMs);
        // mid(21) starts at the > that opens the information field, so this compares all 491 bytes
        // of it and shows that nothing was cut off at the limit.
        QVERIFY(updates.at(0).at(0).toByteArray().endsWith(longest.mid(head.size() - 1) + '\r'));
        QCOMPARE(updates.at(1).at(0).toByteArray(),
                 QByteArray("fm Q0XYZ to APRS via qAS,Q9IGT (APRS-IS)\r>after\r"));
        QCOMPARE(countContaining(statuses, "APRS-IS: skipped a line longer than 512 bytes; 1 "
                                           "skipped so far"),
                 1);
        QCOMPARE(source.linesSkipped(), 1u);
        QCOMPARE(server.connections(), 1);
    }

    // The server drops each connection after the login: each time one
    // status line, and the pause stays at its first value, since the login
    // itself went through.
    void aServerThatDrops() {
        AprsIsServer server(AprsIsServer::Behaviour::DropsAfterLogin);
        QVERIFY(server.listen());
        AprsIsSource source({QStringLiteral("127.0.0.1"), server.port()}, "Q9TEST", {});
        // First pause and ceiling, in milliseconds. The wide gap makes growth visible: a pause
        // that doubled would be reported as 0.1 s and fail the comparison below.
        source.link().setBackoff(50, 800);
        QSignalSpy statuses(&source, &MonitorSource::status);
        source.start();
        QTRY_VERIFY_WITH_TIMEOUT(server.connections() >= 4, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(countContaining(statuses, "APRS-IS: lost the server at") >= 3,
                                 kWaitMs);
        // Read once into a variable and compared at once. No events are processed in between, so
        // both counts describe the same set of losses even though the source keeps reconnecting.
        const int lost = countContaining(statuses, "APRS-IS: lost the server at");
        QCOMPARE(countContaining(statuses, "); reconnecting in 0.05 s"), lost);
        // A lower bound, since the newest connection may not have sent its login yet.
        QVERIFY(server.logins().size() >= 3);
    }

    // A server that closes at once: the pause doubles, up to its ceiling.
    void backOffDoubles() {
        AprsIsServer server(AprsIsServer::Behaviour::DropsAtOnce);
        QVERIFY(server.listen());
        AprsIsSource source({QStringLiteral("127.0.0.1"), server.port()}, "Q9TEST", {});
        source.link().setBackoff(20, 160);
        QSignalSpy statuses(&source, &MonitorSource::status);
        source.start();
        QTRY_VERIFY_WITH_TIMEOUT(countContaining(statuses, "APRS-IS: lost the server at") >= 6,
                                 kWaitMs);
        QStringList pauses;
        const QRegularExpression pause(QStringLiteral("reconnecting in ([0-9.]+ s)"));
        for (const QString& line : statusLines(statuses))
            if (const auto m = pause.match(line); m.hasMatch())
                pauses.append(m.captured(1));
        // Starting at 20 ms, the pause doubles to 40, 80 and 160 and then stays there. Only the
        // first six are compared, because more losses may have been recorded by the time the wait
        // ended.
        QCOMPARE(pauses.mid(0, 6),
                 (QStringList{"0.02 s", "0.04 s", "0.08 s", "0.16 s", "0.16 s", "0.16 s"}));
    }

    // Keepalives alone keep the connection: no update, no loss, however long.
    void aServerThatSendsOnlyKeepalives() {
        AprsIsServer server(AprsIsServer::Behaviour::KeepalivesOnly);
        server.setKeepaliveInterval(50);
        QVERIFY(server.listen());
        AprsIsSource source({QStringLiteral("127.0.0.1"), server.port()}, "Q9TEST", {});
        // Twenty times the server's 50 ms interval, so a delayed timer on a busy machine does not
        // look like silence.
        source.setKeepaliveTimeout(1000);
        QSignalSpy updates(&source, &MonitorSource::update);
        QSignalSpy statuses(&source, &MonitorSource::status);
        source.start();
        QTRY_VERIFY_WITH_TIMEOUT(source.link().isConnected(), kWaitMs);
        // A sleep, as the test is about time: three timeouts' worth of it.
        QTest::qWait(3000);
        QVERIFY(source.link().isConnected());
        // Catches a drop followed by a quick reconnect, which isConnected() alone would not show.
        QCOMPARE(server.connections(), 1);
        QCOMPARE(updates.size(), 0);
        QCOMPARE(countContaining(statuses, "lost"), 0);
        QVERIFY(!source.isLoggedIn());
    }

    // Silence counts as a lost connection after the keepalive timeout, and
    // the source tries again.
    void aServerThatNeverGreets() {
        AprsIsServer server(AprsIsServer::Behaviour::NeverGreets);
        QVERIFY(server.listen());
        AprsIsSource source({QStringLiteral("127.0.0.1"), server.port()}, "Q9TEST", {});
        source.setKeepaliveTimeout(200);
        // First pause and ceiling are equal, so every loss reports the same 0.05 s and one fixed
        // text matches them all.
        source.link().setBackoff(50, 50);
        QSignalSpy statuses(&source, &MonitorSource::status);
        source.start();
        QTRY_VERIFY_WITH_TIMEOUT(server.connections() >= 2, kWaitMs);
        // Each connection after the first follows exactly one loss, and the newest is still open:
        // two connections mean one loss.
        QCOMPARE(countContaining(statuses, "APRS-IS: lost the server at 127.0.0.1:" +
                                               QString::number(server.port()) +
                                               " (no line for 0.2 s); reconnecting in 0.05 s"),
                 server.connections() - 1);
        // The source holds its login back until the server has greeted, so a silent server
        // receives none.
        QVERIFY(server.logins().isEmpty());
    }

    // Checks the test server's own calculation, on which its verdict about each login rests. Lower
    // case and an SSID must not change the result.
    void passcodes() {
        // The algorithm's well-known value for the callsign every example uses.
        QCOMPARE(kisstest::aprsIsPasscode("N0CALL"), 13023);
        QCOMPARE(kisstest::aprsIsPasscode("n0call-7"), 13023);
    }
};

// Provides a QCoreApplication, whose event loop the sockets and timers need, without requiring a
// display.
QTEST_GUILESS_MAIN(TstAprsIs)
#include "tst_aprsis.moc"
