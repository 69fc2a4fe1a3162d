// Recording and streaming replay without a bus: the file form, lines in
// bounded pieces, reading a file, a growing file and a FIFO, and the
// recorder's handling of files it must not touch and of failed writes.
#include "common/linesplitter.h"
#include "packethost/linesources.h"
#include "packethost/logreader.h"
#include "packethost/recorder.h"
#include "packethost/recordform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace packethost;

namespace {

// Takes the first argument of each captured signal, in the order of emission. It serves both the
// update and the status spies, because the first argument of either converts to bytes.
QList<QByteArray> updatesOf(const QSignalSpy& spy) {
    QList<QByteArray> updates;
    for (const QList<QVariant>& args : spy)
        updates.append(args.at(0).toByteArray());
    return updates;
}

// WriteOnly alone truncates what is there, so rows that share a path start from fresh content;
// pass Append to make a file grow. The QFile closes when the function returns, which flushes the
// bytes before the caller reads the path.
bool writeFile(const QString& path, const QByteArray& bytes,
               QIODevice::OpenMode mode = QIODevice::WriteOnly) {
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

// Every line the reader gives until it waits or ends.
QList<QByteArray> drain(LogReader& reader, LogReader::Result* last, int* firsts = nullptr) {
    // Calls next() until the reader has no line to give for now. The last result goes out through
    // the pointer, so a caller can tell a pause (Waiting) from the end (Ended).
    QList<QByteArray> lines;
    for (;;) {
        QByteArray line;
        *last = reader.next(&line);
        // These two results carry no line, so the local line is dropped here and not appended as
        // an empty one.
        if (*last == LogReader::Result::Waiting || *last == LogReader::Result::Ended)
            return lines;
        // FirstLine comes with a line just as an ordinary result does. It also marks the start of
        // a reading, which lets a caller count how often the file was begun.
        if (firsts && *last == LogReader::Result::FirstLine)
            ++*firsts;
        lines.append(line);
    }
}

// A file replayed once, at full rate, to its end: what came of it.
struct Replay {
    // Stays false both when the file could not be opened and when finished did not come within the
    // wait. Callers check it before they compare the updates.
    bool ended = false;
    QString error; // why the file was not opened
    QList<QByteArray> updates;
    QList<QByteArray> status;
};

// Runs one replay from opening to finished, turning the event loop meanwhile, and copies what the
// spies caught into a plain value. The source is destroyed on return, so nothing in the result
// depends on it.
Replay replayOnce(const QString& path, int waitMs = 5000) {
    Replay r;
    std::unique_ptr<ReplaySource> source(
        ReplaySource::fromFile(path, 0, LogReader::Mode::Once, &r.error));
    if (!source)
        return r;
    // The spies are attached before start(), so that a signal sent during start() is not lost.
    QSignalSpy got(source.get(), &MonitorSource::update);
    QSignalSpy status(source.get(), &MonitorSource::status);
    QSignalSpy finished(source.get(), &MonitorSource::finished);
    source->start();
    // wait() answers only to a signal that arrives after it is called. The replay must therefore
    // leave finished to the event loop; a finished sent from inside start() would run into the
    // timeout here.
    r.ended = finished.wait(waitMs);
    r.updates = updatesOf(got);
    r.status = updatesOf(status);
    return r;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a _data partner once for each row. All
// of them share one temporary directory, so a test needs its own file name there, and one with
// several rows must truncate, remove or rename its file between rows.
class TstReplayRecord : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so a missing temporary directory fails here and not
    // later as a puzzling file error.
    void init() { QVERIFY(dir_.isValid()); }

    void recordForm_data() {
        QTest::addColumn<QByteArray>("update");
        QTest::addColumn<QByteArray>("line");
        QTest::addRow("frame") << QByteArray("fm A to B ctl UI pid F0\r!pos\r")
                               << QByteArray("fm A to B ctl UI pid F0\\r!pos\\r\n");
        QTest::addRow("backslashes") << QByteArray("a\\rb\\\\") << QByteArray("a\\\\rb\\\\\\\\\n");
        QTest::addRow("LF and CR LF") << QByteArray("a\nb\r\n") << QByteArray("a\\nb\\r\\n\n");
        // The lengths are given because a QByteArray made from a bare literal would stop at the
        // NUL. They count 4 bytes for the update and 5 for the line with its line feed.
        QTest::addRow("NUL and 8-bit kept")
            << QByteArray("\0\xc0\xff\xe9", 4) << QByteArray("\0\xc0\xff\xe9\n", 5);
        QTest::addRow("empty") << QByteArray() << QByteArray("\n");
        // The signature holds nothing that needs an escape, so an update with the same text looks
        // just like the header line. Only the place in the file tells them apart.
        QTest::addRow("looks like the signature")
            << QByteArray(kRecordSignature) << QByteArray(kRecordSignature) + '\n';
    }
    void recordForm() {
        QFETCH(QByteArray, update);
        QFETCH(QByteArray, line);
        QCOMPARE(encodeRecord(update), line);
        // decodeRecord takes a record without its line end, so the final line feed is cut off
        // first.
        QCOMPARE(decodeRecord(QByteArrayView(line).chopped(1)), std::optional<QByteArray>(update));
    }

    void damagedRecords_data() {
        QTest::addColumn<QByteArray>("line");
        // The bytes are a, \, t, b. Tab is not among the escaped bytes, so the pair \t has no
        // meaning in a record.
        QTest::addRow("unknown escape") << QByteArray("a\\tb");
        QTest::addRow("backslash at the end") << QByteArray("ab\\");
    }
    void damagedRecords() {
        QFETCH(QByteArray, line);
        // Damage gives no value at all, not the part before the bad escape, so a caller cannot
        // mistake half an update for a whole one.
        QCOMPARE(decodeRecord(line), std::nullopt);
    }

    // A line past the limit comes in pieces; a line of exactly the limit is one.
    void longLines_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QList<QByteArray>>("lines");
        using L = QList<QByteArray>;
        // The limit in these rows is 4, set where the splitter is made. A line end right after the
        // fourth byte closes that line and adds no empty remainder.
        QTest::addRow("exactly the limit") << L{"abcd\nef\n"} << L{"abcd", "ef"};
        QTest::addRow("one more") << L{"abcde\n"} << L{"abcd", "e"};
        // With "ab" held, "cdef" completes "abcd" and leaves "ef"; "ghij" then completes "efgh"
        // and leaves "ij", which the CR LF ends.
        QTest::addRow("over several pieces")
            << L{"ab", "cdef", "ghij", "\r\n"} << L{"abcd", "efgh", "ij"};
        QTest::addRow("no line end at all") << L{"abcdefghij"} << L{"abcd", "efgh", "ij"};
        // The CR ends the full line, and the LF that opens the next piece belongs to the same line
        // end. Were it taken as a new one, an empty line would appear between "abcd" and "x".
        QTest::addRow("CR at the limit, LF after") << L{"abcd\r", "\nx\n"} << L{"abcd", "x"};
        QTest::addRow("one byte a piece")
            << L{"a", "b", "c", "d", "e", "f", "\n"} << L{"abcd", "ef"};
        QTest::addRow("the limit, then a piece of just one more byte")
            << L{"abc", "de", "\n"} << L{"abcd", "e"};
    }
    void longLines() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QList<QByteArray>, lines);
        LineSplitter s(4);
        QList<QByteArray> got;
        for (const QByteArray& p : pieces)
            got += s.feed(p);
        // feed() returns only the lines settled so far; finish() hands over a tail that had no
        // line end, such as the "ij" of "abcdefghij".
        got += s.finish();
        QCOMPARE(got, lines);
    }

    // A line past the limit is dropped to its end and counted; the lines
    // around it are whole.
    void skippedLongLines_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<int>("skipped");
        using L = QList<QByteArray>;
        QTest::addRow("exactly the limit") << L{"abcd\nef\n"} << L{"abcd", "ef"} << 0;
        QTest::addRow("one more") << L{"abcde\nxy\n"} << L{"xy"} << 1;
        QTest::addRow("over several pieces")
            << L{"ab", "cdef", "ghij", "\r\n", "xy\r"} << L{"xy"} << 1;
        // The line feed in the second piece still belongs to the end of the dropped line, so it
        // must not yield an empty line before "xy".
        QTest::addRow("CR at the limit's end, LF in the next piece")
            << L{"abcdefg\r", "\nxy\n"} << L{"xy"} << 1;
        // A long line that never ends is counted too, although nothing but finish() closes it.
        QTest::addRow("no line end at all") << L{"abcdefghij"} << L{} << 1;
        QTest::addRow("two long lines") << L{"abcdefg\nxy\nhijklmn\r"} << L{"xy"} << 2;
        // After "abcd" the line is full but not yet too long. It has to be held until the next
        // byte decides: a line end would release it, while the "e" here drops it.
        QTest::addRow("the limit reached at a piece's end") << L{"abcd", "e\nxy\n"} << L{"xy"} << 1;
        QTest::addRow("one byte a piece")
            << L{"a", "b", "c", "d", "e", "\n", "x", "\n"} << L{"x"} << 1;
    }
    void skippedLongLines() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(int, skipped);
        LineSplitter s(4, LineSplitter::Overlong::Skip);
        QList<QByteArray> got;
        for (const QByteArray& p : pieces)
            got += s.feed(p);
        got += s.finish();
        QCOMPARE(got, lines);
        // The count is of lines, not of bytes or pieces: "abcdefg" and "hijklmn" together make 2.
        QCOMPARE(s.skipped(), quint64(skipped));
    }

    // Splitting looks at each byte a bounded number of times, however the
    // stream is cut and however long its lines are: a piece is never
    // searched past what the line may still hold.
    void splittingIsLinear_data() {
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<qsizetype>("lineLength"); // 0: no line end at all
        QTest::addColumn<qsizetype>("piece");
        // The same 4 MiB as the stream built in the test, so this piece size feeds everything in a
        // single call.
        const qsizetype whole = 4 << 20;
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(4096), whole}) {
            // The lengths lie around the 4096 limit: no line end, short lines, exactly the limit,
            // one byte past it, and lines far longer than it.
            for (const qsizetype line : {qsizetype(0), qsizetype(100), qsizetype(4096),
                                         qsizetype(4097), qsizetype(1 << 20)}) {
                QTest::addRow("split at 4096, line %lld, piece %lld", qlonglong(line),
                              qlonglong(piece))
                    << qsizetype(4096) << false << line << piece;
                QTest::addRow("skip past 512, line %lld, piece %lld", qlonglong(line),
                              qlonglong(piece))
                    << qsizetype(512) << true << line << piece;
            }
            // The limit of 64 MiB is larger than the stream, so the whole stream stays one open
            // line until finish(). A splitter that searched its held bytes again at each feed()
            // would take quadratic time here, worst with pieces of one byte.
            QTest::addRow("update limit, no line end, piece %lld", qlonglong(piece))
                << qsizetype(64 << 20) << false << qsizetype(0) << piece;
        }
    }
    void splittingIsLinear() {
        QFETCH(qsizetype, limit);
        QFETCH(bool, skip);
        QFETCH(qsizetype, lineLength);
        QFETCH(qsizetype, piece);
        QByteArray stream(4 << 20, 'x');
        // The step is the line length plus one for the line feed itself. With 100, the line feeds
        // fall at 100, 201, 302 and so on, each after exactly 100 bytes.
        if (lineLength > 0)
            for (qsizetype at = lineLength; at < stream.size(); at += lineLength + 1)
                stream[at] = '\n';
        LineSplitter s(limit, skip ? LineSplitter::Overlong::Skip : LineSplitter::Overlong::Split);
        qsizetype out = 0;
        // The last piece may be short: 4194304 bytes in pieces of 7 leave 2 over, and min() keeps
        // the slice inside the stream.
        for (qsizetype at = 0; at < stream.size(); at += piece)
            for (const QByteArray& line :
                 s.feed(QByteArrayView(stream).sliced(at, std::min(piece, stream.size() - at))))
                out += line.size();
        for (const QByteArray& line : s.finish())
            out += line.size();
        // Each byte searched once and copied at most once, with one byte
        // searched again where a line is cut at the limit.
        QVERIFY2(
            s.work() <= 2 * quint64(stream.size()) + quint64(stream.size() / limit) + 1,
            qPrintable(QStringLiteral("%1 steps for %2 bytes").arg(s.work()).arg(stream.size())));
        // Splitting loses nothing but the line feeds, so the sizes must add up. Skipping drops
        // long lines on purpose and has no such sum.
        if (!skip)
            QCOMPARE(out, stream.size() - stream.count('\n'));
    }

    // A plain log: one update per line, as before; a recording: each update
    // exactly as it was sent.
    void replaysBothForms_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<QByteArray>>("updates");
        using L = QList<QByteArray>;
        // Whatever ended the line, LF, CR LF or the end of the file, the update ends in exactly
        // one CR.
        QTest::addRow("plain lines") << QByteArray("a\r\nb\nc") << L{"a\r", "b\r", "c\r"};
        QTest::addRow("plain, empty lines kept") << QByteArray("\n\nx\n") << L{"\r", "\r", "x\r"};
        // In a recording nothing is added: "no CR" comes back without a CR, and the empty line is
        // an empty update, not a gap to pass over.
        QTest::addRow("recording")
            << QByteArray(kRecordSignature) + "\nfm A to B\\rtext\\r\nno CR\n\n"
            << L{"fm A to B\rtext\r", "no CR", ""};
        // The pair \q is no known escape. That record is left out, and the replay goes on with the
        // next line.
        QTest::addRow("recording with a damaged record")
            << QByteArray(kRecordSignature) + "\na\\r\nb\\q\nc\\r\n"
            << L{"a\r", "c\r"};
        // The last record would decode, but without its line feed nothing shows that it is
        // complete, so it is dropped. A plain log's unfinished last line is played, as the next
        // row shows.
        QTest::addRow("recording whose last record has no line end")
            << QByteArray(kRecordSignature) + "\na\\r\nb\\r" << L{"a\r"};
        QTest::addRow("plain log whose last line has no line end")
            << QByteArray("a\nb") << L{"a\r", "b\r"};
        // The form is settled by the first line alone. Further down, the signature is text like
        // any other and gets its CR.
        QTest::addRow("signature not first is a plain line")
            << QByteArray("x\n") + kRecordSignature + "\n"
            << L{"x\r", kRecordSignature + QByteArray("\r")};
    }
    void replaysBothForms() {
        QFETCH(QByteArray, file);
        QFETCH(QList<QByteArray>, updates);
        const QString path = dir_.filePath("log");
        QVERIFY(writeFile(path, file));
        const Replay r = replayOnce(path);
        QVERIFY2(r.ended, qPrintable(r.error));
        QCOMPARE(r.updates, updates);
    }

    // Each damaged record is told, the last one cut short as well.
    void damagedRecordsAreTold() {
        const QString path = dir_.filePath("damaged.rec");
        // Three records, of which one is good: the first has an unknown escape, and the last lacks
        // its line feed although its escape is complete.
        QVERIFY(writeFile(path, QByteArray(kRecordSignature) + "\na\\q\nb\\r\nc\\r"));
        const Replay r = replayOnce(path);
        QVERIFY2(r.ended, qPrintable(r.error));
        QCOMPARE(r.updates, QList<QByteArray>{"b\r"});
        // The number is a running total, so the second message says 2 and not 1 again.
        QCOMPARE(r.status, (QList<QByteArray>{"replay: skipped a damaged record; 1 so far",
                                              "replay: skipped a damaged record; 2 so far"}));
    }

    // Updates far past what one read holds, recorded and replayed: each
    // comes back whole, the same bytes.
    void largeRecordsRoundTrip_data() {
        QTest::addColumn<QByteArray>("update");
        QTest::addRow("1 MiB and a CR") << QByteArray(1 << 20, 'x') + '\r';
        QByteArray frames;
        // Stops at the first whole frame that reaches 10 MiB. Each frame has a CR, an LF and a
        // backslash, so these escapes all occur many times and fall at many different offsets.
        while (frames.size() < (10 << 20))
            frames += "fm Q0XYZ-9 to APRS via WIDE1-1 ctl UI pid F0\r!4903.50N/07201.75W- \\o/\n";
        QTest::addRow("10 MiB of frames") << frames;
        // Each CR takes two bytes in the file, so the one record is a line of 20 MiB.
        QTest::addRow("10 MiB, each byte escaped") << QByteArray(10 << 20, '\r');
    }
    void largeRecordsRoundTrip() {
        QFETCH(QByteArray, update);
        const QString path = dir_.filePath("large.rec");
        // A recorder appends to a recording that is already there. Without the removal, the second
        // row would replay the first row's three records as well.
        QFile::remove(path);
        {
            // The inner scope destroys the recorder, and with it closes the file, before the
            // replay opens it.
            Recorder recorder;
            QString error;
            QVERIFY2(recorder.open(path, &error), qPrintable(error));
            recorder.append("before\r");
            recorder.append(update);
            recorder.append("after\r");
            QCOMPARE(recorder.failedWrites(), 0u);
        }
        const Replay r = replayOnce(path, 20000);
        QVERIFY2(r.ended, qPrintable(r.error));
        // A status line here would mean a record was taken for damaged.
        QCOMPARE(r.status.size(), 0);
        QCOMPARE(r.updates.size(), 3);
        QCOMPARE(r.updates[0], QByteArray("before\r"));
        QVERIFY(r.updates[1] == update);
        QCOMPARE(r.updates[2], QByteArray("after\r"));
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
        // Seven updates are three passes of two and the start of a fourth. A signature read as a
        // plain line on a later pass would show up among them.
        QTRY_VERIFY(got.size() >= 7);
        // The source goes on looping while the check polls, so more than seven may have come; only
        // the first seven are compared.
        const QList<QByteArray> updates = updatesOf(got).mid(0, 7);
        QCOMPARE(updates, (QList<QByteArray>{"one\r", "two\r", "one\r", "two\r", "one\r", "two\r",
                                             "one\r"}));
    }

    // A pass that yields no line must end the loop. Otherwise the source would open the file again
    // and again without ever sending anything.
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
        // A short interval keeps the test quick; the reader looks at the file again after this
        // many milliseconds.
        reader.setFollowInterval(20);
        QString error;
        QVERIFY(reader.open(&error));
        QSignalSpy more(&reader, &LogReader::moreToRead);
        LogReader::Result last;
        // "tw" has no line end yet, so the reader keeps it back and reports Waiting, not Ended.
        QCOMPARE(drain(reader, &last), QList<QByteArray>{"one"});
        QCOMPARE(last, LogReader::Result::Waiting);
        // The file has not grown, yet the signal comes. moreToRead is a cue to call next() again,
        // not a promise of a line, so a receiver must cope with an empty drain.
        QVERIFY(more.wait(2000));
        QCOMPARE(drain(reader, &last), QList<QByteArray>{});
        QVERIFY(writeFile(path, "o\nthree\n", QIODevice::Append));
        QVERIFY(more.wait(2000));
        // The held "tw" and the appended "o" join into one line.
        QCOMPARE(drain(reader, &last), (QList<QByteArray>{"two", "three"}));
        QCOMPARE(last, LogReader::Result::Waiting);

        // Started afresh, shorter than before: read from its start.
        QVERIFY(writeFile(path, "new\n"));
        QVERIFY(more.wait(2000));
        int firsts = 0;
        QCOMPARE(drain(reader, &last, &firsts), QList<QByteArray>{"new"});
        // The restart reports FirstLine again, which tells the caller that what follows is a new
        // beginning and not a continuation.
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
        // Each row has its own name, because mkfifo fails on a path that exists.
        const QString path = dir_.filePath(follow ? "follow.fifo" : "once.fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        LogReader reader(path, follow ? LogReader::Mode::Follow : LogReader::Mode::Once);
        QString error;
        // An ordinary blocking open of a FIFO for reading waits until a writer opens it. This one
        // has to return at once, since the writer is only made further down in the same thread.
        QVERIFY2(reader.open(&error), qPrintable(error));
        QSignalSpy more(&reader, &LogReader::moreToRead);
        LogReader::Result last;
        QCOMPARE(drain(reader, &last), QList<QByteArray>{});
        QCOMPARE(last, LogReader::Result::Waiting);
        // Reading a FIFO without a writer gives zero bytes, just like the end of a file. Before
        // the first writer comes, the reader must not take that for the end.
        QVERIFY(!more.wait(100)); // no writer yet: not at an end

        QList<QByteArray> got;
        {
            QFile writer(path);
            // Unbuffered, so that each write reaches the FIFO at once; otherwise "one" and the
            // unfinished "tw" could stay in QFile's buffer until the close.
            QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            writer.write("one\ntw");
            QVERIFY(more.wait(2000));
            got += drain(reader, &last);
            QCOMPARE(last, LogReader::Result::Waiting);
            writer.write("o\n");
        }
        // Each try drains first and then tests. In Once mode it goes on until the reader leaves
        // Waiting; in Follow mode that does not happen, so both lines having arrived is enough.
        // The macro may evaluate this more than once, which is harmless because a further drain
        // adds nothing.
        QTRY_VERIFY((got += drain(reader, &last),
                     last != LogReader::Result::Waiting || (got.size() == 2 && follow)));
        QCOMPARE(got, (QList<QByteArray>{"one", "two"}));
        if (!follow) {
            QCOMPARE(last, LogReader::Result::Ended);
            return;
        }
        // What the writer's close set off has run by now.
        QCoreApplication::processEvents();
        QCOMPARE(drain(reader, &last), QList<QByteArray>{});
        QCOMPARE(last, LogReader::Result::Waiting);
        // This opens the FIFO as a second writer, writes and closes. The reader still holds its
        // end open, so the open does not block.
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
        // The refusal has to come from open() itself, not from the first read.
        QTest::addRow("directory") << "/tmp"
                                   << "directory";
    }
    void readerRefuses() {
        QFETCH(QString, path);
        QFETCH(QString, why);
        LogReader reader(path, LogReader::Mode::Once);
        QString error;
        QVERIFY(!reader.open(&error));
        // The message must name the file as well as the reason, so that a user can act on it.
        QVERIFY2(error.contains(path) && error.contains(why), qPrintable(error));
    }

    // A new file gets the signature; a recording is appended to (a record
    // cut off at its end is closed first); anything else is refused.
    void recorderOpens_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("after");
        const QByteArray sig = QByteArray(kRecordSignature) + '\n';
        // An empty "before" means that no file is made, so the recorder creates it and writes the
        // signature first.
        QTest::addRow("new file") << QByteArray() << true << sig + "x\\r\n";
        QTest::addRow("recording") << sig + "a\n" << true << sig + "a\nx\\r\n";
        // The recorder adds a line feed after the cut-off "a\" before its own record. Without it,
        // the two would run together as "a\x\r", and the bad escape \x would spoil the new record
        // too.
        QTest::addRow("recording cut off") << sig + "a\\" << true << sig + "a\\\nx\\r\n";
        QTest::addRow("plain log") << QByteArray("a\nb\n") << false << QByteArray("a\nb\n");
        // Too short to hold the signature, so it cannot be known as a recording; it is refused and
        // keeps its two bytes.
        QTest::addRow("shorter than the signature")
            << QByteArray("#p") << false << QByteArray("#p");
    }
    void recorderOpens() {
        QFETCH(QByteArray, before);
        QFETCH(bool, ok);
        QFETCH(QByteArray, after);
        // The row's name serves as the file name, so each row has its own file, and the one for
        // "new file" does not exist beforehand.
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
        // Read after the recorder is gone, so anything it writes on closing is included. For a
        // refused file this shows that not a byte changed.
        QCOMPARE(file.readAll(), after);
    }

    // A link is refused, whether it points at a recording, at nothing or
    // at a directory that would take a new file: nothing is made or written
    // where it points, and the link stays as it was.
    void recorderRefusesALink_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("content"); // of the target; empty: none made
        QTest::addRow("to a recording") << "rec" << QByteArray(kRecordSignature) + "\na\n";
        QTest::addRow("dangling") << "nothing-here" << QByteArray();
        // The target is relative to the link's directory. The link lies one level down, in
        // "inner", so "../outside.rec" still falls within this test's own temporary directory.
        QTest::addRow("dangling, relative, outside") << "../outside.rec" << QByteArray();
    }
    void recorderRefusesALink() {
        QFETCH(QString, target);
        QFETCH(QByteArray, content);
        // A directory for each row, apart from the shared one, so that a leftover from another row
        // cannot stand where a dangling link points.
        QTemporaryDir dir;
        const QString inner = dir.filePath("inner");
        QVERIFY(QDir().mkpath(inner));
        const QString targetPath = QDir(inner).absoluteFilePath(target);
        if (!content.isEmpty())
            QVERIFY(writeFile(targetPath, content));
        const QString link = QDir(inner).filePath("link.rec");
        QVERIFY(QFile::link(target, link));
        Recorder recorder;
        QString error;
        QVERIFY(!recorder.open(link, &error));
        QVERIFY2(error.contains(link) && error.contains("symbolic link"), qPrintable(error));
        // After a refused open, append() must do nothing; the checks below would find a file made
        // or changed by it.
        recorder.append("x\r");
        QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(targetPath).absoluteFilePath());
        if (content.isEmpty()) {
            // Opening a dangling link with permission to create would make the file it points at.
            // That it is still missing shows the link was not followed.
            QVERIFY(!QFileInfo::exists(targetPath));
        } else {
            QFile file(targetPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
        }
    }

    // A small disk that fills, is freed and fills again (updates larger than
    // a page, so that none fits in the last page of the file): each failure is
    // told at once, well within a minute of the last, and so is each return,
    // with the updates left out by serial.
    void aFullDiskIsToldEachTime() {
        if (::geteuid() != 0)
            QSKIP("mounting a small tmpfs needs root");
        QTemporaryDir disk;
        const QByteArray point = QFile::encodeName(disk.path());
        // The tmpfs is mounted over the temporary directory, so only 64 KiB can be filled and the
        // real disk is not touched.
        if (::mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs: ") +
                             QString::fromLocal8Bit(std::strerror(errno))));
        // Made after the directory object, so it runs before it: the mount goes first and then the
        // directory. A detaching unmount also works if a failed check leaves a file open.
        const auto unmount = qScopeGuard([&] { ::umount2(point.constData(), MNT_DETACH); });
        const QString filler = disk.filePath("filler");
        // Appends blocks of 512 bytes until one is not written in full, which means the disk is
        // full. Removing the filler gives the space back. It returns false only if the filler
        // cannot be opened.
        const auto fill = [&] {
            QFile f(filler);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
                return false;
            const QByteArray block(512, 'f');
            while (f.write(block) == block.size()) {
            }
            return true;
        };
        const QString path = disk.filePath("full.rec");
        QList<QByteArray> updates;
        // updates[0] carries #1, so the index is one less than the serial in the messages as long
        // as the updates are appended in order.
        for (int i = 1; i <= 10; ++i)
            updates.append("fm Q0XYZ to APRS #" + QByteArray::number(i) + '\r' +
                           QByteArray(5000, char('a' + i)) + '\r');
        // Declared outside the recorder's scope, because the recorder still sends a status line
        // while it is being destroyed.
        QStringList lines;
        {
            Recorder recorder;
            // With an interval of an hour, no line below can be due to time passing. Each one must
            // come from a change between failing and writing.
            recorder.setReportInterval(3600 * 1000);
            // The lambda runs directly inside append(), so the lines can be checked right after it
            // without turning the event loop.
            connect(&recorder, &Recorder::status, [&](const QString& l) { lines << l; });
            QString error;
            QVERIFY2(recorder.open(path, &error), qPrintable(error));
            recorder.append(updates[0]);
            QVERIFY(fill());
            for (int i = 1; i <= 3; ++i)
                recorder.append(updates[i]);
            // Three updates failed but only the first failure speaks; the others are just counted.
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines[0].startsWith("cannot write the recording " + path + " (No space left"),
                     qPrintable(lines[0]));
            QVERIFY(QFile::remove(filler));
            recorder.append(updates[4]);
            QCOMPARE(lines.size(), 2);
            // The first update that gets through brings the total. It is serial 5, so the gap is 2
            // to 4.
            QCOMPARE(lines[1], "recording to " + path +
                                   " again; 3 update(s) were left out of it: serials 2-4");
            QVERIFY(fill());
            recorder.append(updates[5]);
            QCOMPARE(lines.size(), 3);
            QCOMPARE(lines[2], lines[0]);
            QVERIFY(QFile::remove(filler));
            recorder.append(updates[6]);
            // Serials count each append, written or not: updates[5] was the sixth.
            QCOMPARE(lines.at(3),
                     "recording to " + path + " again; 1 update(s) were left out of it: serials 6");
            QVERIFY(fill());
            recorder.append(updates[7]);
            QCOMPARE(lines.size(), 5);
            QCOMPARE(lines[4], lines[0]);
            QVERIFY(QFile::remove(filler));
            recorder.append(updates[8]);
            recorder.append(updates[9]);
            // Two updates were written after the space came back, but only the first of them
            // announces it.
            QCOMPARE(lines.size(), 6);
            QCOMPARE(lines.at(5),
                     "recording to " + path + " again; 1 update(s) were left out of it: serials 8");
            // Full for good: told at once, and what was left out when it closes.
            QVERIFY(fill());
            recorder.append(updates[0]);
            QCOMPARE(lines.size(), 7);
            QCOMPARE(lines[6], lines[0]);
        }
        QCOMPARE(lines.size(), 8);
        // The tenth update was the last one written, and updates[0], appended again, is serial 11.
        // No later success can report it, so the destructor does.
        QCOMPARE(lines.at(7),
                 "the recording " + path + " ends; 1 update(s) were left out of it: serials 11");

        // What was written replays whole, without a damaged record.
        const Replay r = replayOnce(path);
        QVERIFY2(r.ended, qPrintable(r.error));
        // Exactly the five updates that were not left out, in order.
        QCOMPARE(r.updates,
                 (QList<QByteArray>{updates[0], updates[4], updates[6], updates[8], updates[9]}));
        // A write that ran out of space halfway must leave no part of a record behind; a remnant
        // would be told here as damaged.
        QCOMPARE(r.status.size(), 0);
    }

    // A full disk: one status line for the first failure, none after.
    void failedWritesAreReportedOnce() {
        Recorder recorder;
        QSignalSpy status(&recorder, &Recorder::status);
        QString error;
        // /dev/full opens normally and fails each write with "no space left", so the open succeeds
        // and the trouble starts with the writing.
        QVERIFY(recorder.open("/dev/full", &error));
        for (int i = 0; i < 5; ++i)
            recorder.append("fm A to B\r");
        QCOMPARE(status.size(), 1);
        QVERIFY2(status.at(0).at(0).toString().contains("/dev/full"),
                 qPrintable(status.at(0).at(0).toString()));
        // One failure for each append is the least; the exact number is left open.
        QVERIFY(recorder.failedWrites() >= 5);
    }

    // A FIFO whose reader keeps falling behind fills and drains again and
    // again: its second filling within the interval is held back, and told
    // with the next line after it.
    void aFifoFullAgainIsToldOnceAnInterval() {
        const QString path = dir_.filePath("flap.fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // The read end is opened first, because a FIFO opened for writing without a reader blocks
        // or fails. O_NONBLOCK lets this open return without a writer.
        const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        const auto closeReader = qScopeGuard([&] { ::close(reader); });
        const auto drain = [&] {
            char buffer[65536];
            // The recorder keeps its end open, so an empty FIFO makes the non-blocking read return
            // -1, which ends the loop.
            while (::read(reader, buffer, sizeof buffer) > 0) {
            }
        };
        Recorder recorder;
        recorder.setReportInterval(3600 * 1000);
        QStringList lines;
        connect(&recorder, &Recorder::status, [&](const QString& l) { lines << l; });
        QString error;
        QVERIFY2(recorder.open(path, &error), qPrintable(error));
        const QByteArray update = "fm A to B\r" + QByteArray(1000, 'x') + '\r';
        // Stops at the first failed write, so each filling leaves out exactly one update, the "1
        // update(s)" of the messages. The 1000 tries only guard against a loop without end.
        const auto fillUp = [&] {
            const quint64 before = recorder.failedWrites();
            for (int i = 0; i < 1000 && recorder.failedWrites() == before; ++i)
                recorder.append(update);
            return recorder.failedWrites() > before;
        };
        QVERIFY(fillUp());
        QCOMPARE(lines.size(), 1);
        drain();
        recorder.append(update);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[1].startsWith("recording to " + path + " again; 1 update(s)"),
                 qPrintable(lines[1]));
        QVERIFY(fillUp());
        drain();
        recorder.append(update);
        // Both the second filling and the return after it are silent, since the interval of an
        // hour is not over.
        QCOMPARE(lines.size(), 2);
        // An interval of zero is over at once, so the next append may speak and brings the update
        // left out by the second filling.
        recorder.setReportInterval(0);
        recorder.append(update);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[2].startsWith("recording to " + path + " again; 1 update(s)"),
                 qPrintable(lines[2]));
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
        // A record here takes 1028 bytes. A Linux pipe holds 64 KiB by default, so at most 63 of
        // the 200 fit and more than 100 must fail. A recorder that waited would hang in this loop,
        // as nobody reads until it is over.
        for (int i = 0; i < 200; ++i)
            recorder.append(update);
        QCOMPARE(status.size(), 1);
        QVERIFY(recorder.failedWrites() > 100);

        QByteArray held;
        char buffer[65536];
        // The bytes are read raw, without a LogReader, so a partial record cannot be hidden by the
        // reader dropping it.
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
            held.append(buffer, n);
        ::close(reader);
        QVERIFY(held.startsWith(QByteArray(kRecordSignature) + '\n'));
        QVERIFY(held.endsWith('\n'));
        // The last line feed is cut off first, or split() would add an empty element that is no
        // record.
        const QList<QByteArray> lines = held.chopped(1).split('\n');
        QVERIFY(lines.size() > 10);
        // Starts at 1 because the first line is the signature.
        for (qsizetype i = 1; i < lines.size(); ++i)
            QCOMPARE(decodeRecord(lines[i]), std::optional<QByteArray>(update));
    }

private:
    QTemporaryDir dir_;
};

// Gives a QCoreApplication, whose event loop the signals and waits need, without asking for a
// display.
QTEST_GUILESS_MAIN(TstReplayRecord)
#include "tst_replayrecord.moc"
