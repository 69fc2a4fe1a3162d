// The running log: its records, where it lives, what it never writes
// through, several writers at once, and a disk that fills and frees.
#include "filesizelimit.h"
#include "monitor/core/logrecord.h"
#include "monitor/logwriter.h"
#include "platform/files/programdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using monitor::LogWriter;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

const QRegularExpression
    kStamp(QStringLiteral("== \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\r\n"));

// The log split into its records' texts at its stamp lines; text before the
// first stamp, or a log without one, gives a piece that no test expects.
QList<QByteArray> records(const QByteArray& log) {
    QList<QByteArray> out;
    qsizetype bodyStart = -1;
    for (auto it = kStamp.globalMatch(QString::fromLatin1(log)); it.hasNext();) {
        const auto m = it.next();
        if (bodyStart >= 0)
            out.append(log.mid(bodyStart, m.capturedStart() - bodyStart));
        else if (m.capturedStart() != 0)
            out.append("<no stamp first>");
        bodyStart = m.capturedEnd();
    }
    if (bodyStart >= 0)
        out.append(log.mid(bodyStart));
    else if (!log.isEmpty())
        out.append("<no stamp>");
    return out;
}

// Standard error of this process gathered while it lives.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const QByteArray name = QFile::encodeName(dir_.filePath(QStringLiteral("stderr")));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrCapture() { restore(); }
    QStringList lines() {
        std::fflush(stderr);
        const QByteArray all = readAll(dir_.filePath(QStringLiteral("stderr")));
        QStringList out = QString::fromLocal8Bit(all).split('\n', Qt::SkipEmptyParts);
        return out;
    }
    void restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
        }
    }

private:
    QTemporaryDir dir_;
    int saved_ = -1;
};

} // namespace

class TstLogWriter : public QObject {
    Q_OBJECT
private slots:
    void stamp_data();
    void stamp();
    void recordIsStampThenBytes();
    void healthTellsOnceAndResumption();
    void relativeNameInTextFolder();
    void appendsToEarlierLog();
    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();
    void severalWritersNeverInterleave();
    void fullDiskKeepsWholeRecords();
};

void TstLogWriter::stamp_data() {
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QByteArray>("stamp");
    const QDate d(2026, 12, 24);
    const auto at = [](QDate date, QTime time, int offset) {
        return QDateTime(date, time, Qt::OffsetFromUTC, offset);
    };
    QTest::addRow("UTC") << at(d, QTime(19, 30, 1), 0)
                         << QByteArray("== 2026-12-24 19:30:01 +0000");
    QTest::addRow("east, half hour")
        << at(d, QTime(1, 2, 3), 5 * 3600 + 1800) << QByteArray("== 2026-12-24 01:02:03 +0530");
    QTest::addRow("west, half hour") << at(d, QTime(23, 59, 59), -(3 * 3600 + 1800))
                                     << QByteArray("== 2026-12-24 23:59:59 -0330");
    QTest::addRow("west, ten hours")
        << at(QDate(2027, 1, 1), QTime(0, 0), -36000) << QByteArray("== 2027-01-01 00:00:00 -1000");
    QTest::addRow("east, fourteen hours")
        << at(d, QTime(9, 5, 0), 14 * 3600) << QByteArray("== 2026-12-24 09:05:00 +1400");
    // Under 30 minutes west: the sign must not be lost with the hour 0.
    QTest::addRow("west, minutes only")
        << at(d, QTime(12, 0), -25 * 60) << QByteArray("== 2026-12-24 12:00:00 -0025");
}

void TstLogWriter::stamp() {
    QFETCH(QDateTime, when);
    QFETCH(QByteArray, stamp);
    QCOMPARE(monitor::logStamp(when), stamp);
}

void TstLogWriter::recordIsStampThenBytes() {
    const QDateTime when(QDate(2026, 12, 24), QTime(19, 30, 1), Qt::UTC);
    // The bytes exactly: NUL-free CR LF text, high bytes, no line end at all.
    const QByteArray shown("fm K1ZZ-7 to APRS\r\n\x80\xE9\xFF", 22);
    QCOMPARE(monitor::logRecord(when, shown), "== 2026-12-24 19:30:01 +0000\r\n" + shown);
    QCOMPARE(monitor::logRecord(when, {}), QByteArray("== 2026-12-24 19:30:01 +0000\r\n"));
}

