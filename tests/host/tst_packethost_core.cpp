// packet-host's pieces: cutting lines, the demo traffic, the command line.
#include "packethost/demotraffic.h"
#include "packethost/hostoptions.h"
#include "packethost/linesplitter.h"
#include "packethost/pacer.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace packethost;

class TstPacketHostCore : public QObject {
    Q_OBJECT
private slots:
    void lines_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QList<QByteArray>>("lines");
        using L = QList<QByteArray>;
        QTest::addRow("LF") << L{"a\nb\n"} << L{"a", "b"};
        QTest::addRow("CR LF") << L{"a\r\nb\r\n"} << L{"a", "b"};
        QTest::addRow("CR") << L{"a\rb\r"} << L{"a", "b"};
        QTest::addRow("CR LF split between pieces") << L{"a\r", "\nb\r", "\n"} << L{"a", "b"};
        QTest::addRow("empty lines kept") << L{"\n\r\n\r"} << L{"", "", ""};
        QTest::addRow("last line without end") << L{"a\nb"} << L{"a", "b"};
        QTest::addRow("line over pieces") << L{"Fm Q0", "XYZ", "-9\n"} << L{"Fm Q0XYZ-9"};
        QTest::addRow("bytes kept")
            << L{QByteArray("\0\xe9\xff\n", 4)} << L{QByteArray("\0\xe9\xff", 3)};
        QTest::addRow("nothing") << L{} << L{};
    }
    void lines() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QList<QByteArray>, lines);
        LineSplitter s;
        QList<QByteArray> got;
        for (const QByteArray &p : pieces)
            got += s.feed(p);
        got += s.finish();
        QCOMPARE(got, lines);
    }

    // Believable monitor text among a small, recurring, fictional cast.
    void demoTraffic() {
        DemoTraffic traffic(42);
        const QRegularExpression header(
            QStringLiteral("^Fm (\\S+) To (\\S+)( Via \\S+)? <([^>]*?)(?: Len=(\\d+))?> "
                           "\\[\\d\\d:\\d\\d:\\d\\d\\]$"));
        const QRegularExpression fictional(QStringLiteral(
            "^(Q\\d[A-Z]{2,3}(-\\d{1,2})?|N0CALL(-\\d{1,2})?|APRS|AP[A-Z0-9]{4}|ID|MAIL)$"));
        QSet<QString> callsigns;
        QSet<QByteArray> kinds;
        int aprsPositions = 0, messages = 0, sessions = 0;
        const QTime noon(12, 0, 0);
        for (int i = 0; i < 500; ++i) {
            const DemoTraffic::Frame frame = traffic.next(noon);
            QVERIFY(frame.text.endsWith('\r'));
            QVERIFY(!frame.text.contains('\n'));
            QVERIFY(frame.pauseMs >= 200 && frame.pauseMs <= 4000);
            const qsizetype cr = frame.text.indexOf('\r');
            const auto m = header.match(QString::fromLatin1(frame.text.left(cr)));
            QVERIFY2(m.hasMatch(), frame.text.constData());
            for (int g : {1, 2}) {
                QVERIFY2(fictional.match(m.captured(g)).hasMatch(), qPrintable(m.captured(g)));
                callsigns.insert(m.captured(g));
            }
            const QByteArray info = frame.text.mid(cr + 1).chopped(1);
            if (!m.captured(5).isEmpty())
                QCOMPARE(info.size(), m.captured(5).toInt());
            else
                QVERIFY(info.isEmpty());
            kinds.insert(m.captured(4).section(' ', 0, 0).toLatin1());
            aprsPositions += info.startsWith('!');
            messages += info.startsWith(':');
            sessions += m.captured(4) == "SABM";
        }
        QVERIFY(aprsPositions > 20);
        QVERIFY(messages > 20);
        QVERIFY(sessions > 5);
        QVERIFY(kinds.contains("UI") && kinds.contains("I") && kinds.contains("DISC"));
        QVERIFY(callsigns.contains("Q0XYZ-9"));
        QVERIFY(callsigns.size() < 20); // the same stations come back
    }

    void demoTrafficRepeatsForASeed() {
        DemoTraffic a(7), b(7);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(a.next(QTime(1, 2, 3)).text, b.next(QTime(1, 2, 3)).text);
    }

    void options_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("source");
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("count");
        const int demo = int(HostOptions::Source::Demo), replay = int(HostOptions::Source::Replay),
                  in = int(HostOptions::Source::Stdin);
        QTest::addRow("default is demo") << QStringList{} << true << demo << -1.0 << qint64(0);
        QTest::addRow("demo at a rate")
            << QStringList{"--demo", "--rate", "2.5"} << true << demo << 2.5 << qint64(0);
        QTest::addRow("as fast as possible")
            << QStringList{"--rate", "0", "--count", "100"} << true << demo << 0.0 << qint64(100);
        QTest::addRow("replay") << QStringList{"--replay", "x.log", "--loop"} << true << replay
                                << -1.0 << qint64(0);
        QTest::addRow("stdin") << QStringList{"--stdin", "--count", "3"} << true << in << -1.0
                               << qint64(3);
        QTest::addRow("two sources")
            << QStringList{"--stdin", "--replay", "x"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("rate with stdin")
            << QStringList{"--stdin", "--rate", "3"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("negative rate")
            << QStringList{"--rate", "-1"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("rate not a number")
            << QStringList{"--rate", "fast"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("rate nan") << QStringList{"--rate", "nan"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("count zero")
            << QStringList{"--count", "0"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("loop without replay")
            << QStringList{"--loop"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("unknown option") << QStringList{"--kisss"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("stray argument")
            << QStringList{"file.log"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("replay without file")
            << QStringList{"--replay"} << false << 0 << 0.0 << qint64(0);
    }
    void options() {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(int, source);
        QFETCH(double, rate);
        QFETCH(qint64, count);
        HostOptions o;
        QString error;
        QCOMPARE(parseHostOptions(QStringList{"packet-host"} + args, o, &error), ok);
        if (!ok) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(int(o.source), source);
        QCOMPARE(o.rate, rate);
        QCOMPARE(o.count, count);
    }

    void replayOfAMissingFileIsRefused() {
        HostOptions o;
        o.source = HostOptions::Source::Replay;
        o.replayFile = "/nonexistent/monitor.log";
        QString error;
        QVERIFY(!buildSource(o, nullptr, &error));
        QVERIFY(error.contains("/nonexistent/monitor.log"));
    }

    void intervals() {
        QCOMPARE(Pacer::intervalFor(0), 0);
        QCOMPARE(Pacer::intervalFor(2), 500);
        QCOMPARE(Pacer::intervalFor(5000), 1);
        QCOMPARE(Pacer::intervalFor(-1), 0);
    }
};

QTEST_GUILESS_MAIN(TstPacketHostCore)
#include "tst_packethost_core.moc"
