// packet-host.conf: reading its lines, and its options under the command line's.
#include "packethost/hostconfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace packethost;

namespace {
// Used just as a name: the text of the file is handed to parseHostOptions() beside it, and faults
// in that text are expected to start with this path.
const QString kConf = QStringLiteral("/home/op/.config/packet-host/packet-host.conf");
// A fixed home, passed in, makes the ~/ rows come out the same for whoever runs the tests.
const QString kHome = QStringLiteral("/home/op");
} // namespace

// The tests go from the inside out: readHostConfig() on bare text, parseHostOptions() on that text
// together with a command line, and last the path of the file and the reading of it from disk.
class TstHostConfig : public QObject {
    Q_OBJECT
private slots:
    // Each good line becomes one command-line argument, "--name" or "--name=value", in the order
    // of the file. A row with badLine above 0 expects a failure instead, and why is a part of its
    // message.
    void lines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("arguments"); // empty with an error
        QTest::addColumn<int>("badLine");           // 0: none
        QTest::addColumn<QString>("why");
        QTest::addRow("empty") << QByteArray() << QStringList() << 0 << "";
        QTest::addRow("comments and blank lines")
            << QByteArray("# Dire Wolf\n\n   # indented\n \t \n") << QStringList() << 0 << "";
        // Spaces go from both ends of name and value. Joining the two with = keeps them one
        // argument.
        QTest::addRow("flag and value, spaces around =")
            << QByteArray("loop\nreplay   =   /var/log/monitor.log  \n")
            << QStringList{"--loop", "--replay=/var/log/monitor.log"} << 0 << "";
        // Just the first = divides the line; the one in t/p=x belongs to the value.
        QTest::addRow("value keeps its inner spaces and =")
            << QByteArray("filter = r/49.1/-72.0/50 b/Q0XYZ* t/p=x")
            << QStringList{"--filter=r/49.1/-72.0/50 b/Q0XYZ* t/p=x"} << 0 << "";
        QTest::addRow("no = around the value")
            << QByteArray("kiss=localhost:8001") << QStringList{"--kiss=localhost:8001"} << 0 << "";
        // The CR is cut off with the line end, or it would become part of the value. A last line
        // without an end counts too.
        QTest::addRow("CR LF lines, no last end")
            << QByteArray("kiss = localhost:8001\r\ntimestamps\r\ncount = 5")
            << QStringList{"--kiss=localhost:8001", "--timestamps", "--count=5"} << 0 << "";
        // timestamps takes a value or none, so both this form and the bare one above are good; an
        // = with nothing after it is refused further down.
        QTest::addRow("timestamps with a zone")
            << QByteArray("timestamps = local") << QStringList{"--timestamps=local"} << 0 << "";
        QTest::addRow("~/ is home")
            << QByteArray("replay = ~/logs/a.log\nrecord = ~/rec.log")
            << QStringList{"--replay=/home/op/logs/a.log", "--record=/home/op/rec.log"} << 0 << "";

