// packet-host as a program on a private session bus.
#include "packethost/recorder.h"
#include "packethost/recordform.h"
#include "platform/dde/ddeclient.h"
#include "platform/dde/deliverywindow.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using platform::dde::DdeClient;

namespace {

// Drives the packet-host program from outside: its options, its input sources, its recordings and
// its behaviour towards DDE clients over the session bus. Host starts the program and waits for
// its bus name; Link then connects a client and collects the updates it gets. Since the bus name
// has one owner at a time, a test that needs two hosts in turn must let the first Host go out of
// scope before it makes the second. The last large tests check memory use under a stalled client
// and recordings cut short by a signal.
QString hostPath() {
    return qEnvironmentVariable("SKIMBREL_BUILD_DIR") + "/host/packet-host";
}

bool nameOwned() {
    return QDBusConnection::sessionBus()
        .interface()
        ->isServiceRegistered(QStringLiteral("org.skimbrel.dde.Packet"))
        .value();
}

// The name is this process's: not one that an earlier host still holds.
bool nameOwnedBy(qint64 pid) {
    const QDBusReply<uint> owner = QDBusConnection::sessionBus().interface()->servicePid(
        QStringLiteral("org.skimbrel.dde.Packet"));
    return owner.isValid() && qint64(owner.value()) == pid;
}

// packet-host running, with its name taken.
struct Host {
    explicit Host(const QStringList& args) {
        process.start(hostPath(), args);
        process.waitForStarted(10000);
        const qint64 pid = process.processId();
        (void)QTest::qWaitFor(
            [&] { return nameOwnedBy(pid) || process.state() != QProcess::Running; }, 10000);
    }
    ~Host() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
        (void)QTest::qWaitFor([] { return !nameOwned(); }, 10000);
    }
    QProcess process;
};

// The most memory the process has held (kB), from /proc.
qint64 peakRssKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // VmHWM is the high-water mark of resident memory, so one reading late in a test also covers
    // earlier peaks. The line looks like "VmHWM:   1234 kB"; trimming and splitting leave 1234.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The bus daemon owns the name org.freedesktop.DBus itself, so asking for that name's process
// gives the daemon's own pid, or -1 if the call fails.
qint64 busDaemonPid() {
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(
        QStringLiteral("org.freedesktop.DBus"));
    return pid.isValid() ? qint64(pid.value()) : -1;
}

struct Link {
    explicit Link(const QString& item) {
        // Connected before advise(), so that an update arriving straight after it is not lost.
        QObject::connect(&client, &DdeClient::data,
                         [this](const QString&, const QByteArray& t) { texts.append(t); });
        ok = client.initiate("Packet", "TolvDDE") && client.advise(item);
    }
    DdeClient client;
    QList<QByteArray> texts;
    bool ok = false;
};