void TstLogWriter::healthTellsOnceAndResumption() {
    monitor::LogHealth h;
    const QString f = QStringLiteral("/x/heard.log");
    QVERIFY(h.written(f).isEmpty());
    const QString first = h.failed(f, QStringLiteral("No space left on device"));
    QVERIFY(first.contains(f));
    QVERIFY(first.contains(QLatin1String("No space left on device")));
    QVERIFY(first.contains(QLatin1String("the watch goes on")));
    QVERIFY(h.failed(f, QStringLiteral("No space left on device")).isEmpty());
    QVERIFY(h.failed(f, QStringLiteral("Input/output error")).isEmpty());
    QCOMPARE(h.written(f),
             QStringLiteral("the log /x/heard.log is written again; 3 records missed"));
    QVERIFY(h.written(f).isEmpty());
    // A later failure is told again, and counted afresh.
    QVERIFY(!h.failed(f, QStringLiteral("No space left on device")).isEmpty());
    QCOMPARE(h.written(f),
             QStringLiteral("the log /x/heard.log is written again; 1 record missed"));
}

void TstLogWriter::relativeNameInTextFolder() {
    QTemporaryDir station;
    platform::setProgramDirectoryForTesting(station.path());
    QCOMPARE(LogWriter::pathFor(QStringLiteral("heard.log")), station.filePath("text/heard.log"));
    QCOMPARE(LogWriter::pathFor(QStringLiteral("a/heard.log")),
             station.filePath("text/a/heard.log"));
    QCOMPARE(LogWriter::pathFor(QStringLiteral("/var/tmp/heard.log")),
             QStringLiteral("/var/tmp/heard.log"));
    {
        // No text/ folder yet: it is made, as a station has it.
        LogWriter log;
        QVERIFY(log.open(QStringLiteral("heard.log")));
        log.write("K1ZZ\r\n");
    }
    const QList<QByteArray> got = records(readAll(station.filePath("text/heard.log")));
    QCOMPARE(got, QList<QByteArray>{"K1ZZ\r\n"});
    {
        // A folder named in full is not made: the name is told as it is.
        StderrCapture err;
        LogWriter log;
        QVERIFY(!log.open(station.filePath("missing/heard.log")));
        QCOMPARE(err.lines(),
                 QStringList{"skimbrel: cannot log to " + station.filePath("missing/heard.log") +
                             ": No such file or directory"});
        QVERIFY(!QFileInfo::exists(station.filePath("missing")));
    }
    platform::setProgramDirectoryForTesting({});
}

void TstLogWriter::appendsToEarlierLog() {
    // Records of an earlier run stay; each write comes at the end, with its
    // bytes as they were shown.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("heard.log"));
    const QByteArray earlier = "== 2026-12-23 08:00:00 +0100\r\nearlier\r\n";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    StderrCapture err;
    {
        LogWriter log;
        QVERIFY(log.open(path));
        log.write("one K1ZZ\r\n");
        log.write(QByteArray("two\0K1ZZ", 8)); // whatever the bytes are
        log.write("three, no line end");
        log.write("four\r\n");
    }
    err.restore();
    const QByteArray all = readAll(path);
    QVERIFY(all.startsWith(earlier));
    QCOMPARE(records(all),
             (QList<QByteArray>{"earlier\r\n", "one K1ZZ\r\n", QByteArray("two\0K1ZZ", 8),
                                "three, no line end", "four\r\n"}));
    QVERIFY(err.lines().isEmpty());
}

void TstLogWriter::refusesWhatIsNoRegularFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addRow("symlink to nothing") << "dangling";
    QTest::addRow("symlink to nothing elsewhere") << "danglingfar";
    QTest::addRow("symlink to a regular file") << "regularlink";
    QTest::addRow("symlink to a directory") << "directorylink";
    QTest::addRow("FIFO") << "fifo";
    QTest::addRow("directory") << "directory";
    QTest::addRow("device") << "device";
}

