// What "packet.ini" gives as the host's monitor mode, and so which item the
// link uses.
#include "monitor/core/hostini.h"
#include "monitor/hostlink.h"
#include "platform/files/programdir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace monitor;

// Checks the reading of one key, MON_DDE_ENABLED, at three levels: whole contents in memory, the
// same contents fed in single bytes, and a real packet.ini in a temporary program directory. The
// in-memory rows are shared by the first two tests, so a row added there is run both ways. Case
// matters in the expected modes: "false" is the fallback the tests pass in, while "FALSE" comes
// from an empty value or a file that could not be read.
class TstHostLinkIni : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the file contents, the exact mode text expected and the item that follows
    // from it. The mode is compared byte for byte, so a row can tell a found key from the fallback
    // even where both lead to txtDDE.
    void probe_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("item");
        const QString lab = "labMonDDE", txt = "txtDDE";
        QTest::addRow("TRUE") << QByteArray("MON_DDE_ENABLED=TRUE\r\n") << QByteArray("TRUE")
                              << lab;
        QTest::addRow("FALSE") << QByteArray("MON_DDE_ENABLED=FALSE\r\n") << QByteArray("FALSE")
                               << txt;
        QTest::addRow("LF line ends")
            << QByteArray("[Monitor]\nMON_DDE_ENABLED=TRUE\nX=1\n") << QByteArray("TRUE") << lab;
        // A CR alone ends a line too: the key is found after "[Monitor]\r", and the value stops
        // before "\rX=1".
        QTest::addRow("CR line ends")
            << QByteArray("[Monitor]\rMON_DDE_ENABLED=TRUE\rX=1\r") << QByteArray("TRUE") << lab;
        QTest::addRow("last line without line end")
            << QByteArray("A=1\r\nMON_DDE_ENABLED=TRUE") << QByteArray("TRUE") << lab;
        // The value is kept as written, but only the exact text TRUE selects labMonDDE, so "true"
        // comes back unchanged and still gives txtDDE.
        QTest::addRow("lower-case value")
            << QByteArray("MON_DDE_ENABLED=true\r\n") << QByteArray("true") << txt;
        QTest::addRow("mixed-case value")
            << QByteArray("MON_DDE_ENABLED=True\r\n") << QByteArray("True") << txt;
        QTest::addRow("one") << QByteArray("MON_DDE_ENABLED=1\r\n") << QByteArray("1") << txt;
        // Blanks are not trimmed on either side of the value, so " TRUE" is a different text from
        // TRUE.
        QTest::addRow("blank before value")
            << QByteArray("MON_DDE_ENABLED= TRUE\r\n") << QByteArray(" TRUE") << txt;
        QTest::addRow("blank after value")
            << QByteArray("MON_DDE_ENABLED=TRUE \r\n") << QByteArray("TRUE ") << txt;
        QTest::addRow("comment after value")
            << QByteArray("MON_DDE_ENABLED=TRUE ;on\r\n") << QByteArray("TRUE ;on") << txt;
        QTest::addRow("tab after value")
            << QByteArray("MON_DDE_ENABLED=TRUE\t\r\n") << QByteArray("TRUE\t") << txt;
        // The explicit lengths are needed because QByteArray would otherwise stop at the embedded
        // NUL and the row would test plain TRUE.
        QTest::addRow("NUL after value")
            << QByteArray("MON_DDE_ENABLED=TRUE\0\r\n", 24) << QByteArray("TRUE\0", 5) << txt;
        QTest::addRow("8-bit value kept")
            << QByteArray("MON_DDE_ENABLED=\xe9t\xe9\r\n") << QByteArray("\xe9t\xe9") << txt;
        // An empty value counts as a found key: it gives "FALSE" in capitals, not the "false"
        // passed in as fallback.
        QTest::addRow("empty value")
            << QByteArray("MON_DDE_ENABLED=\r\n") << QByteArray("FALSE") << txt;
        QTest::addRow("empty value at end of file")
            << QByteArray("MON_DDE_ENABLED=") << QByteArray("FALSE") << txt;
        QTest::addRow("no key line")
            << QByteArray("[Monitor]\r\nMONITOR=ON\r\n") << QByteArray("false") << txt;
        QTest::addRow("empty file") << QByteArray() << QByteArray("false") << txt;
        QTest::addRow("lower-case key")
            << QByteArray("mon_dde_enabled=TRUE\r\n") << QByteArray("false") << txt;
        QTest::addRow("blank before key")
            << QByteArray(" MON_DDE_ENABLED=TRUE\r\n") << QByteArray("false") << txt;
        QTest::addRow("blank before =")
            << QByteArray("MON_DDE_ENABLED =TRUE\r\n") << QByteArray("false") << txt;
        // Without the = the line is no key line, so the fallback is returned, unlike the empty
        // value above.
        QTest::addRow("key without =")
            << QByteArray("MON_DDE_ENABLED\r\n") << QByteArray("false") << txt;
        QTest::addRow("longer key")
            << QByteArray("MON_DDE_ENABLED_2=TRUE\r\n") << QByteArray("false") << txt;
        QTest::addRow("key inside a line")
            << QByteArray("XMON_DDE_ENABLED=TRUE\r\n") << QByteArray("false") << txt;
        QTest::addRow("key after a comment mark")
            << QByteArray(";MON_DDE_ENABLED=TRUE\r\n") << QByteArray("false") << txt;
        QTest::addRow("first wins: FALSE then TRUE")
            << QByteArray("MON_DDE_ENABLED=FALSE\r\nMON_DDE_ENABLED=TRUE\r\n")
            << QByteArray("FALSE") << txt;
        QTest::addRow("first wins: TRUE then FALSE")
            << QByteArray("MON_DDE_ENABLED=TRUE\r\nMON_DDE_ENABLED=FALSE\r\n") << QByteArray("TRUE")
            << lab;
        // The empty first line already settles the answer as FALSE; the TRUE after it must not
        // replace it.
        QTest::addRow("first wins: empty then TRUE")
            << QByteArray("MON_DDE_ENABLED=\r\nMON_DDE_ENABLED=TRUE\r\n") << QByteArray("FALSE")
            << txt;
        // Only lines that match exactly take part in "first wins": the lower-case key and the
        // indented key are passed over, so the third line decides.
        QTest::addRow("ignored key lines before")
            << QByteArray(
                   "mon_dde_enabled=FALSE\r\n MON_DDE_ENABLED=FALSE\r\nMON_DDE_ENABLED=TRUE\r\n")
            << QByteArray("TRUE") << lab;
        QTest::addRow("under any section")
            << QByteArray("[Ports]\r\nCOM=1\r\n\r\n[Other]\r\nMON_DDE_ENABLED=TRUE\r\n[Last]\r\n")
            << QByteArray("TRUE") << lab;
        QTest::addRow("after long lines")
            << QByteArray("COMMENT=" + QByteArray(70000, 'x') + "\r\nMON_DDE_ENABLED=TRUE\r\n")
            << QByteArray("TRUE") << lab;
        // The key text occurs twice, but the first is followed by X instead of = and the second
        // does not start the line, so neither counts.
        QTest::addRow("key split over a long line")
            << QByteArray("MON_DDE_ENABLEDXMON_DDE_ENABLED=TRUE\r\n") << QByteArray("false") << txt;
        QTest::addRow("line end kept out of the value")
            << QByteArray("MON_DDE_ENABLED=TRUE\r\r\n") << QByteArray("TRUE") << lab;
        QTest::addRow("binary after the key line")
            << QByteArray("MON_DDE_ENABLED=TRUE\r\n\0\xff\x01garbage", 31) << QByteArray("TRUE")
            << lab;
    }
    // Goes through both steps the link depends on, contents to mode and then mode to item, so a
    // failure shows which of the two is wrong.
    void probe() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, mode);
        QFETCH(QString, item);
        const QByteArray got = hostMonitorModeFrom(content, "false");
        QCOMPARE(got, mode);
        QCOMPARE(QString::fromLatin1(hostLinkItem(got)), item);
    }

    // The same, fed one byte at a time: a CR LF split between two reads, or
    // the key split between them, changes nothing.
    void probeFedByteByByte_data() { probe_data(); }
    // The view covers only the loop variable, so the probe has to keep for itself whatever it
    // needs from earlier bytes. Once feed returns true the rest is not fed, and result must
    // already be final; for contents that just end, as in "MON_DDE_ENABLED=TRUE", result must
    // settle the open last line.
    void probeFedByteByByte() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, mode);
        HostIniProbe probe;
        for (char c : content)
            if (probe.feed(QByteArrayView(&c, 1)))
                break;
        QCOMPARE(probe.result("false"), mode);
    }

    void realFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mode");
        QTest::addRow("missing") << "missing"
                                 << "FALSE";
        QTest::addRow("a directory, cannot be opened") << "directory"
                                                       << "FALSE";
        QTest::addRow("read error") << "unreadable"
                                    << "FALSE";
        // Neither is read: a FIFO with no writer would block, a device never ends.
        QTest::addRow("a FIFO") << "fifo"
                                << "FALSE";
        QTest::addRow("symlink to a device") << "device"
                                             << "FALSE";
        // The file is readable but lacks the key, so the caller's starting "false" stays; the rows
        // above, where nothing can be read, give "FALSE".
        QTest::addRow("without the key") << "nokey"
                                         << "false";
        QTest::addRow("TRUE") << "true"
                              << "TRUE";
        QTest::addRow("shipped sample") << "sample"
                                        << "FALSE";
    }
    void realFile() {
        QFETCH(QString, kind);
        QFETCH(QString, mode);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        platform::setProgramDirectoryForTesting(dir.path());
        const QString path = dir.filePath("packet.ini");
        // The file is closed when the lambda returns, so its bytes are on disk before the mode is
        // read.
        auto write = [&](const QByteArray& bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        // The kind "missing" matches no branch, which leaves the directory empty.
        if (kind == "directory") {
            QVERIFY(QDir(dir.path()).mkdir("packet.ini"));
        } else if (kind == "unreadable") {
            // Opens, then fails on the first read.
            QFile mem("/proc/self/mem");
            // Reading starts at offset 0, an address that is normally not mapped, hence the read
            // error after a successful open.
            if (!mem.open(QIODevice::ReadOnly))
                QSKIP("no /proc/self/mem here");
            QVERIFY(QFile::link("/proc/self/mem", path));
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "device") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else if (kind == "nokey") {
            write("[Monitor]\r\nMONITOR=ON\r\n");
        } else if (kind == "true") {
            write("[Monitor]\r\nMON_DDE_ENABLED=TRUE\r\n");
        } else if (kind == "sample") {
            // SKIMBREL_SOURCE_DIR has to be set in the test's environment. The copy is verified
            // because a missing file would also give the expected "FALSE" and hide the failure.
            QVERIFY(QFile::copy(qEnvironmentVariable("SKIMBREL_SOURCE_DIR") + "/host/packet.ini",
                                path));
        }
        // The argument is both fallback and result, so it starts as lower-case "false" to make an
        // untouched value differ from "FALSE".
        QString got = QStringLiteral("false");
        ReadHostMonitorMode(got);
        // Reset before the comparison, because QCOMPARE returns from the function on a mismatch
        // and the override would outlive this row.
        platform::setProgramDirectoryForTesting(QString());
        QCOMPARE(got, mode);
    }
};

// No widgets are used here, so a main without a GUI application is enough and the test needs no
// display.
QTEST_GUILESS_MAIN(TstHostLinkIni)
#include "tst_hostlink_ini.moc"