// packet-host --status against whatever runs now.
struct StatusAnswer {
    int code = -1;
    QByteArray out;
    QByteArray err;
};
StatusAnswer askStatus() {
    QProcess p;
    p.start(hostPath(), {"--status"});
    p.waitForFinished(10000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// A port that nothing listens on now: the kernel's choice, given back.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

class TstPacketHost : public QObject {
    Q_OBJECT
private slots:
    void help() {
        QProcess p;
        p.start(hostPath(), {"--help"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        const QByteArray out = p.readAllStandardOutput();
        for (const char* word : {"--replay", "--stdin", "--rate", "--count", "txtDDE", "labMonDDE",
                                 "org.skimbrel.dde.Packet", "--agw", "--agw-port", "--aprs-is",
                                 "--login", "--filter", "--record", "--follow", "--timestamps"})
            QVERIFY2(out.contains(word), word);
    }

    void badOptionsExitWithAReason() {
        QProcess p;
        p.start(hostPath(), {"--rate", "fast"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardError().contains("--rate"));
    }

    // A bad line of packet-host.conf stops the host as a bad option does,
    // with one line naming the file and the line; the command line's own
    // fault is told without the file.
    void configFileFaults_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("conf");
        QTest::addColumn<QString>("where"); // "FILE": the file's path
        QTest::addRow("unknown option")
            << QStringList() << QByteArray("# Dire Wolf\n\nkis = x\n") << "FILE:3: unknown option";
        QTest::addRow("bad value, with --service")
            << QStringList{"--service"} << QByteArray("kiss = localhost\n")
            << "FILE:1: --kiss takes HOST:PORT";
        // Both the command line and the file are at fault here; the command line's fault is the
        // one told.
        QTest::addRow("an unknown command-line option first")
            << QStringList{"--kisss"} << QByteArray("kis = x\n") << "packet-host: Unknown option";
        QTest::addRow("a bad command-line value over a good file")
            << QStringList{"--rate", "fast"} << QByteArray("replay = /a.log\n")
            << "packet-host: --rate takes";
    }
    void configFileFaults() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, conf);
        QFETCH(QString, where);
        QTemporaryDir config;
        QVERIFY(QDir(config.path()).mkpath("packet-host"));
        const QString path = config.filePath("packet-host/packet-host.conf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(conf);
        file.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the program at the temporary directory, so that the configuration of the user
        // running the tests plays no part.
        env.insert("XDG_CONFIG_HOME", config.path());
        p.setProcessEnvironment(env);
        p.start(hostPath(), args);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        // One newline in all of standard error means one line, with no usage text after it.
        QCOMPARE(err.count('\n'), 1);
        // The table cannot know the temporary path, so FILE is swapped for it here, in a copy
        // because replace() changes the string it is called on.
        QVERIFY2(err.contains(QString(where).replace("FILE", path)), qPrintable(err));
        QVERIFY(!nameOwned());
    }

    void refusesToStartWhileAnotherHostOwnsTheName() {
        Host first({"--stdin"});
        QVERIFY(nameOwned());
        // A plain QProcess, not a Host: the name is already owned by the first program, so Host's
        // wait would end at once and prove nothing about this one.
        QProcess second;
        second.start(hostPath(), {"--stdin"});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY(second.exitCode() != 0);
        const QByteArray err = second.readAllStandardError();
        QVERIFY2(err.contains("org.skimbrel.dde.Packet") && err.contains("another"),
                 err.constData());
        // The refused start must not have disturbed the first host.
        QCOMPARE(first.process.state(), QProcess::Running);
    }

    // The status item: the state word and a sentence, on each change of the
    // state only; an advised client starts with the current line, and
    // Request gives it too.
    void statusItemFollowsTheTnc() {
        QTcpServer tnc;
        const quint16 port = closedPort();
        const QString where = QStringLiteral("KISS 127.0.0.1:%1: ").arg(port);
        Host host({"--kiss", QStringLiteral("127.0.0.1:%1").arg(port)});
        QVERIFY(nameOwned());
        Link status("statusDDE");
        QVERIFY(status.ok);
        // The first line may be "connecting" or already the refusal.
        QTRY_VERIFY_WITH_TIMEOUT(!status.texts.isEmpty() && status.texts.last().startsWith("lost "),
                                 10000);
        const QByteArray lost = status.texts.last();
        QVERIFY2(lost.startsWith("lost " + where.toLatin1() +
                                 "no TNC (Connection refused); "
                                 "trying again in 2 s"),
                 lost.constData());
        for (const QByteArray& line : status.texts)
            QVERIFY2(line.startsWith("connecting " + where.toLatin1()) || line == lost,
                     line.constData());

        // Request answers with the same line, on a conversation of its own.
        auto conversationCall = [&](const char* method, const QVariantList& args) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                status.client.serverName(), "/org/skimbrel/dde/TolvDDE",
                "org.skimbrel.dde.Conversation", method);
            call.setArguments(args);
            return QDBusConnection::sessionBus().call(call);
        };
        QCOMPARE(conversationCall("Initiate", {}).type(), QDBusMessage::ReplyMessage);
        const QDBusMessage requested =
            conversationCall("Request", {QStringLiteral("statusDDE"), QStringLiteral("CF_TEXT")});
        QCOMPARE(requested.arguments().value(0).toByteArray(), lost);
        conversationCall("Terminate", {});

        // The TNC comes: up; it goes: lost again. Nothing in between.
        QVERIFY(tnc.listen(QHostAddress::LocalHost, port));
        QTRY_VERIFY_WITH_TIMEOUT(tnc.hasPendingConnections() || tnc.waitForNewConnection(100),
                                 30000);
        QTcpSocket* peer = tnc.nextPendingConnection();
        QTRY_COMPARE_WITH_TIMEOUT(status.texts.last(), "up " + where.toLatin1() + "connected",
                                  10000);
        const qsizetype before = status.texts.size();
        peer->write(QByteArray("\xc0\x00\xc0", 3)); // an empty frame: no state change
        peer->flush();
        delete peer;
        tnc.close();
        QTRY_VERIFY_WITH_TIMEOUT(
            status.texts.last().startsWith("lost " + where.toLatin1() + "lost the TNC ("), 10000);
        // The frame came before the close: a change it made would come first.
        QVERIFY2(status.texts.at(before).startsWith("lost "), status.texts.at(before).constData());

        // A new loop starts with the line as it is now.
        Link late("statusDDE");
        QVERIFY(late.ok);
        QTRY_COMPARE(late.texts, QList<QByteArray>{status.texts.last()});
    }

    // A replay that ends says so before the host goes.
    void statusItemTellsTheEnd() {
        QTemporaryDir dir;
        QFile log(dir.filePath("monitor.log"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("Fm Q0XYZ To APRS\r\n");
        log.close();
        Host host({"--replay", log.fileName(), "--rate", "0", "--wait-client"});
        Link status("statusDDE");
        QVERIFY(status.ok);
        QVERIFY(host.process.waitForFinished(30000));
        QCOMPARE(host.process.exitCode(), 0);
        const QByteArray end =
            "ended replay of " + QFile::encodeName(log.fileName()) + ": the log has ended";
        QTRY_COMPARE(status.texts.value(status.texts.size() - 1), end);
        // Held back until this client came, then up.
        QCOMPARE(status.texts.first(),
                 "connecting replay of " + QFile::encodeName(log.fileName()) + ": not started yet");
        QVERIFY(status.texts.contains("up replay of " + QFile::encodeName(log.fileName()) +
                                      ": replaying"));
    }

    // --replace takes the name from a host started as the bus or systemd
    // starts it, which ends with 0; without it the second host names the
    // two ways to take over.
    void replaceTakesTheNameAndTheOldHostEndsCleanly_data() {
        QTest::addColumn<QStringList>("first");
        QTest::addRow("started as a service") << QStringList{"--service", "--demo"};
        QTest::addRow("started by hand") << QStringList{"--stdin"};
    }
    void replaceTakesTheNameAndTheOldHostEndsCleanly() {
        QFETCH(QStringList, first);
        Host old(first);
        QVERIFY(nameOwned());
        QProcess refused;
        refused.start(hostPath(), {"--demo"});
        QVERIFY(refused.waitForFinished(10000));
        QCOMPARE(refused.exitCode(), 1);
        const QByteArray why = refused.readAllStandardError();
        QVERIFY2(why.contains("--replace") &&
                     why.contains("systemctl --user restart packet-host") &&
                     why.contains("packet-host.conf"),
                 why.constData());
        QCOMPARE(old.process.state(), QProcess::Running);

        Link before("txtDDE");
        QVERIFY(before.ok);
        const QString oldServer = before.client.serverName();
        Host taker({"--replace", "--demo", "--rate", "50"});
        // It may have ended already, while the taker came up.
        QVERIFY(old.process.state() == QProcess::NotRunning || old.process.waitForFinished(10000));
        QCOMPARE(old.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(old.process.exitCode(), 0);
        QVERIFY(old.process.readAllStandardError().contains("another host has taken"));
        QCOMPARE(taker.process.state(), QProcess::Running);
        Link after("txtDDE");
        QVERIFY(after.ok);
        QVERIFY(after.client.serverName() != oldServer);
        QTRY_VERIFY(!after.texts.isEmpty());
    }

    // --status: 4 with no host, 3 while the source is not up, 0 while it is;
    // the report names the source, its state and the clients.
    void statusAsksTheRunningHost() {
        const StatusAnswer none = askStatus();
        QCOMPARE(none.code, 4);
        QVERIFY2(none.err.contains("no host runs"), none.err.constData());
        QVERIFY(!nameOwned()); // nothing was started for the question
        {
            const quint16 port = closedPort();
            Host deaf({"--kiss", QStringLiteral("127.0.0.1:%1").arg(port)});
            Link status("statusDDE");
            QVERIFY(status.ok);
            QTRY_VERIFY_WITH_TIMEOUT(
                !status.texts.isEmpty() && status.texts.last().startsWith("lost "), 10000);
            const StatusAnswer lost = askStatus();
            QCOMPARE(lost.code, 3);
            QVERIFY2(
                lost.out.contains(QStringLiteral("source: KISS 127.0.0.1:%1\n").arg(port).toUtf8()),
                lost.out.constData());
            QVERIFY2(
                QRegularExpression("state: lost since \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "
                                   "UTC: no TNC \\(Connection refused\\)")
                    .match(QString::fromUtf8(lost.out))
                    .hasMatch(),
                lost.out.constData());
            QVERIFY2(lost.out.contains("frames passed: 0\n"), lost.out.constData());
            QVERIFY2(
                lost.out.contains("clients linked: 1\n") &&
                    lost.out.contains(status.client.clientName().toUtf8() + " tst_packethost") &&
                    lost.out.contains("statusDDE\n"),
                lost.out.constData());
        }
        QVERIFY(!nameOwned());
        Host demo({"--demo", "--rate", "100"});
        Link text("txtDDE");
        QVERIFY(text.ok);
        QTRY_VERIFY(text.texts.size() >= 3);
        const StatusAnswer up = askStatus();
        QCOMPARE(up.code, 0);
        QVERIFY2(up.out.contains("source: demo traffic\nstate: up since "), up.out.constData());
        QVERIFY2(QRegularExpression("frames passed: ([3-9]|\\d\\d+)\n")
                     .match(QString::fromUtf8(up.out))
                     .hasMatch(),
                 up.out.constData());
    }

    // Each line one update with a CR end; labMonDDE carries it after the port character.
    void stdinLinesOnBothItems() {
        Host host({"--stdin"});
        // Both links are set up before anything is written to standard input, so neither misses
        // the first line.
        Link text("txtDDE"), port("labMonDDE");
        QVERIFY(text.ok && port.ok);
        // The CR LF and the bare LF both end up as one CR, and the empty line between them still
        // makes an update, a CR alone.
        host.process.write("Fm Q0XYZ-9 To APRS\r\n\nFm Q1ABC To ID\n");
        host.process.write(QByteArray("8-bit \xe9\xff\n"));
        // End of input is what lets the host finish by itself, with exit code 0 as checked below.
        host.process.closeWriteChannel();
        const QList<QByteArray> expected = {"Fm Q0XYZ-9 To APRS\r", "\r", "Fm Q1ABC To ID\r",
                                            "8-bit \xe9\xff\r"};
        QTRY_COMPARE(text.texts, expected);
        QList<QByteArray> prefixed;
        // The port character is '1', so "\r" on txtDDE is "1\r" on labMonDDE.
        for (const QByteArray& t : expected)
            prefixed.append('1' + t);
        QTRY_COMPARE(port.texts, prefixed);
        QTRY_COMPARE(host.process.state(), QProcess::NotRunning);
        QCOMPARE(host.process.exitCode(), 0);
    }

    void replayWholeLogThenExit() {
        QTemporaryDir dir;
        QFile log(dir.filePath("monitor.log"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        QList<QByteArray> expected;
        for (int i = 0; i < 2000; ++i) {
            log.write("Fm Q0XYZ #" + QByteArray::number(i) + "\r\n");
            expected.append("Fm Q0XYZ #" + QByteArray::number(i) + '\r');
        }
        log.close();
        // --wait-client holds the replay back until a client is there; without it, lines sent
        // before Link connects would be missing from the comparison.
        Host host({"--replay", log.fileName(), "--rate", "0", "--wait-client"});
        Link link("txtDDE");
        QVERIFY(link.ok);
        QVERIFY(host.process.waitForFinished(30000));
        QCOMPARE(host.process.exitCode(), 0);
        // waitForFinished() runs no event loop, so updates may still be queued here after the host
        // has gone; QTRY_COMPARE processes events until they are in.
        QTRY_COMPARE(link.texts.size(), expected.size());
        QCOMPARE(link.texts, expected);
    }

    void countStopsTheHost() {
        Host host({"--demo", "--rate", "0", "--count", "25", "--wait-client"});
        Link link("txtDDE");
        QVERIFY(link.ok);
        QVERIFY(host.process.waitForFinished(30000));
        QCOMPARE(host.process.exitCode(), 0);
        QTRY_COMPARE(link.texts.size(), 25);
        // Everything it sent comes before the client sees it leave the bus.
        QTRY_VERIFY(!link.client.isLinked());
        QCOMPARE(link.texts.size(), 25);
    }

    // What the demo sends, recorded, comes back from the recording byte for
    // byte and in order: multi-line frames, CRs and all.
    void recordedDemoReplaysTheSame() {
        QTemporaryDir dir;
        const QString rec = dir.filePath("demo.rec");
        QList<QByteArray> sent;
        {
            // The inner block ends this host and frees the bus name before the replaying host
            // starts; the destructor's wait sees to that.
            Host host({"--demo", "--seed", "5", "--rate", "0", "--count", "300", "--wait-client",
                       "--record", rec});
            Link link("txtDDE");
            QVERIFY(link.ok);
            QVERIFY(host.process.waitForFinished(30000));
            QCOMPARE(host.process.exitCode(), 0);
            QTRY_COMPARE(link.texts.size(), 300);
            sent = link.texts;
        }
        // Guards the test itself: more than 10 of the 300 updates must hold at least three CRs, or
        // the comparison below would say little about multi-line frames.
        QVERIFY(std::count_if(sent.begin(), sent.end(),
                              [](const QByteArray& t) { return t.count('\r') > 2; }) > 10);
        Host host({"--replay", rec, "--rate", "0", "--wait-client"});
        Link link("txtDDE");
        QVERIFY(link.ok);
        QVERIFY(host.process.waitForFinished(30000));
        QCOMPARE(host.process.exitCode(), 0);
        QTRY_COMPARE(link.texts.size(), sent.size());
        QCOMPARE(link.texts, sent);
    }

    // A recording that cannot be written is said once; serving goes on.
    void failedRecordingDoesNotStopTheHost() {
        // /dev/full can be opened, but writes to it fail as on a full disk, so the fault shows
        // only once data is written.
        Host host({"--stdin", "--record", "/dev/full"});
        Link link("txtDDE");
        QVERIFY(link.ok);
        host.process.write("one\ntwo\nthree\n");
        host.process.closeWriteChannel();
        QTRY_COMPARE(link.texts, (QList<QByteArray>{"one\r", "two\r", "three\r"}));
        QTRY_COMPARE(host.process.state(), QProcess::NotRunning);
        QCOMPARE(host.process.exitCode(), 0);
        const QByteArray err = host.process.readAllStandardError();
        // Three updates went out, yet the failure is told once, not once per update.
        QCOMPARE(err.count("cannot write the recording /dev/full"), 1);
    }

    // The time a frame came ends its header line, and only its header line.
    void timeStampsReachTheLinkClient() {
        Host host({"--demo", "--seed", "3", "--rate", "0", "--count", "20", "--wait-client",
                   "--timestamps"});
        Link link("txtDDE");
        QVERIFY(link.ok);
        QVERIFY(host.process.waitForFinished(30000));
        QTRY_COMPARE(link.texts.size(), 20);
        // The pattern is anchored at both ends, so the time must be the last thing on the header
        // line.
        const QRegularExpression header(
            QStringLiteral("^fm \\S+ to \\S+ .* \\[(\\d\\d):(\\d\\d):(\\d\\d)\\]$"));
        const QTime now = QDateTime::currentDateTimeUtc().time();
        for (const QByteArray& text : link.texts) {
            const QList<QByteArray> lines = text.split('\r');
            const auto m = header.match(QString::fromLatin1(lines.first()));
            QVERIFY2(m.hasMatch(), text.constData());
            const QTime stamp(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            // The second test allows for midnight: a stamp of 23:59:50 read at 00:00:05 is 86385 s
            // away by the clock face, above 86340, which is a day less a minute.
            QVERIFY2(std::abs(stamp.secsTo(now)) < 60 || std::abs(stamp.secsTo(now)) > 86340,
                     text.constData());
            const QRegularExpression anyStamp(QStringLiteral("\\[\\d\\d:\\d\\d:\\d\\d\\]"));
            // Counted over the whole update, so a stamp on a later line would make it two.
            QCOMPARE(QString::fromLatin1(text).count(anyStamp), 1);
        }
    }

    // One client stops reading its socket while another reads a flood: the
    // reader gets every update, in order; the stalled one is cut off at the
    // bound with one status line, and comes back, with one more, once it
    // reads again, its numbers showing the gap. Neither packet-host nor the
    // bus daemon holds much more than the bound for it.
    void aStalledClientHoldsUpNoOther() {
        constexpr int kDistinct = 64;
        constexpr qsizetype kSize = 256 * 1024;
        const qint64 bound = qint64(platform::dde::DeliveryWindow::kMaxInFlight);
        const int flood = int(5 * bound / kSize); // five times the bound, to each client
        // Under AddressSanitizer, freed memory waits in a quarantine of
        // 256 MiB that would count as packet-host's own: not here.
        const QByteArray asan = qgetenv("ASAN_OPTIONS");
        const auto restore = qScopeGuard([&] { qputenv("ASAN_OPTIONS", asan); });
        if (!asan.isEmpty())
            qputenv("ASAN_OPTIONS", asan + ":quarantine_size_mb=0");
        QTemporaryDir dir;
        const QString rec = dir.filePath("flood.rec");
        {
            packethost::Recorder recorder;
            QString error;
            QVERIFY2(recorder.open(rec, &error), qPrintable(error));
            for (int i = 0; i < kDistinct; ++i)
                recorder.append(QByteArray::number(i).rightJustified(4, '0') + ' ' +
                                QByteArray(kSize - 6, char('a' + i % 26)) + '\r');
        }
        Host host({"--replay", rec, "--rate", "0", "--loop", "--wait-client"});
        QVERIFY(nameOwned());
        DdeClient fast;
        qint64 received = 0, wrong = 0;
        QStringList fastStatus;
        QObject::connect(&fast, &DdeClient::data, [&](const QString&, const QByteArray& t) {
            const QByteArray head = QByteArray::number(received % kDistinct).rightJustified(4, '0');
            wrong += t.size() != kSize || !t.startsWith(head + ' ') || !t.endsWith('\r');
            ++received;
        });
        QObject::connect(&fast, &DdeClient::status, [&](const QString& l) { fastStatus << l; });
        QVERIFY(fast.initiate("Packet", "TolvDDE") && fast.advise("txtDDE"));

        QProcess stalled;
        stalled.start(
            QStringLiteral("/usr/bin/python3"),
            {qEnvironmentVariable("SKIMBREL_SOURCE_DIR") + "/tests/host/stalledclient.py"});
        QVERIFY(stalled.waitForStarted(10000));
        // The window's thread keeps taking updates all along: no blocking waits.
        QTRY_VERIFY_WITH_TIMEOUT(stalled.canReadLine() || stalled.state() != QProcess::Running,
                                 20000);
        QVERIFY2(stalled.readLine().startsWith("advised"),
                 stalled.readAllStandardError().constData());

        QTRY_VERIFY_WITH_TIMEOUT(received >= flood, 240000);
        const qint64 hostPeak = peakRssKb(host.process.processId());
        const qint64 busPeak = peakRssKb(busDaemonPid());
        QByteArray err = host.process.readAllStandardError();
        QCOMPARE(err.count("has fallen 64 MiB behind"), 1);
        QCOMPARE(err.count("has caught up"), 0);
        // --status names the one that has fallen behind, and only that one;
        // asked without a blocking wait, so the fast client keeps taking.
        QProcess status;
        status.start(hostPath(), {"--status"});
        QTRY_COMPARE_WITH_TIMEOUT(status.state(), QProcess::NotRunning, 20000);
        const QByteArray report = status.readAllStandardOutput();
        QCOMPARE(status.exitCode(), 0);
        QVERIFY2(report.contains("clients linked: 2\n") &&
                     report.count("; fallen behind, missing updates") == 1 &&
                     report.contains(QByteArray::number(stalled.processId()) +
                                     "): txtDDE; fallen behind"),
                 report.constData());

        stalled.write("go\n");
        QTRY_VERIFY_WITH_TIMEOUT(
            (err += host.process.readAllStandardError()).contains("has caught up"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(stalled.state(), QProcess::NotRunning, 30000);
        const QByteArray out = stalled.readAllStandardOutput().trimmed();
        QVERIFY2(out.startsWith("ranges 1-"), out.constData());
        const QList<QByteArray> ranges = out.mid(7).split(' ');
        QVERIFY2(ranges.size() >= 2, out.constData());
        QVERIFY2(ranges.at(0).split('-').at(1).toLongLong() * kSize <= bound + kSize,
                 out.constData());
        const qint64 received0 = received;
        QTRY_VERIFY_WITH_TIMEOUT(received > received0 + 16, 30000);
        host.process.terminate();
        QVERIFY(host.process.waitForFinished(10000));
        err += host.process.readAllStandardError();
        QCOMPARE(err.count("has fallen 64 MiB behind"), 1);
        QCOMPARE(err.count("has caught up"), 1);
        QCOMPARE(wrong, 0);
        QCOMPARE(fastStatus, QStringList());
        qInfo("%lld updates of %lld KiB; peak RSS: packet-host %lld MiB, bus daemon %lld MiB; "
              "the stalled client got %s",
              received, qlonglong(kSize / 1024), hostPeak / 1024, busPeak / 1024, out.constData());
        QVERIFY2(hostPeak > 0 && hostPeak * 1024 < bound + bound / 2,
                 qPrintable(QString::number(hostPeak)));
        // The daemon holds a window for each client at most.
        QVERIFY2(busPeak > 0 && busPeak * 1024 < 2 * bound + bound / 2,
                 qPrintable(QString::number(busPeak)));
    }

    // One client a little slower than the host, over a file or a pipe of
    // large updates, more than the bound in all: the host waits for it, so
    // it gets every update in order, and at the end the host waits for it
    // to take the last ones. packet-host holds little more than the bound.
    void aSlowReaderGetsEveryUpdate_data() {
        QTest::addColumn<bool>("stdinSource");
        QTest::addRow("replay") << false;
        QTest::addRow("stdin") << true;
    }
    void aSlowReaderGetsEveryUpdate() {
        QFETCH(bool, stdinSource);
        constexpr int kUpdates = 200;
        constexpr qsizetype kSize = 1024 * 1024;
        const qint64 bound = qint64(platform::dde::DeliveryWindow::kMaxInFlight);
        const QByteArray asan = qgetenv("ASAN_OPTIONS");
        const auto restore = qScopeGuard([&] { qputenv("ASAN_OPTIONS", asan); });
        if (!asan.isEmpty())
            qputenv("ASAN_OPTIONS", asan + ":quarantine_size_mb=0");
        QTemporaryDir dir;
        QFile log(dir.filePath("big.log"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        QStringList heads;
        for (int i = 0; i < kUpdates; ++i) {
            const QByteArray head = QByteArray::number(i).rightJustified(4, '0');
            heads << QString::fromLatin1(head);
            log.write(head + ' ' + QByteArray(kSize - 7, char('a' + i % 26)) + "\r\n");
        }
        log.close();
        QStringList args{"--wait-client"};
        args << (stdinSource ? QStringList{"--stdin"}
                             : QStringList{"--replay", log.fileName(), "--rate", "0"});
        QProcess hostProcess;
        if (stdinSource)
            hostProcess.setStandardInputFile(log.fileName());
        hostProcess.start(hostPath(), args);
        QVERIFY(hostProcess.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(nameOwned() || hostProcess.state() != QProcess::Running, 10000);
        QVERIFY(nameOwned());

        QProcess client;
        client.start(QStringLiteral("/usr/bin/python3"),
                     {qEnvironmentVariable("SKIMBREL_SOURCE_DIR") + "/tests/host/slowclient.py",
                      "0.01", QString::number(kUpdates)});
        QVERIFY(client.waitForStarted(10000));
        // Sampled while it runs: the most it has held.
        qint64 hostPeak = 0;
        const qint64 hostPid = hostProcess.processId();
        QTRY_VERIFY_WITH_TIMEOUT((hostPeak = std::max(hostPeak, peakRssKb(hostPid)),
                                  hostProcess.state() == QProcess::NotRunning),
                                 240000);
        QCOMPARE(hostProcess.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QProcess::NotRunning, 30000);
        const QList<QByteArray> out = client.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(out.size(), 3);
        QCOMPARE(out.at(1), "ranges 1-" + QByteArray::number(kUpdates));
        QCOMPARE(QString::fromLatin1(out.at(2)), "heads " + heads.join(' '));
        const QByteArray err = hostProcess.readAllStandardError();
        QVERIFY2(!err.contains("behind") && !err.contains("never got") &&
                     !err.contains("had not taken"),
                 err.constData());
        qInfo("peak RSS of packet-host: %lld MiB", hostPeak / 1024);
        QVERIFY2(hostPeak > 0 && hostPeak * 1024 < bound + bound / 2,
                 qPrintable(QString::number(hostPeak)));
    }

    // A client that stops reading, with less than the bound on its way, is
    // not cut off: at the end the host waits a bounded while for it to take
    // the last updates, then says how many it has not been seen to take,
    // and ends. They were handed over, and come once it reads.
    void theEndWaitsABoundedWhileForASlowClient() {
        QTemporaryDir dir;
        QFile log(dir.filePath("short.log"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        for (int i = 0; i < 10; ++i)
            log.write(QByteArray(100000, char('a' + i)) + "\r\n");
        log.close();
        Host host({"--replay", log.fileName(), "--rate", "0", "--wait-client"});
        QVERIFY(nameOwned());
        QProcess stalled;
        stalled.start(
            QStringLiteral("/usr/bin/python3"),
            {qEnvironmentVariable("SKIMBREL_SOURCE_DIR") + "/tests/host/stalledclient.py", "1"});
        QVERIFY(stalled.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(stalled.canReadLine() || stalled.state() != QProcess::Running,
                                 20000);
        QVERIFY2(stalled.readLine().startsWith("advised"),
                 stalled.readAllStandardError().constData());
        QTRY_COMPARE_WITH_TIMEOUT(host.process.state(), QProcess::NotRunning, 60000);
        QCOMPARE(host.process.exitCode(), 0);
        const QByteArray err = host.process.readAllStandardError();
        QVERIFY2(err.contains("had not taken its last 10 update(s) when the host ended"),
                 err.constData());
        QVERIFY2(!err.contains("never got") && !err.contains("behind"), err.constData());
        stalled.write("go\n");
        QTRY_COMPARE_WITH_TIMEOUT(stalled.state(), QProcess::NotRunning, 30000);
        QCOMPARE(stalled.readAllStandardOutput().trimmed(), QByteArray("ranges 1-10"));
    }

    // A client cut off (it stops reading) while another keeps up: when the
    // source ends, or when it unlinks, the host tells how many updates it
    // never got, and which; the fast one gets them all. The stalled one
    // links first: alone, it holds the replay up until the other links.
    void aLossIsToldAtTheEnd_data() {
        QTest::addColumn<bool>("unlink");
        QTest::addRow("the source ends") << false;
        QTest::addRow("the client unlinks") << true;
    }
    void aLossIsToldAtTheEnd() {
        QFETCH(bool, unlink);
        constexpr qsizetype kSize = 256 * 1024;
        const qint64 bound = qint64(platform::dde::DeliveryWindow::kMaxInFlight);
        const int updates = int(3 * bound / kSize);
        QTemporaryDir dir;
        QFile log(dir.filePath("flood.log"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        for (int i = 0; i < updates; ++i)
            log.write(QByteArray::number(i).rightJustified(4, '0') + ' ' +
                      QByteArray(kSize - 7, char('a' + i % 26)) + "\r\n");
        log.close();
        QStringList args{"--replay", log.fileName(), "--rate", "0", "--wait-client"};
        if (unlink)
            args << "--loop";
        Host host(args);
        QVERIFY(nameOwned());
        QProcess stalled;
        stalled.start(
            QStringLiteral("/usr/bin/python3"),
            {qEnvironmentVariable("SKIMBREL_SOURCE_DIR") + "/tests/host/stalledclient.py", "1"});
        QVERIFY(stalled.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(stalled.canReadLine() || stalled.state() != QProcess::Running,
                                 20000);
        QVERIFY2(stalled.readLine().startsWith("advised"),
                 stalled.readAllStandardError().constData());
        DdeClient fast;
        QList<int> heads;
        QObject::connect(&fast, &DdeClient::data, [&](const QString&, const QByteArray& t) {
            heads.append(t.left(4).toInt());
        });
        QVERIFY(fast.initiate("Packet", "TolvDDE") && fast.advise("txtDDE"));
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += host.process.readAllStandardError()).contains("behind"),
                                 120000);
        const QRegularExpression told(QStringLiteral(
            "client (\\S+) never got (\\d+) update\\(s\\) of txtDDE: serials (\\d+)-(\\d+)\n"));
        if (unlink) {
            stalled.kill();
            QTRY_VERIFY_WITH_TIMEOUT(
                (err += host.process.readAllStandardError()).contains("never got"), 30000);
            const auto m = told.match(QString::fromLatin1(err));
            QVERIFY2(m.hasMatch(), err.constData());
            QCOMPARE(m.captured(2).toLongLong(),
                     m.captured(4).toLongLong() - m.captured(3).toLongLong() + 1);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(host.process.state(), QProcess::NotRunning, 60000);
        QCOMPARE(host.process.exitCode(), 0);
        err += host.process.readAllStandardError();
        // The fast one, from where it linked, to the end, in order.
        QTRY_VERIFY_WITH_TIMEOUT(!heads.isEmpty() && heads.last() == updates - 1, 30000);
        for (qsizetype i = 1; i < heads.size(); ++i)
            QCOMPARE(heads[i], heads[i - 1] + 1);
        // What the stalled client got, once it reads again.
        stalled.write("go\n");
        QTRY_COMPARE_WITH_TIMEOUT(stalled.state(), QProcess::NotRunning, 30000);
        const QByteArray out = stalled.readAllStandardOutput().trimmed();
        QVERIFY2(out.startsWith("ranges 1-") && out.indexOf(' ', 7) < 0, out.constData());
        const qint64 got = out.mid(9).toLongLong();
        const auto m = told.match(QString::fromLatin1(err));
        QVERIFY2(m.hasMatch(), err.constData());
        QCOMPARE(err.count("never got"), 1);
        QCOMPARE(m.captured(3).toLongLong(), got + 1);
        QCOMPARE(m.captured(4).toLongLong(), qint64(updates));
        QCOMPARE(m.captured(2).toLongLong(), updates - got);
        QCOMPARE(err.count("has caught up"), 0);
    }

    // A stop signal while large updates are recorded: the host finishes
    // the record it is writing, closes the recording and exits 0. Every
    // record in the file is whole.
    void aStopSignalLeavesTheRecordingWhole_data() {
        QTest::addColumn<int>("signal");
        QTest::addRow("TERM") << SIGTERM;
        QTest::addRow("INT") << SIGINT;
        QTest::addRow("HUP") << SIGHUP;
    }
    void aStopSignalLeavesTheRecordingWhole() {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QString source = dir.filePath("source.rec");
        const QString out = dir.filePath("out.rec");
        QList<QByteArray> updates;
        {
            packethost::Recorder recorder;
            QString error;
            QVERIFY2(recorder.open(source, &error), qPrintable(error));
            for (int i = 0; i < 8; ++i) {
                QByteArray text = "fm Q0XYZ to APRS #" + QByteArray::number(i) + '\r';
                while (text.size() < (1 << 20))
                    text += "line of monitor text \\ with CR LF\r\n";
                updates.append(text);
                recorder.append(text);
            }
        }
        Host host({"--replay", source, "--rate", "0", "--loop", "--record", out});
        Link link("txtDDE");
        QVERIFY(link.ok);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(out).size() > (40 << 20), 60000);
        QCOMPARE(::kill(pid_t(host.process.processId()), signal), 0);
        QVERIFY(host.process.waitForFinished(20000));
        QCOMPARE(host.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.process.exitCode(), 0);
        QVERIFY(host.process.readAllStandardError().contains("stopping on SIG" +
                                                             QByteArray(QTest::currentDataTag())));

        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.endsWith('\n'));
        const QList<QByteArray> lines = bytes.chopped(1).split('\n');
        QCOMPARE(lines.first(), QByteArray(packethost::kRecordSignature));
        QVERIFY(lines.size() > 20);
        for (qsizetype i = 1; i < lines.size(); ++i)
            QVERIFY2(packethost::decodeRecord(lines[i]) == updates[(i - 1) % updates.size()],
                     qPrintable(QStringLiteral("record %1 of %2").arg(i).arg(lines.size() - 1)));
    }

    // The default: demo traffic at a human pace, a frame every few seconds.
    void demoTrafficByDefault() {
        Host host({});
        Link link("txtDDE");
        QVERIFY(link.ok);
        QTRY_VERIFY_WITH_TIMEOUT(link.texts.size() >= 2, 15000);
        QVERIFY(link.texts.first().startsWith("fm "));
        // The upper limit shows that the default traffic is paced: without a pace, far more than
        // 20 frames would have come in this time.
        QVERIFY(link.texts.size() < 20);
    }
};

QTEST_GUILESS_MAIN(TstPacketHost)
#include "tst_packethost.moc"