// Never written through, made, or replaced: the link or node stays as it
// was, and the reason is told.
void TstLogWriter::refusesWhatIsNoRegularFile() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("far"))));
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("heard.log")));
    const QByteArray target = QFile::encodeName(dir.filePath(
        kind == "danglingfar" ? QStringLiteral("far/made.log") : QStringLiteral("other")));
    if (kind == "regularlink") {
        QFile f(QFile::decodeName(target));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept\r\n");
    } else if (kind == "directorylink") {
        QVERIFY(QDir().mkdir(QFile::decodeName(target)));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (kind == "directory") {
        QVERIFY(QDir().mkdir(QFile::decodeName(path)));
    } else if (kind == "device") {
        // Our own node of the null device, so a fault cannot touch the system's.
        if (::mknod(path.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("cannot make a device node here");
    }
    if (kind.endsWith("link") || kind.startsWith("dangling"))
        QCOMPARE(::symlink(target.constData(), path.constData()), 0);
    struct stat before;
    QCOMPARE(::lstat(path.constData(), &before), 0);

    StderrCapture err;
    LogWriter log;
    QVERIFY(!log.open(QFile::decodeName(path)));
    QVERIFY(!log.isOpen());
    const QStringList lines = err.lines();
    err.restore();

    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(QStringLiteral("skimbrel: cannot log to ") +
                                 QFile::decodeName(path) + ": "),
             qPrintable(lines[0]));
    if (kind.endsWith("link") || kind.startsWith("dangling"))
        QVERIFY2(lines[0].endsWith(QLatin1String("it is a symbolic link")), qPrintable(lines[0]));
    else
        QVERIFY2(lines[0].endsWith(QLatin1String("it is not a regular file")) ||
                     kind == "directory",
                 qPrintable(lines[0]));
    struct stat after;
    QCOMPARE(::lstat(path.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    if (kind.startsWith("dangling"))
        QVERIFY(!QFileInfo::exists(QFile::decodeName(target)));
    if (kind == "regularlink")
        QCOMPARE(readAll(QFile::decodeName(target)), QByteArray("kept\r\n"));
}

void TstLogWriter::severalWritersNeverInterleave() {
    // Processes appending records of up to 200 KB at once, far past a pipe's
    // or a page's size: each record is whole and in its writer's order.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.log"));
    constexpr int kWriters = 4, kRecords = 60;
    auto body = [](int writer, int n) {
        const qsizetype size = 1 + (n * 7919 + writer * 104729) % (200 * 1024);
        QByteArray b =
            "writer " + QByteArray::number(writer) + " record " + QByteArray::number(n) + " ";
        b += QByteArray(size, char('a' + writer));
        return b + "\r\n";
    };
    QList<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            LogWriter log;
            if (!log.open(path))
                ::_exit(1);
            for (int n = 0; n < kRecords; ++n)
                log.write(body(w, n));
            ::_exit(0);
        }
        children.append(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const QList<QByteArray> got = records(readAll(path));
    QCOMPARE(got.size(), kWriters * kRecords);
    int next[kWriters] = {};
    for (const QByteArray& r : got) {
        const int w = r.mid(7, 1).toInt();
        QVERIFY(w >= 0 && w < kWriters);
        QCOMPARE(r, body(w, next[w]));
        ++next[w];
    }
}

void TstLogWriter::fullDiskKeepsWholeRecords() {
    // The disk fills part way through a record: the part is taken back, the
    // failure told once, and the first record written again tells how many
    // were missed. The next full disk is told again.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("heard.log"));
    StderrCapture err;
    LogWriter log;
    QVERIFY(log.open(path));
    const QByteArray small = "K1ZZ small\r\n";
    const QByteArray big = "K1ZZ big " + QByteArray(3000, 'b') + "\r\n";
    log.write(small);
    const qint64 sizeBefore = QFileInfo(path).size();
    {
        FileSizeLimit limit(rlim_t(sizeBefore + 1000)); // room for a small one, not a big one
        log.write(big);                                 // cut short, taken back
        log.write(big);                                 // cut short again
        log.write(small);                               // fits
        log.write(big);
    }
    log.write(big);
    {
        FileSizeLimit limit(rlim_t(QFileInfo(path).size())); // no room at all
        log.write(small);
    }
    log.write(small);
    const QStringList lines = err.lines();
    err.restore();

    QCOMPARE(records(readAll(path)), (QList<QByteArray>{small, small, big, small}));
    QCOMPARE(lines.size(), 6);
    for (int i : {0, 2, 4}) {
        QVERIFY2(lines[i].startsWith(QStringLiteral("skimbrel: the log ") + path +
                                     " cannot be written ("),
                 qPrintable(lines[i]));
        QVERIFY2(lines[i].contains(QLatin1String("the watch goes on")), qPrintable(lines[i]));
    }
    QCOMPARE(lines[1],
             QStringLiteral("skimbrel: the log ") + path + " is written again; 2 records missed");
    QCOMPARE(lines[3],
             QStringLiteral("skimbrel: the log ") + path + " is written again; 1 record missed");
    QCOMPARE(lines[5],
             QStringLiteral("skimbrel: the log ") + path + " is written again; 1 record missed");
}

QTEST_GUILESS_MAIN(TstLogWriter)
#include "tst_logwriter.moc"
