// packet-host's pieces: cutting lines, the demo traffic, the command line.
#include "common/linesplitter.h"
#include "common/monitortext.h"
#include "packethost/demotraffic.h"
#include "packethost/hostoptions.h"
#include "packethost/pacer.h"
#include "packethost/timestamp.h"
#include "tests/host/kisstestframes.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace packethost;

namespace {

// The frame's bytes on the air, as a KISS TNC hands them over.
QByteArray encode(const Ax25Frame& frame) {
    // AX.25 puts the destination before the source, with any digipeaters after both, so the list
    // is built in that order.
    QList<Ax25Address> addresses = {frame.destination, frame.source};
    addresses += frame.digipeaters;
    QByteArray bytes;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const Ax25Address& a = addresses[i];
        // The last argument is true only for the final address, because AX.25 marks the end of the
        // address field inside that address. With no digipeaters it falls on the source, with one
        // on the digipeater.
        bytes += kisstest::addr(a.call.constData(), a.ssid, a.flag, i + 1 == addresses.size());
    }
    bytes += char(frame.control);
    // Only frames that have a PID get the byte. Written for a UA, say, it would be taken for the
    // start of the information. No checksum follows, as KISS frames carry none.
    if (frame.pid)
        bytes += char(*frame.pid);
    return bytes + frame.info;
}

} // namespace

