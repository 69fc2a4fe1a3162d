// packet-host with several sources at once, on a private bus: two KISS TNCs
// of the test's own and an APRS-IS server, each told apart by its port
// character on labMonDDE; one TNC going away and coming back; the port
// character of a multi-port TNC; a recording of two sources replayed.
#include "tests/host/aprsisserver.h"
#include "tests/host/faketnc.h"
#include "tests/host/kisspackethost.h"
#include "tests/host/kisstestframes.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using kisstest::AprsIsServer;
using kisstest::FakeTnc;
using kisstest::freePort;
using kisstest::kiss;
using kisstest::PacketHost;
using kisstest::ui;
using kisstest::waitFor;

namespace {

// Ceiling in milliseconds for the waitFor calls in these tests, and the argument given to the
// FakeTnc objects that take one.
constexpr int kWaitMs = 20000;

QString local(quint16 port) {
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// For example, source Q1AAA with info "a0" gives "fm Q1AAA to APRS ctl UI^ pid F0\ra0\r". The port
// character is not part of it: withPort strips it from what came, and the other tests put it in
// front themselves.
QByteArray monitored(const char* source, const QByteArray& info) {
    return "fm " + QByteArray(source) + " to APRS ctl UI^ pid F0\r" + info + '\r';
}

// What came with the port character, without it, in order.
QList<QByteArray> withPort(const QList<QByteArray>& received, char port) {
    QList<QByteArray> texts;
    for (const QByteArray& r : received) {
        // Only the order within one port survives here; how the ports were interleaved is lost, as
        // sources that run side by side have no fixed order between them.
        if (r.startsWith(port))
            texts.append(r.mid(1));
    }
    return texts;
}

// The host's status item, as a client linked to it has it.
struct StatusLink {
    // The handler is connected before the link is made, so a line that arrives during initiate or
    // advise is kept too. It captures this, so the object must stay where it was built. If
    // initiate fails, advise is not tried and ok is false.
    StatusLink() {
        QObject::connect(&client, &platform::dde::DdeClient::data,
                         [this](const QString&, const QByteArray& line) { lines << line; });
        ok = client.initiate("Packet", "TolvDDE") && client.advise("statusDDE");
    }
    // Looks at the newest line only, so a state that has since been replaced does not count.
    // Before the first line it is false.
    bool saw(const QByteArray& start, const QByteArray& part) const {
        return !lines.isEmpty() && lines.last().startsWith(start) && lines.last().contains(part);
    }
    platform::dde::DdeClient client;
    QList<QByteArray> lines;
    bool ok = false;
};

// What packet-host --status prints of the host that runs.
QByteArray hostStatus() {
    // A second process asks the running host. If it cannot start or prints nothing, the result is
    // empty and the caller's contains checks fail.
    QProcess p;
    p.start(QStringLiteral(PACKET_HOST), {"--status"});
    p.waitForFinished(10000);
    return p.readAllStandardOutput();
}

// info('a', 3) is "a3". The one-byte array makes the + a joining of text rather than arithmetic on
// a char, and the number makes a lost, repeated or swapped frame visible.
QByteArray info(char source, int n) {
    return QByteArray(1, source) + QByteArray::number(n);
}

} // namespace

class TstHostSources : public QObject {
    Q_OBJECT
private slots:
    // Lists a, b and c hold what each source should have given so far. They grow with each send
    // and are compared whole after each phase: all three up, the second TNC gone, the second TNC
    // back.
    void everySourceWithItsPortCharacter() {
        FakeTnc first, second;
        const quint16 firstPort = freePort(), secondPort = freePort();
        QVERIFY(first.listen(firstPort) && second.listen(secondPort));
        AprsIsServer aprsIs;
        QVERIFY(aprsIs.listen());
        PacketHost host;
        QString error;
        // The order of the options numbers the sources: the first --kiss is 1, the second 2, the
        // APRS-IS server 3. The port characters and the "source N" texts below depend on it.
        QVERIFY2(
            host.start({"--kiss", local(firstPort), "--kiss", local(secondPort), "--aprs-is",
                        local(aprsIs.port()), "--login", "Q9TEST", "--filter", "r/49.1/-72.0/50"},
                       &error, QStringLiteral("labMonDDE")),
            qPrintable(error + host.log()));
        // Nothing is sent until the host is connected to both TNCs, so that no frame goes out
        // before there is a reader.
        QVERIFY(first.waitForClient() && second.waitForClient());
        QVERIFY(waitFor([&] { return aprsIs.loggedIn(false) == 1; }, kWaitMs));
        // value(0) is an empty array when there was no login, so the comparison fails instead of
        // reading past the list.
        QCOMPARE(aprsIs.logins().value(0).endsWith(" filter r/49.1/-72.0/50"), true);

        QList<QByteArray> a, b, c;
        auto sendAll = [&](int n, bool toSecond) {
            first.send(kiss(ui("Q1AAA", info('a', n))));
            a << monitored("Q1AAA", info('a', n));
            if (toSecond) {
                // The frame is from KISS port 3, yet it is expected under '2': with several
                // sources the character tells the source, not the port of its TNC.
                second.send(kiss(ui("Q2BBB", info('b', n)), 3));
                b << monitored("Q2BBB", info('b', n));
            }
            aprsIs.send("Q3CCC>APRS,qAS,Q9IGT:" + info('c', n));
            c << "fm Q3CCC to APRS via qAS,Q9IGT (APRS-IS)\r" + info('c', n) + '\r';
        };
        for (int n = 0; n < 5; ++n)
            sendAll(n, true);
        // Captures by reference, so the same check serves again after sendAll has extended the
        // lists. Equality also rejects repeats and wrong order.
        const auto allCame = [&] {
            return withPort(host.received(), '1') == a && withPort(host.received(), '2') == b &&
                   withPort(host.received(), '3') == c;
        };
        QVERIFY2(waitFor(allCame, kWaitMs), host.log());
        // allCame sees only '1', '2' and '3'; the total of 15 also catches a text that came with
        // some other character.
        QCOMPARE(host.received().size(), a.size() + b.size() + c.size());
        // The status item and --status tell each source.
        StatusLink status;
        QVERIFY(status.ok);
        const QByteArray secondName = "KISS " + local(secondPort).toLatin1();
        QVERIFY2(waitFor(
                     [&] {
                         return status.saw("up 3 of 3 sources up; source 1, up KISS ",
                                           "source 2, up " + secondName);
                     },
                     kWaitMs),
                 status.lines.join('\n'));
        const QByteArray report = hostStatus();
        QVERIFY2(report.contains("source: KISS " + local(firstPort).toLatin1()) &&
                     report.contains("source: " + secondName) && report.contains("source: APRS-IS"),
                 report);

        // The second TNC goes: the others keep coming, the lines name it.
        second.goAway();
        const QByteArray gone = "source 2, --kiss " + local(secondPort).toLatin1() +
                                ": KISS: lost the TNC at " + local(secondPort).toLatin1();
        QVERIFY2(waitFor([&] { return host.log().contains(gone); }, kWaitMs), host.log());
        QVERIFY2(
            waitFor(
                [&] { return status.saw("up 2 of 3 sources up;", "source 2, lost " + secondName); },
                kWaitMs),
            status.lines.join('\n'));
        // Sends n = 5 to 7 without the second TNC: a and c grow to 8 entries while b stays at 5,
        // so allCame also checks that nothing more comes under '2'.
        for (int n = 5; n < 8; ++n)
            sendAll(n, false);
        QVERIFY2(waitFor(allCame, kWaitMs), host.log());
        QVERIFY(!host.log().contains("source 1, --kiss " + local(firstPort).toLatin1() +
                                     ": KISS: lost"));

        // It comes back on its port, and its frames with it.
        FakeTnc again(kWaitMs);
        // Takes the port that the second TNC had, as the host still has that address from its
        // command line and must find the TNC there by itself.
        QVERIFY(again.listen(secondPort));
        QVERIFY2(again.waitForClient(), host.log());
        // 99 lies outside the 0 to 7 used before, so this frame cannot be taken for an earlier
        // one.
        again.send(kiss(ui("Q2BBB", info('b', 99)), 3));
        b << monitored("Q2BBB", info('b', 99));
        QVERIFY2(waitFor(allCame, kWaitMs), host.log());
        // Every line contains the empty part, so only the start of the line is checked.
        QVERIFY2(waitFor([&] { return status.saw("up 3 of 3 sources up;", ""); }, kWaitMs),
                 status.lines.join('\n'));
        QVERIFY(host.running());
    }

