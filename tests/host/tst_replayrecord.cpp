// Recording and streaming replay without a bus: the file form, lines in
// bounded pieces, reading a file, a growing file and a FIFO, and the
// recorder's handling of files it must not touch and of failed writes.
#include "packethost/linesources.h"
#include "packethost/linesplitter.h"
#include "packethost/logreader.h"
#include "packethost/recorder.h"
#include "packethost/recordform.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace packethost;

namespace {

QList<QByteArray> updatesOf(const QSignalSpy& spy) {
    QList<QByteArray> updates;
    for (const QList<QVariant>& args : spy)
        updates.append(args.at(0).toByteArray());
    return updates;
}

bool writeFile(const QString& path, const QByteArray& bytes,
               QIODevice::OpenMode mode = QIODevice::WriteOnly) {
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

// Every line the reader gives until it waits or ends.
QList<QByteArray> drain(LogReader& reader, LogReader::Result* last, int* firsts = nullptr) {
    QList<QByteArray> lines;
    for (;;) {
        QByteArray line;
        *last = reader.next(&line);
        if (*last == LogReader::Result::Waiting || *last == LogReader::Result::Ended)
            return lines;
        if (firsts && *last == LogReader::Result::FirstLine)
            ++*firsts;
        lines.append(line);
    }
}

} // namespace

class TstReplayRecord : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(dir_.isValid()); }

    void recordForm_data() {
        QTest::addColumn<QByteArray>("update");
        QTest::addColumn<QByteArray>("line");
        QTest::addRow("frame") << QByteArray("fm A to B ctl UI pid F0\r!pos\r")
                               << QByteArray("fm A to B ctl UI pid F0\\r!pos\\r\n");
        QTest::addRow("backslashes") << QByteArray("a\\rb\\\\") << QByteArray("a\\\\rb\\\\\\\\\n");
        QTest::addRow("LF and CR LF") << QByteArray("a\nb\r\n") << QByteArray("a\\nb\\r\\n\n");
        QTest::addRow("NUL and 8-bit kept")
            << QByteArray("\0\xc0\xff\xe9", 4) << QByteArray("\0\xc0\xff\xe9\n", 5);
        QTest::addRow("empty") << QByteArray() << QByteArray("\n");
        QTest::addRow("looks like the signature")
            << QByteArray(kRecordSignature) << QByteArray(kRecordSignature) + '\n';
    }
    void recordForm() {
        QFETCH(QByteArray, update);
        QFETCH(QByteArray, line);
        QCOMPARE(encodeRecord(update), line);
        QCOMPARE(decodeRecord(QByteArrayView(line).chopped(1)), std::optional<QByteArray>(update));
    }

    void damagedRecords_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addRow("unknown escape") << QByteArray("a\\tb");
        QTest::addRow("backslash at the end") << QByteArray("ab\\");
    }
    void damagedRecords() {
        QFETCH(QByteArray, line);
        QCOMPARE(decodeRecord(line), std::nullopt);
    }

    // A line past the limit comes in pieces; a line of exactly the limit is one.
    void longLines_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QList<QByteArray>>("lines");
        using L = QList<QByteArray>;
        QTest::addRow("exactly the limit") << L{"abcd\nef\n"} << L{"abcd", "ef"};
        QTest::addRow("one more") << L{"abcde\n"} << L{"abcd", "e"};
        QTest::addRow("over several pieces")
            << L{"ab", "cdef", "ghij", "\r\n"} << L{"abcd", "efgh", "ij"};
        QTest::addRow("no line end at all") << L{"abcdefghij"} << L{"abcd", "efgh", "ij"};
        QTest::addRow("CR at the limit, LF after") << L{"abcd\r", "\nx\n"} << L{"abcd", "x"};
    }
    void longLines() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QList<QByteArray>, lines);
        LineSplitter s(4);
        QList<QByteArray> got;
        for (const QByteArray& p : pieces)
            got += s.feed(p);
        got += s.finish();
        QCOMPARE(got, lines);
    }

    // A plain log: one update per line, as before; a recording: each update
    // exactly as it was sent.
    void replaysBothForms_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<QByteArray>>("updates");
        using L = QList<QByteArray>;
        QTest::addRow("plain lines") << QByteArray("a\r\nb\nc") << L{"a\r", "b\r", "c\r"};
        QTest::addRow("plain, empty lines kept") << QByteArray("\n\nx\n") << L{"\r", "\r", "x\r"};
        QTest::addRow("recording")
            << QByteArray(kRecordSignature) + "\nfm A to B\\rtext\\r\nno CR\n\n"
            << L{"fm A to B\rtext\r", "no CR", ""};
        QTest::addRow("recording with a damaged record")
            << QByteArray(kRecordSignature) + "\na\\r\nb\\q\nc\\r\n"
            << L{"a\r", "c\r"};
        QTest::addRow("signature not first is a plain line")
            << QByteArray("x\n") + kRecordSignature + "\n"
            << L{"x\r", kRecordSignature + QByteArray("\r")};
    }
    void replaysBothForms() {
        QFETCH(QByteArray, file);
        QFETCH(QList<QByteArray>, updates);
        const QString path = dir_.filePath("log");
        QVERIFY(writeFile(path, file));
        QString error;
        std::unique_ptr<ReplaySource> source(
            ReplaySource::fromFile(path, 0, LogReader::Mode::Once, &error));
        QVERIFY2(source, qPrintable(error));
        QSignalSpy got(source.get(), &MonitorSource::update);
        QSignalSpy finished(source.get(), &MonitorSource::finished);
        source->start();
        QVERIFY(finished.wait(5000));
        QCOMPARE(updatesOf(got), updates);
    }

    // --loop opens the file again: a recording's signature starts each pass.
    void loopStartsEachPassAgain() {
        const QString path = dir_.filePath("loop.rec");
        QVERIFY(writeFile(path, QByteArray(kRecordSignature) + "\none\\r\ntwo\\r\n"));
        QString error;
        std::unique_ptr<ReplaySource> source(
            ReplaySource::fromFile(path, 0, LogReader::Mode::Loop, &error));
        QVERIFY(source);
        QSignalSpy got(source.get(), &MonitorSource::update);
        source->start();
        QTRY_VERIFY(got.size() >= 7);
        const QList<QByteArray> updates = updatesOf(got).mid(0, 7);
        QCOMPARE(updates, (QList<QByteArray>{"one\r", "two\r", "one\r", "two\r", "one\r", "two\r",
                                             "one\r"}));
    }

    void loopOverAnEmptyFileEnds() {
        const QString path = dir_.filePath("empty.log");
        QVERIFY(writeFile(path, {}));
        QString error;
        std::unique_ptr<ReplaySource> source(
            ReplaySource::fromFile(path, 0, LogReader::Mode::Loop, &error));
        QVERIFY(source);
        QSignalSpy finished(source.get(), &MonitorSource::finished);
        source->start();
        QVERIFY(finished.wait(5000));
    }

    // --follow: at the end of a growing file, wait; a line finished later
    // comes whole, never as the part that was there first.
    void followsAGrowingFile() {
        const QString path = dir_.filePath("grow.log");
        QVERIFY(writeFile(path, "one\ntw"));
        LogReader reader(path, LogReader::Mode::Follow);
        reader.setFollowInterval(20);
        QString error;
        QVERIFY(reader.open(&error));
        QSignalSpy more(&reader, &LogReader::moreToRead);
        LogReader::Result last;
        QCOMPARE(drain(reader, &last), QList<QByteArray>{"one"});
        QCOMPARE(last, LogReader::Result::Waiting);
        QVERIFY(more.wait(2000));
        QCOMPARE(drain(reader, &last), QList<QByteArray>{});
        QVERIFY(writeFile(path, "o\nthree\n", QIODevice::Append));
        QVERIFY(more.wait(2000));
        QCOMPARE(drain(reader, &last), (QList<QByteArray>{"two", "three"}));
        QCOMPARE(last, LogReader::Result::Waiting);

        // Started afresh, shorter than before: read from its start.
        QVERIFY(writeFile(path, "new\n"));
        QVERIFY(more.wait(2000));
        int firsts = 0;
        QCOMPARE(drain(reader, &last, &firsts), QList<QByteArray>{"new"});
        QCOMPARE(firsts, 1);
    }

    // A FIFO: nothing until a writer comes, its lines as they come, and the
    // end when it goes (with --follow, the next writer's lines too).
    void readsAFifo_data() {
        QTest::addColumn<bool>("follow");
        QTest::addRow("once") << false;
        QTest::addRow("follow") << true;
    }
    void readsAFifo() {
        QFETCH(bool, follow);
        const QString path = dir_.filePath(follow ? "follow.fifo" : "once.fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        LogReader reader(path, follow ? LogReader::Mode::Follow : LogReader::Mode::Once);
        QString error;
        QVERIFY2(reader.open(&error), qPrintable(error));
        QSignalSpy more(&reader, &LogReader::moreToRead);
        LogReader::Result last;
        QCOMPARE(drain(reader, &last), QList<QByteArray>{});
        QCOMPARE(last, LogReader::Result::Waiting);
        QVERIFY(!more.wait(100)); // no writer yet: not at an end

        QList<QByteArray> got;
        {
            QFile writer(path);
            QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            writer.write("one\ntw");
            QVERIFY(more.wait(2000));
            got += drain(reader, &last);
            QCOMPARE(last, LogReader::Result::Waiting);
            writer.write("o\n");
        }
        QTRY_VERIFY((got += drain(reader, &last),
                     last != LogReader::Result::Waiting || (got.size() == 2 && follow)));
        QCOMPARE(got, (QList<QByteArray>{"one", "two"}));
        if (!follow) {
            QCOMPARE(last, LogReader::Result::Ended);
            return;
        }
        QTest::qWait(50);
        QCOMPARE(drain(reader, &last), QList<QByteArray>{});
        QCOMPARE(last, LogReader::Result::Waiting);
        QVERIFY(writeFile(path, "three\n"));
        QTRY_COMPARE((got += drain(reader, &last), got.size()), 3);
        QCOMPARE(got.last(), QByteArray("three"));
        QCOMPARE(last, LogReader::Result::Waiting);
    }

    void readerRefuses_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("why");
        QTest::addRow("missing") << "/nonexistent/x.log"
                                 << "No such file";
        QTest::addRow("directory") << "/tmp"
                                   << "directory";
    }
    void readerRefuses() {
        QFETCH(QString, path);
        QFETCH(QString, why);
        LogReader reader(path, LogReader::Mode::Once);
        QString error;
        QVERIFY(!reader.open(&error));
        QVERIFY2(error.contains(path) && error.contains(why), qPrintable(error));
    }

    // A new file gets the signature; a recording is appended to (a record
    // cut off at its end is closed first); anything else is refused.
    void recorderOpens_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("after");
        const QByteArray sig = QByteArray(kRecordSignature) + '\n';
        QTest::addRow("new file") << QByteArray() << true << sig + "x\\r\n";
        QTest::addRow("recording") << sig + "a\n" << true << sig + "a\nx\\r\n";
        QTest::addRow("recording cut off") << sig + "a\\" << true << sig + "a\\\nx\\r\n";
        QTest::addRow("plain log") << QByteArray("a\nb\n") << false << QByteArray("a\nb\n");
        QTest::addRow("shorter than the signature")
            << QByteArray("#p") << false << QByteArray("#p");
    }
    void recorderOpens() {
        QFETCH(QByteArray, before);
        QFETCH(bool, ok);
        QFETCH(QByteArray, after);
        const QString path = dir_.filePath(QTest::currentDataTag());
        if (!before.isEmpty())
            QVERIFY(writeFile(path, before));
        {
            Recorder recorder;
            QString error;
            QCOMPARE(recorder.open(path, &error), ok);
            if (ok)
                recorder.append("x\r");
            else
                QVERIFY2(error.contains(path), qPrintable(error));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), after);
    }

    // A full disk: one status line for the first failure, none after.
    void failedWritesAreReportedOnce() {
        Recorder recorder;
        QSignalSpy status(&recorder, &Recorder::status);
        QString error;
        QVERIFY(recorder.open("/dev/full", &error));
        for (int i = 0; i < 5; ++i)
            recorder.append("fm A to B\r");
        QCOMPARE(status.size(), 1);
        QVERIFY2(status.at(0).at(0).toString().contains("/dev/full"),
                 qPrintable(status.at(0).at(0).toString()));
        QVERIFY(recorder.failedWrites() >= 5);
    }

    // A FIFO that nobody reads fills up: the host must not wait for it. What
    // the FIFO holds is whole records, which a replay gives back.
    void aFullFifoDoesNotStopTheRecorder() {
        const QString path = dir_.filePath("record.fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        Recorder recorder;
        QSignalSpy status(&recorder, &Recorder::status);
        QString error;
        QVERIFY2(recorder.open(path, &error), qPrintable(error));
        const QByteArray update = "fm A to B ctl UI pid F0\r" + QByteArray(1000, 'x') + '\r';
        for (int i = 0; i < 200; ++i)
            recorder.append(update);
        QCOMPARE(status.size(), 1);
        QVERIFY(recorder.failedWrites() > 100);

        QByteArray held;
        char buffer[65536];
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
            held.append(buffer, n);
        ::close(reader);
        QVERIFY(held.startsWith(QByteArray(kRecordSignature) + '\n'));
        QVERIFY(held.endsWith('\n'));
        const QList<QByteArray> lines = held.chopped(1).split('\n');
        QVERIFY(lines.size() > 10);
        for (qsizetype i = 1; i < lines.size(); ++i)
            QCOMPARE(decodeRecord(lines[i]), std::optional<QByteArray>(update));
    }

private:
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TstReplayRecord)
#include "tst_replayrecord.moc"