// QTest runs the private slots as tests and pairs each name_data() with name(), which runs once
// for each row and fetches its columns by name. A column's type must therefore be the same in
// addColumn(), in the row and in QFETCH().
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
        // The CR ends "a" at the end of the first piece, so the LF that opens the second belongs
        // to it and must not give an empty line. The splitter has to remember this between calls.
        QTest::addRow("CR LF split between pieces") << L{"a\r", "\nb\r", "\n"} << L{"a", "b"};
        // Read as LF, CR LF, CR: three line ends with nothing before them, hence three empty lines
        // rather than four.
        QTest::addRow("empty lines kept") << L{"\n\r\n\r"} << L{"", "", ""};
        QTest::addRow("last line without end") << L{"a\nb"} << L{"a", "b"};
        QTest::addRow("line over pieces") << L{"Fm Q0", "XYZ", "-9\n"} << L{"Fm Q0XYZ-9"};
        // The lengths are given because a QByteArray made from a plain literal would stop at the
        // leading zero byte.
        QTest::addRow("bytes kept")
            << L{QByteArray("\0\xe9\xff\n", 4)} << L{QByteArray("\0\xe9\xff", 3)};
        // With nothing fed, finish() must give no line at all, not one empty line.
        QTest::addRow("nothing") << L{} << L{};
    }
    void lines() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QList<QByteArray>, lines);
        // One splitter takes all the pieces of a row, and finish() comes last to bring out an
        // unended line. The results are joined, so a row fixes the lines and their order but not
        // which call returns them.
        LineSplitter s;
        QList<QByteArray> got;
        for (const QByteArray& p : pieces)
            got += s.feed(p);
        got += s.finish();
        QCOMPARE(got, lines);
    }

    // Believable monitor text among a small, recurring, fictional cast, in
    // the form the KISS bridge gives the same frames off the air.
    void demoTraffic() {
        // The fixed seed gives the same 500 frames on each run, so the totals checked at the end
        // do not vary by chance.
        DemoTraffic traffic(42);
        // The groups are sender, destination, digipeater list, frame kind, sequence digits,
        // poll/final mark and PID. "fm Q5BBS to Q0XYZ-9 ctl UA-" gives the kind "UA", no digits
        // and the mark "-", with the list and PID not captured.
        const QRegularExpression header(QStringLiteral(
            "^fm (\\S+) to (\\S+)(?: via (\\S+))? ctl ([A-Z]+)(\\d*)([-+^v])( pid F0)?$"));
        // Q begins no real station's call, as those letter groups are kept for Q codes. The other
        // choices are the N0CALL placeholder and destinations that are not stations.
        const QRegularExpression fictional(QStringLiteral(
            "^(Q\\d[A-Z]{2,3}(-\\d{1,2})?|N0CALL(-\\d{1,2})?|APRS|AP[A-Z0-9]{4}|ID|MAIL)$"));
        // The star means the digipeater has already repeated the frame, so Q4DIG-1 may appear only
        // as used and the WIDE entries only as still unused.
        const QRegularExpression digipeater(QStringLiteral("^(Q4DIG-1\\*|WIDE[12]-[12])$"));
        QSet<QString> callsigns;
        QSet<QString> kinds;
        // I frames sent so far on each link, by "FROM>TO".
        QHash<QString, int> sent;
        int aprsPositions = 0, messages = 0, sessions = 0, multiLine = 0;
        for (int i = 0; i < 500; ++i) {
            const DemoTraffic::Frame frame = traffic.next();
            QVERIFY(frame.text.endsWith('\r'));
            // CR has to be the only line end, since the header and the text are cut apart at CR
            // below.
            QVERIFY(!frame.text.contains('\n'));
            QVERIFY(frame.pauseMs >= 200 && frame.pauseMs <= 4000);

            // A valid AX.25 frame whose decoding reads exactly as the text.
            const DecodeResult decoded = decodeAx25(encode(frame.frame));
            // A failed check leaves the test function, so the frame is dereferenced below only
            // when there is one.
            QVERIFY2(decoded.frame, describe(decoded.error));
            // The generator hands out the frame and its text separately; this ties them together
            // through the decoder.
            QCOMPARE(monitorText(*decoded.frame), frame.text);

            // A CR is sure to be found, since the text was checked to end with one.
            const qsizetype cr = frame.text.indexOf('\r');
            const auto m = header.match(QString::fromLatin1(frame.text.left(cr)));
            QVERIFY2(m.hasMatch(), frame.text.constData());
            const QString from = m.captured(1), to = m.captured(2), kind = m.captured(4);
            for (const QString& call : {from, to}) {
                QVERIFY2(fictional.match(call).hasMatch(), qPrintable(call));
                // Destinations such as APRS go into the set as well, and each SSID counts as its
                // own entry, so the limit of 20 at the end covers more than the stations heard
                // sending.
                callsigns.insert(call);
            }
            if (m.hasCaptured(3))
                for (const QString& digi : m.captured(3).split(','))
                    QVERIFY2(digipeater.match(digi).hasMatch(), qPrintable(digi));

            // The text after the header line, without its final CR; a frame
            // without text ends at the header's own CR.
            const QByteArray rest = frame.text.mid(cr + 1);
            // chopped(1) must not be called on an empty array. For "... ctl UA-\r" the first CR is
            // also the last, so nothing is left to cut.
            const QByteArray info = rest.isEmpty() ? rest : rest.chopped(1);
            const bool text = kind == "UI" || kind == "I";
            QCOMPARE(m.hasCaptured(7), text);
            QCOMPARE(!info.isEmpty(), text);
            // The final CR is already gone, so a CR found here separates two lines of text. The
            // bool adds 0 or 1, as do the other tallies below.
            multiLine += info.contains('\r');

            // Connecting and disconnecting: poll, answered with final;
            // everything else is a command without poll.
            const QString mark = m.captured(6);
            if (kind == "UA")
                QCOMPARE(mark, QStringLiteral("-"));
            else if (kind == "SABM" || kind == "DISC")
                QCOMPARE(mark, QStringLiteral("+"));
            else
                QCOMPARE(mark, QStringLiteral("^"));

            // A new connection starts both directions at zero, whatever an earlier session between
            // the same two stations had reached.
            if (kind == "SABM") {
                sent[from + '>' + to] = 0;
                sent[to + '>' + from] = 0;
            }
            if (kind == "I") {
                // N(S) counts this side's frames, N(R) the other side's.
                const QString nrNs = m.captured(5);
                // The size is checked before the digits are indexed. N(R) comes first: after one
                // frame from the other side and none from this one, the header must read "I10".
                QCOMPARE(nrNs.size(), 2);
                QCOMPARE(nrNs[1].digitValue(), sent.value(from + '>' + to, -1));
                QCOMPARE(nrNs[0].digitValue(), sent.value(to + '>' + from, -1));
                ++sent[from + '>' + to];
            }
            kinds.insert(kind);
            // APRS tells the type of a packet by its first character: '!' opens a position and ':'
            // a message.
            aprsPositions += info.startsWith('!');
            messages += info.startsWith(':');
            sessions += kind == "SABM";
        }
        // These are loose lower limits, there to show that the mix holds each sort of traffic, not
        // to fix its proportions.
        QVERIFY(aprsPositions > 20);
        QVERIFY(messages > 20);
        QVERIFY(sessions > 5);
        QVERIFY(multiLine > 5);
        QVERIFY(kinds.contains("UI") && kinds.contains("I") && kinds.contains("UA") &&
                kinds.contains("DISC"));
        QVERIFY(callsigns.contains("Q0XYZ-9"));
        QVERIFY(callsigns.size() < 20); // the same stations come back
    }

    void demoTrafficRepeatsForASeed() {
        // The two generators are advanced in turn, so they would drift apart if they drew from one
        // shared random state.
        DemoTraffic a(7), b(7);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(a.next().text, b.next().text);
    }

    // A rate of -1 stands for none given, since 0 is a real setting, and a count of 0 for no limit
    // given, which is why "--count 0" is refused. Rows that must fail hold fillers in the last
    // three columns, which options() does not compare.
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
        // With several sources, the parsed options themselves describe the first one; a later
        // source must not replace it.
        QTest::addRow("two sources: the first is the base's")
            << QStringList{"--stdin", "--replay", "x"} << true << in << -1.0 << qint64(0);
        QTest::addRow("stdin twice")
            << QStringList{"--stdin", "--replay", "x", "--stdin"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("demo twice")
            << QStringList{"--demo", "--demo"} << false << 0 << 0.0 << qint64(0);
        // Once there are two sources, a setting belongs to the one it follows, so one placed
        // before both has no owner. With a single source or none, leading settings are fine, as
        // "--seed 7" below shows.
        QTest::addRow("a setting before either of two sources")
            << QStringList{"--loop", "--replay", "x", "--stdin"} << false << 0 << 0.0 << qint64(0);
        // The loop setting falls to stdin, the nearest source before it, and is refused although a
        // replay is also present.
        QTest::addRow("a setting after the wrong one of two sources")
            << QStringList{"--replay", "x", "--stdin", "--loop"} << false << 0 << 0.0 << qint64(0);
        // Rate 4 belongs to the demo, while the loop and rate 0 belong to the replay. The expected
        // 4.0 shows that the second rate does not overwrite the first.
        QTest::addRow("each setting after its source")
            << QStringList{"--demo", "--rate", "4", "--replay", "x", "--loop", "--rate", "0"}
            << true << demo << 4.0 << qint64(0);
        QTest::addRow("rate with stdin")
            << QStringList{"--stdin", "--rate", "3"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("seed with the demo")
            << QStringList{"--seed", "7"} << true << demo << -1.0 << qint64(0);
        QTest::addRow("seed with replay")
            << QStringList{"--replay", "x.log", "--seed", "7"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("negative rate")
            << QStringList{"--rate", "-1"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("rate not a number")
            << QStringList{"--rate", "fast"} << false << 0 << 0.0 << qint64(0);
        // NaN needs a check of its own, because every ordering comparison with it is false and a
        // test for a negative rate would let it pass.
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
        QTest::addRow("follow a replay")
            << QStringList{"--replay", "x.log", "--follow"} << true << replay << -1.0 << qint64(0);
        QTest::addRow("follow without replay")
            << QStringList{"--follow"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("follow and loop")
            << QStringList{"--replay", "x", "--follow", "--loop"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("record any source")
            << QStringList{"--record", "out.rec", "--stdin"} << true << in << -1.0 << qint64(0);
        QTest::addRow("record without file")
            << QStringList{"--record"} << false << 0 << 0.0 << qint64(0);
        // The value of --timestamps is optional, so the parser must leave a following option alone
        // and not take "--stdin" as the zone.
        QTest::addRow("timestamps bare, then a source")
            << QStringList{"--timestamps", "--stdin"} << true << in << -1.0 << qint64(0);
        QTest::addRow("timestamps last")
            << QStringList{"--stdin", "--timestamps"} << true << in << -1.0 << qint64(0);
        QTest::addRow("timestamps local")
            << QStringList{"--timestamps", "local"} << true << demo << -1.0 << qint64(0);
        QTest::addRow("timestamps=utc")
            << QStringList{"--timestamps=utc"} << true << demo << -1.0 << qint64(0);
        QTest::addRow("timestamps in another zone")
            << QStringList{"--timestamps=cet"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("agw") << QStringList{"--agw", "127.0.0.1:8000", "--agw-port", "3"} << true
                             << int(HostOptions::Source::Agw) << -1.0 << qint64(0);
        QTest::addRow("agw without a port number")
            << QStringList{"--agw", "localhost"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("agw and kiss") << QStringList{"--agw", "h:1", "--kiss", "h:2"} << true
                                      << int(HostOptions::Source::Agw) << -1.0 << qint64(0);
        QTest::addRow("agw-port without agw")
            << QStringList{"--agw-port", "1"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("agw-port 0")
            << QStringList{"--agw", "h:1", "--agw-port", "0"} << false << 0 << 0.0 << qint64(0);
        // The filter is a single argument although it holds a space, unlike the login, where a
        // space is refused.
        QTest::addRow("aprs-is") << QStringList{"--aprs-is", "127.0.0.1:14580", "--login",
                                                "Q9TEST",    "--filter",        "r/49/-72/50 b/Q0*"}
                                 << true << int(HostOptions::Source::AprsIs) << -1.0 << qint64(0);
        QTest::addRow("aprs-is without login")
            << QStringList{"--aprs-is", "h:14580"} << false << 0 << 0.0 << qint64(0);
        // The APRS-IS login line is split at spaces, so a space inside the call would shift the
        // fields after it.
        QTest::addRow("login with a space")
            << QStringList{"--aprs-is", "h:1", "--login", "Q9 X"} << false << 0 << 0.0 << qint64(0);
        // The server reads its input line by line, so a line break in the filter would end the
        // login line early and make the rest a line of its own.
        QTest::addRow("filter over two lines")
            << QStringList{"--aprs-is", "h:1", "--login", "Q9X", "--filter", "b/X\r\nuser Y"}
            << false << 0 << 0.0 << qint64(0);
        QTest::addRow("login without aprs-is")
            << QStringList{"--login", "Q9X"} << false << 0 << 0.0 << qint64(0);
        QTest::addRow("timestamps then a stray word")
            << QStringList{"--timestamps", "gmt"} << false << 0 << 0.0 << qint64(0);
    }
    void options() {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(int, source);
        QFETCH(double, rate);
        QFETCH(qint64, count);
        HostOptions o;
        QString error;
        // The program's name goes in front because the parser expects a full argument list, as
        // QCoreApplication::arguments() gives it.
        QCOMPARE(parseHostOptions(QStringList{"packet-host"} + args, o, &error), ok);
        if (!ok) {
            // A refusal must come with a message for the user. The options are not looked at after
            // a failure, so nothing is promised about their content then.
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(int(o.source), source);
        QCOMPARE(o.rate, rate);
        QCOMPARE(o.count, count);
    }

    // Covers the zone that the options table leaves out: there the timestamp rows check only that
    // the words are accepted.
    void timeStampOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("stamps");
        QTest::addRow("none") << QStringList{} << int(TimeStamps::None);
        QTest::addRow("bare is UTC") << QStringList{"--timestamps"} << int(TimeStamps::Utc);
        QTest::addRow("utc") << QStringList{"--timestamps", "utc"} << int(TimeStamps::Utc);
        QTest::addRow("local") << QStringList{"--timestamps", "local"} << int(TimeStamps::Local);
        QTest::addRow("local=") << QStringList{"--timestamps=local"} << int(TimeStamps::Local);
    }
    void timeStampOptions() {
        QFETCH(QStringList, args);
        QFETCH(int, stamps);
        HostOptions o;
        QString error;
        QVERIFY2(parseHostOptions(QStringList{"packet-host"} + args, o, &error), qPrintable(error));
        QCOMPARE(int(o.timeStamps), stamps);
    }

    // The time goes at the end of the header line only; the rest of the
    // update, and text that is no frame, stay as they are.
    void timeStamps_data() {
        QTest::addColumn<QByteArray>("update");
        QTest::addColumn<QByteArray>("stamped");
        QTest::addRow("frame with text")
            << QByteArray("fm N0CALL-7 to APRS via WIDE1-1* ctl UI^ pid F0\r!4903.50N/07201.75W-\r")
            << QByteArray("fm N0CALL-7 to APRS via WIDE1-1* ctl UI^ pid F0 [07:05:09]\r"
                          "!4903.50N/07201.75W-\r");
        QTest::addRow("header alone") << QByteArray("fm Q5BBS to Q0XYZ-9 ctl UA-\r")
                                      << QByteArray("fm Q5BBS to Q0XYZ-9 ctl UA- [07:05:09]\r");
        // The text may itself look like a header, so the stamp goes before the first CR only.
        QTest::addRow("info with its own fm line")
            << QByteArray("fm A to B ctl UI pid F0\rfm C to D\r")
            << QByteArray("fm A to B ctl UI pid F0 [07:05:09]\rfm C to D\r");
        // Without a CR the whole update is the header line, and the stamp goes at its very end
        // with no CR added.
        QTest::addRow("no line end")
            << QByteArray("fm A to B") << QByteArray("fm A to B [07:05:09]");
        QTest::addRow("not a frame") << QByteArray("Hello\r") << QByteArray("Hello\r");
        // The match is case-sensitive: a line opening with "Fm" counts as plain text.
        QTest::addRow("Fm is not fm") << QByteArray("Fm A To B\r") << QByteArray("Fm A To B\r");
        QTest::addRow("empty") << QByteArray() << QByteArray();
    }
    void timeStamps() {
        QFETCH(QByteArray, update);
        QFETCH(QByteArray, stamped);
        // The 987 milliseconds must be dropped, not rounded up to :10, and the hour, minute and
        // second padded to two digits.
        QCOMPARE(stampHeader(update, QTime(7, 5, 9, 987)), stamped);
    }

    void replayOfAMissingFileIsRefused() {
        HostOptions o;
        // The options are filled in by hand, so the refusal has to come from buildSource() and not
        // from the parser. The message must name the file, so that the user can see which path
        // failed.
        o.source = HostOptions::Source::Replay;
        o.replayFile = "/nonexistent/monitor.log";
        QString error;
        QVERIFY(!buildSource(o, nullptr, &error));
        QVERIFY(error.contains("/nonexistent/monitor.log"));
    }

    void intervals() {
        // The interval is 1000 ms divided by the rate, so 2 a second gives 500. At 5000 a second
        // that is 0.2 ms, which is raised to 1 because 0 is the result for a rate of zero or
        // below.
        QCOMPARE(Pacer::intervalFor(0), 0);
        QCOMPARE(Pacer::intervalFor(2), 500);
        QCOMPARE(Pacer::intervalFor(5000), 1);
        QCOMPARE(Pacer::intervalFor(-1), 0);
    }
};

// The guiless main makes a QCoreApplication, so the tests need no display. The moc output is
// included after the class because a Q_OBJECT class defined in a source file needs its generated
// code in the same unit.
QTEST_GUILESS_MAIN(TstPacketHostCore)
#include "tst_packethost_core.moc"