    // A replay that ends leaves the TNC beside it running, and so the host.
    void aReplayEndingLeavesTheOthers() {
        QTemporaryDir dir;
        QFile log(dir.filePath("short.log"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("one\r\ntwo\r\n");
        // Closing writes out the buffered bytes before the host, another process, opens the file.
        log.close();
        FakeTnc tnc(kWaitMs);
        const quint16 port = freePort();
        QVERIFY(tnc.listen(port));
        PacketHost host;
        QString error;
        QVERIFY2(host.start({"--replay", log.fileName(), "--rate", "0", "--kiss", local(port),
                             "--wait-client"},
                            &error, QStringLiteral("labMonDDE")),
                 qPrintable(error + host.log()));
        QVERIFY(tnc.waitForClient());
        const QByteArray ended = "source 1, --replay " + log.fileName().toLatin1() +
                                 ": the source has ended; the others go on";
        // The frame is sent only after the replay has ended, which fixes the order of the exact
        // list below.
        QVERIFY2(waitFor([&] { return host.log().contains(ended); }, kWaitMs), host.log());
        tnc.send(kiss(ui("Q0AAA", "after")));
        const QList<QByteArray> expected{"1one\r", "1two\r", '2' + monitored("Q0AAA", "after")};
        // Waiting for at least three lets a surplus text reach the comparison, which then shows
        // it, rather than run into the timeout.
        QVERIFY2(waitFor([&] { return host.received().size() >= 3; }, kWaitMs), host.log());
        QCOMPARE(host.received(), expected);
        QVERIFY(host.running());
    }

    // One source: a KISS frame from TNC port N has N+1; --kiss-port keeps one port.
    void portsOfOneTnc_data() {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::addRow("every port")
            << QStringList()
            << QList<QByteArray>{'1' + monitored("Q0AAA", "p0"), '2' + monitored("Q0AAA", "p1"),
                                 '3' + monitored("Q0AAA", "p2"), '2' + monitored("Q0AAA", "end")};
        // The option counts from 0 as KISS does, while the character stays N+1: port 1 is still
        // '2'.
        QTest::addRow("--kiss-port 1")
            << QStringList{"--kiss-port", "1"}
            << QList<QByteArray>{'2' + monitored("Q0AAA", "p1"), '2' + monitored("Q0AAA", "end")};
    }
    void portsOfOneTnc() {
        QFETCH(QStringList, extra);
        QFETCH(QList<QByteArray>, expected);
        FakeTnc tnc(kWaitMs);
        const quint16 port = freePort();
        QVERIFY(tnc.listen(port));
        PacketHost host;
        QString error;
        QVERIFY2(host.start(QStringList{"--kiss", local(port)} + extra, &error,
                            QStringLiteral("labMonDDE")),
                 qPrintable(error + host.log()));
        QVERIFY(tnc.waitForClient());
        for (int p = 0; p < 3; ++p)
            tnc.send(kiss(ui("Q0AAA", "p" + QByteArray::number(p)), p));
        // Port 1 passes in both rows, so this frame marks the end: once it has come, a p0 or p2
        // that should have been dropped would already be in the list.
        tnc.send(kiss(ui("Q0AAA", "end"), 1));
        QVERIFY2(waitFor([&] { return host.received().size() >= expected.size(); }, kWaitMs),
                 host.log());
        QCOMPARE(host.received(), expected);
    }

    // What two sources gave, recorded, comes back from the recording exactly.
    void recordingOfTwoSourcesReplays() {
        QTemporaryDir dir;
        QList<QByteArray> lines;
        for (const char* name : {"a.log", "b.log"}) {
            QFile log(dir.filePath(name));
            QVERIFY(log.open(QIODevice::WriteOnly));
            for (int i = 0; i < 200; ++i) {
                // Every seventh line from 0 on ends in a byte above ASCII and a control byte, as
                // in "a #7 \xe9\x01", to show that the recording keeps such bytes. The first
                // letter tells the two files apart.
                const QByteArray line =
                    name[0] + QByteArray(" #") + QByteArray::number(i) + (i % 7 ? "" : " \xe9\x01");
                log.write(line + "\r\n");
                lines << line + '\r';
            }
        }
        const QString record = dir.filePath("two.rec");
        QList<QByteArray> first;
        {
            PacketHost host;
            QString error;
            QVERIFY2(host.start({"--replay", dir.filePath("a.log"), "--rate", "0", "--replay",
                                 dir.filePath("b.log"), "--rate", "0", "--record", record,
                                 "--wait-client"},
                                &error),
                     qPrintable(error + host.log()));
            QVERIFY2(waitFor([&] { return host.received().size() == lines.size(); }, kWaitMs),
                     host.log());
            // With replays as its only sources the host ends by itself. Waiting for that means the
            // recording is finished before it is read.
            QVERIFY2(waitFor([&] { return !host.running(); }, kWaitMs), host.log());
            first = host.received();
        }
        // The two replays may interleave in any way, so the contents are compared sorted. first
        // itself stays unsorted, as its order is what the recording must give back.
        QList<QByteArray> sorted = first;
        std::sort(sorted.begin(), sorted.end());
        std::sort(lines.begin(), lines.end());
        QCOMPARE(sorted, lines);

        PacketHost replay;
        QString error;
        QVERIFY2(replay.start({"--replay", record, "--rate", "0", "--wait-client"}, &error),
                 qPrintable(error + replay.log()));
        QVERIFY2(waitFor([&] { return replay.received().size() >= first.size(); }, kWaitMs),
                 replay.log());
        QCOMPARE(replay.received(), first);
    }
};

QTEST_GUILESS_MAIN(TstHostSources)
#include "tst_hostsources.moc"