        QTest::addRow("unknown option") << QByteArray("# one\nkis = localhost:8001\n")
                                        << QStringList() << 2 << "unknown option \"kis\"";
        QTest::addRow("short option")
            << QByteArray("h") << QStringList() << 1 << "unknown option \"h\"";
        QTest::addRow("dashes") << QByteArray("--kiss = localhost:8001") << QStringList() << 1
                                << "without dashes";
        QTest::addRow("flag with a value")
            << QByteArray("replay = /a.log\nloop = yes") << QStringList() << 2 << "takes no value";
        QTest::addRow("value missing")
            << QByteArray("\n\nreplay\n") << QStringList() << 3 << "needs a value";
        QTest::addRow("value empty after =")
            << QByteArray("count =") << QStringList() << 1 << "needs a value";
        QTest::addRow("zone empty after =")
            << QByteArray("timestamps =") << QStringList() << 1 << "needs a value";
        QTest::addRow("no name") << QByteArray("= localhost:8001") << QStringList() << 1
                                 << "without an option name";
        // A repeated setting is an error, not a case of the last one winning.
        QTest::addRow("set twice")
            << QByteArray("rate = 2\nrate = 3") << QStringList() << 2 << "set twice";
        // A source's name opens a new source even with the same address, so kiss-port may come
        // once after each. Dropping repeats here would merge two ports of one TNC.
        QTest::addRow("a source again, each with its settings")
            << QByteArray("kiss = a:1\nkiss-port = 0\nkiss = a:1\nkiss-port = 1\ncount = 2")
            << QStringList{"--kiss=a:1", "--kiss-port=0", "--kiss=a:1", "--kiss-port=1",
                           "--count=2"}
            << 0 << "";
        // Both kiss-port lines belong to the one source above them, so the second is the fault.
        QTest::addRow("a source's setting twice")
            << QByteArray("kiss = a:1\nkiss-port = 0\nkiss-port = 1") << QStringList() << 3
            << "set twice";
        QTest::addRow("a host option twice, sources between")
            << QByteArray("count = 2\nkiss = a:1\nkiss = b:1\ncount = 3") << QStringList() << 4
            << "set twice";
        QTest::addRow("help is for the command line")
            << QByteArray("help") << QStringList() << 1 << "command line";
        // A file has no working directory of its own that a relative path could start from, so a
        // path must be full or begin with ~/.
        QTest::addRow("relative path")
            << QByteArray("replay = monitor.log") << QStringList() << 1 << "full path";
        QTest::addRow("~user is not home")
            << QByteArray("record = ~op/rec.log") << QStringList() << 1 << "full path";
        QTest::addRow("binary junk")
            << QByteArray("\x01\xff\xfe=\x80", 5) << QStringList() << 1 << "unknown option";
    }
    void lines() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, arguments);
        QFETCH(int, badLine);
        QFETCH(QString, why);
        QList<HostConfigEntry> entries;
        QString error;
        const bool ok = readHostConfig(text, kHome, &entries, &error);
        QCOMPARE(ok, badLine == 0);
        if (!ok) {
            // readHostConfig() knows no file name, so its message starts with the line number;
            // parseHostOptions() is expected to put the path in front, as mergedFaults() checks.
            QVERIFY2(error.startsWith(QString::number(badLine) + ": "), qPrintable(error));
            QVERIFY2(error.contains(why), qPrintable(error));
            return;
        }
        QStringList got;
        for (const HostConfigEntry& e : entries)
            got << e.argument;
        QCOMPARE(got, arguments);
    }

    // The command line over the file, and --service's own source.
    void merged_data() {
        // The expected values are those left after the merge. A rate of -1 means that none was
        // given, and serviceDefault that --service had to supply the source itself.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("conf");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("detail"); // the source's address, file or device
        QTest::addColumn<bool>("loop");
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("serviceDefault");
        // The enum goes into the table as int, which needs no registration with Qt's meta types
        // and prints as a number on failure.
        const int demo = int(HostOptions::Source::Demo), replay = int(HostOptions::Source::Replay),
                  kiss = int(HostOptions::Source::Kiss), agw = int(HostOptions::Source::Agw);
        QTest::addRow("no file, no options: the demo")
            << QStringList() << QByteArray() << demo << "" << false << -1.0 << false;
        QTest::addRow("the file names the source")
            << QStringList() << QByteArray("kiss = localhost:8001\n") << kiss << "localhost:8001"
            << false << -1.0 << false;
        // The file's rate of 2 gives way to 5, but its replay stays, because the command line
        // names no source.
        QTest::addRow("the command line's option wins")
            << QStringList{"--rate", "5"} << QByteArray("replay = /a.log\nrate = 2\n") << replay
            << "/a.log" << false << 5.0 << false;
        QTest::addRow("the command line adds to the file")
            << QStringList{"--loop"} << QByteArray("replay = /a.log\n") << replay << "/a.log"
            << true << -1.0 << false;
        // Everything tied to a source goes with the file's source, even agw-port, which would suit
        // the new one: the port must end as 0, not 2. Otherwise a file meant for one source could
        // change another.
        QTest::addRow("a source on the command line drops the file's, with its options")
            << QStringList{"--agw", "127.0.0.1:8000"}
            << QByteArray("replay = /a.log\nloop\nrate = 3\nagw-port = 2\n") << agw
            << "127.0.0.1:8000" << false << -1.0 << false;
        // A seed left behind would be an option without its source, and the command line could not
        // start the host over this file.
        QTest::addRow("a source on the command line drops the file's demo seed")
            << QStringList{"--kiss", "a:1"} << QByteArray("demo\nseed = 4\n") << kiss << "a:1"
            << false << -1.0 << false;
        QTest::addRow("--demo on the command line over the file's source")
            << QStringList{"--demo"} << QByteArray("kiss = tnc:8001\n") << demo << "" << false
            << -1.0 << false;
        // A file that holds just comments names no source, so the service default steps in where a
        // run without --service would get the demo.
        QTest::addRow("--service, nothing named: Dire Wolf's KISS port")
            << QStringList{"--service"} << QByteArray("# nothing yet\n") << kiss << "localhost:8001"
            << false << -1.0 << true;
        QTest::addRow("--service, the file names a replay")
            << QStringList{"--service"} << QByteArray("replay = /a.log\nloop\n") << replay
            << "/a.log" << true << -1.0 << false;
        // The demo counts as a source when it is asked for by name, so the service default stays
        // out.
        QTest::addRow("--service with --demo") << QStringList{"--service", "--demo"} << QByteArray()
                                               << demo << "" << false << -1.0 << false;
        // The option works from the file as from the command line, with the same default source.
        QTest::addRow("service in the file") << QStringList() << QByteArray("service\n") << kiss
                                             << "localhost:8001" << false << -1.0 << true;
    }
    void merged() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, conf);
        QFETCH(int, source);
        QFETCH(QString, detail);
        QFETCH(bool, loop);
        QFETCH(double, rate);
        QFETCH(bool, serviceDefault);
        HostOptions o;
        QString error;
        // Starts as the opposite of what is expected, so the comparison below fails if
        // parseHostOptions() leaves it unset.
        bool chosen = !serviceDefault;
        QVERIFY2(parseHostOptions(QStringList{"packet-host"} + args, kConf, conf, kHome, o, &error,
                                  &chosen),
                 qPrintable(error));
        QCOMPARE(int(o.source), source);
        // Reads the one field that fits the chosen source. The demo has none, and its null string
        // compares equal to the empty one in the table.
        const QString got = o.source == HostOptions::Source::Kiss     ? o.kissTnc
                            : o.source == HostOptions::Source::Agw    ? o.agwTnc
                            : o.source == HostOptions::Source::Replay ? o.replayFile
                                                                      : QString();
        QCOMPARE(got, detail);
        QCOMPARE(o.loop, loop);
        QCOMPARE(o.rate, rate);
        QCOMPARE(chosen, serviceDefault);
        // No row expects an AGW port; this catches the agw-port = 2 that must be dropped with the
        // file's source.
        QCOMPARE(o.agwPort, 0);
    }

    // One error, naming the file and the line that brings the fault; a fault
    // of the command line alone names no file.
    void mergedFaults_data() {
        // prefix is matched at the start of the error and why anywhere in it, so a row checks both
        // who is blamed and for what.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("conf");
        QTest::addColumn<QString>("prefix"); // where the error starts
        QTest::addColumn<QString>("why");
        const QString at = kConf + ':';
        QTest::addRow("a syntax fault") << QStringList() << QByteArray("\nloop = 1\n") << at + "2: "
                                        << "takes no value";
        QTest::addRow("a setting after the wrong one of two sources in the file")
            << QStringList() << QByteArray("kiss = a:1\n# and\nagw = b:2\nkiss-port = 1\n")
            << at + "4: "
            << "not with the --agw before it";
        QTest::addRow("a bad address")
            << QStringList() << QByteArray("kiss = nowhere\n") << at + "1: "
            << "--kiss takes HOST:PORT";
        QTest::addRow("an option without its source")
            << QStringList() << QByteArray("rate = 2\nloop\n") << at + "2: "
            << "--loop goes with --replay";
        // What is missing has no line of its own, so the line that names the source is blamed.
        QTest::addRow("a source that needs more")
            << QStringList() << QByteArray("aprs-is = rotate.aprs2.net:14580\n") << at + "1: "
            << "needs --login";
        // The source comes from the file, but the option that does not fit it was typed, so the
        // message starts with the option and no path.
        QTest::addRow("the command line's option against the file's source")
            << QStringList{"--agw-port", "2"} << QByteArray("kiss = a:1\n") << "--agw-port"
            << "goes with --agw";
        QTest::addRow("a bad command-line value, whatever the file")
            << QStringList{"--rate", "fast"} << QByteArray("replay = /a.log\n") << "--rate"
            << "updates per second";
        QTest::addRow("--service's source against the file's option")
            << QStringList{"--service"} << QByteArray("rate = 3\n") << at + "1: "
            << "--rate goes with";
        // Both sides are wrong here, and the command line is reported first: the message has no
        // path and names kisss, not the file's kis.
        QTest::addRow("a command-line fault, whatever the file")
            << QStringList{"--kisss"} << QByteArray("kis\n") << "Unknown option"
            << "kisss";
    }
    void mergedFaults() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, conf);
        QFETCH(QString, prefix);
        QFETCH(QString, why);
        HostOptions o;
        QString error;
        QVERIFY(
            !parseHostOptions(QStringList{"packet-host"} + args, kConf, conf, kHome, o, &error));
        QVERIFY2(error.startsWith(prefix), qPrintable(error));
        QVERIFY2(error.contains(why), qPrintable(error));
        // The message must be one line, even when several things are wrong.
        QVERIFY(!error.contains('\n'));
    }

    // The example that the package installs: Dire Wolf's KISS port, and
    // every commented option one that the file takes.
    void shippedExample() {
        // The runner of the tests has to set SKIMBREL_SOURCE_DIR; without it the path starts at
        // /data and the open below fails.
        QFile f(qEnvironmentVariable("SKIMBREL_SOURCE_DIR") + "/data/packet-host.conf");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        HostOptions o;
        QString error;
        QVERIFY2(parseHostOptions({"packet-host"}, kConf, text, kHome, o, &error),
                 qPrintable(error));
        QCOMPARE(o.source, HostOptions::Source::Kiss);
        QCOMPARE(o.kissTnc, QString("localhost:8001"));
        int commented = 0;
        for (const QByteArray& line : text.split('\n')) {
            // A # followed directly by text is an option switched off, while "# " starts prose.
            // The size is checked first, so that a lone # is not read past its end.
            if (!line.startsWith('#') || line.size() < 2 || line[1] == ' ')
                continue;
            // Each line is read alone with a fresh list, so options that could not stand together
            // in one file do not disturb each other.
            QList<HostConfigEntry> entries;
            QVERIFY2(readHostConfig(line.mid(1), kHome, &entries, &error), qPrintable(error));
            ++commented;
        }
        // Without this the test would pass on an example that has no commented options at all.
        QVERIFY(commented > 0);
    }

    // Several sources, each with the settings after it, the same from the
    // command line and from the file's lines in the same order.
    void severalSources_data() {
        // Each expected source is one line of text in the form that summary() below builds, so a
        // mismatch is easy to read.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("sources");
        QTest::addRow("RF through Dire Wolf's KISS port and APRS-IS with a filter")
            << QStringList{"--kiss",  "localhost:8001", "--aprs-is", "rotate.aprs2.net:14580",
                           "--login", "Q9TEST",         "--filter",  "r/49.1/-72.0/50"}
            << QStringList{"--kiss localhost:8001", "--aprs-is rotate.aprs2.net:14580 Q9TEST "
                                                    "r/49.1/-72.0/50"};
        // The same address twice stays two sources. count stands between the settings of the first
        // and belongs to neither, so it is absent from the expected text.
        QTest::addRow("two ports of one TNC, host options anywhere")
            << QStringList{"--kiss", "tnc:8001", "--kiss-port", "0",           "--count",
                           "5",      "--kiss",   "tnc:8001",    "--kiss-port", "1"}
            << QStringList{"--kiss tnc:8001 port 0", "--kiss tnc:8001 port 1"};
        // Three kinds of source in one run; each setting must land on its own source and show up
        // on no other.
        QTest::addRow("a replay, the demo and an AGW port")
            << QStringList{"--replay", "/a.log", "--loop", "--rate", "3",          "--demo",
                           "--seed",   "7",      "--agw",  "h:8000", "--agw-port", "2"}
            << QStringList{"--replay /a.log loop rate 3", "--demo seed 7", "--agw h:8000 port 2"};
    }
    void severalSources() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, sources);
        auto summary = [](const HostOptions& o) {
            QStringList all;
            for (const SourceOptions& s : o.sources()) {
                QString text = sourceText(s);
                // The two ports mark "not given" differently: KISS port 0 is a real port, so a
                // negative number stands for none, while for AGW it is 0.
                if (s.kissPort >= 0 || s.agwPort > 0)
                    text +=
                        QStringLiteral(" port %1").arg(s.kissPort >= 0 ? s.kissPort : s.agwPort);
                if (!s.login.isEmpty())
                    text += ' ' + s.login + ' ' + s.filter;
                if (s.loop)
                    text += " loop";
                // A rate of 0 can be given and has to show, so a negative value stands for none.
                if (s.rate >= 0)
                    text += QStringLiteral(" rate %1").arg(s.rate);
                if (s.seed)
                    text += QStringLiteral(" seed %1").arg(s.seed);
                all << text;
            }
            return all;
        };
        HostOptions o;
        QString error;
        QVERIFY2(parseHostOptions(QStringList{"packet-host"} + args, kConf, "", kHome, o, &error),
                 qPrintable(error));
        QCOMPARE(summary(o), sources);
        QByteArray conf;
        // Turns the arguments into lines: an option starts a new line without its dashes, and a
        // value is joined to it with =. So --loop --rate 3 becomes "loop" and "rate = 3". The text
        // begins with an empty line, which the reader skips. It relies on no value starting with
        // two dashes.
        for (const QString& a : args)
            conf += a.startsWith("--") ? '\n' + a.mid(2).toUtf8() : " = " + a.toUtf8();
        // Parses into the same o on purpose or not, the result must hold just the new sources: any
        // left from the first parse would make the comparison below fail.
        QVERIFY2(parseHostOptions({"packet-host"}, kConf, conf, kHome, o, &error),
                 qPrintable(error));
        QCOMPARE(summary(o), sources);
    }

    // The file has an unknown option that would stop a normal start. Help and version must still
    // work then, as they are what a user turns to.
    void helpAndVersionSkipTheFile() {
        HostOptions o;
        QString error;
        QVERIFY(parseHostOptions({"packet-host", "--help"}, kConf, "kis = x\n", kHome, o, &error));
        QVERIFY(o.help);
        QVERIFY(
            parseHostOptions({"packet-host", "--version"}, kConf, "kis = x\n", kHome, o, &error));
        QVERIFY(o.version);
    }

    void where() {
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", "/etc/xdg-op");
        QCOMPARE(hostConfigPath(), QString("/etc/xdg-op/packet-host/packet-host.conf"));
        // The XDG base directory rules tell programs to ignore a relative path here, so the result
        // is the same as with the variable unset.
        qputenv("XDG_CONFIG_HOME", "relative/not/used");
        QCOMPARE(hostConfigPath(), QDir::homePath() + "/.config/packet-host/packet-host.conf");
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(hostConfigPath(), QDir::homePath() + "/.config/packet-host/packet-host.conf");
        qputenv("XDG_CONFIG_HOME", saved);
    }

    void readingTheFile() {
        QTemporaryDir dir;
        // Filled beforehand, so the check below proves that a missing file clears the text and
        // does not just leave it alone.
        QByteArray text = "junk";
        QString error;
        // A missing file is no error: it reads as empty, and the host starts on its defaults.
        QVERIFY(readHostConfigFile(dir.filePath("none.conf"), &text, &error));
        QVERIFY(text.isEmpty());
        QVERIFY(!readHostConfigFile(dir.path(), &text, &error));
        QVERIFY2(error.contains(dir.path()) && error.contains("folder"), qPrintable(error));
        // The link is there but its target is not. That must be an error, because a plain "no such
        // file" would pass it off as having no configuration.
        QFile::link(dir.filePath("gone"), dir.filePath("dangling.conf"));
        QVERIFY(!readHostConfigFile(dir.filePath("dangling.conf"), &text, &error));
        QVERIFY2(error.contains("dangling.conf"), qPrintable(error));
        QFile big(dir.filePath("big.conf"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // 1 << 20 is 1048576 bytes, and one more goes over the limit. The content would be one
        // long comment, so the size alone can be the reason for the refusal.
        big.write(QByteArray((1 << 20) + 1, '#'));
        big.close();
        QVERIFY(!readHostConfigFile(big.fileName(), &text, &error));
        QVERIFY2(error.contains("1 MiB"), qPrintable(error));
        QFile good(dir.filePath("good.conf"));
        QVERIFY(good.open(QIODevice::WriteOnly));
        good.write("kiss = localhost:8001\n");
        // Closing writes out what QFile still holds in its buffer; before that the reader could
        // find the file empty.
        good.close();
        QVERIFY(readHostConfigFile(good.fileName(), &text, &error));
        QCOMPARE(text, QByteArray("kiss = localhost:8001\n"));
    }
};

// Makes a main() with a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TstHostConfig)
#include "tst_hostconfig.moc"
