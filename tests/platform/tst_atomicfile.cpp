// Replacing a file at once, and what is never replaced: whatever the path is
// when it is not a regular file. Settings and captures both save this way.
#include "platform/files/atomicfile.h"
#include "platform/files/regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as "<missing>", so a comparison tells it from a file that is
// there but empty.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Each _data slot feeds the rows to the slot of the same name. Every row runs in a temporary
// directory of its own, so nothing one row makes is seen by another.
class TstAtomicFile : public QObject {
    Q_OBJECT
private slots:
    void replaces_data();
    void replaces();
    void leavesOddFileAlone_data();
    void leavesOddFileAlone();
    void readsOnlyRegularFiles_data();
    void readsOnlyRegularFiles();
};

void TstAtomicFile::replaces_data() {
    QTest::addColumn<QString>("kind");
    QTest::addRow("new file") << "new";
    QTest::addRow("regular file") << "regular";
}

void TstAtomicFile::replaces() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    const QString target = dir.filePath("target.txt");
    // The "new" row makes nothing here, so the call under test has to create the file. In the
    // other row f closes at the end of the block, which puts the old text on disk before it is
    // replaced.
    if (kind == "regular") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier\r\n");
    }

    QVERIFY(platform::writeFileAtomically(path, "new\r\n"));

    // The old text has 9 bytes and the new one 5, so writing over the old file without cutting it
    // would leave "new\r\ner\r\n" and fail here.
    QCOMPARE(readAll(path), QByteArray("new\r\n"));
    QVERIFY(!QFileInfo(path).isSymLink());
}

void TstAtomicFile::leavesOddFileAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::addRow("FIFO") << "fifo";
    QTest::addRow("symlink to a FIFO") << "fifolink";
    QTest::addRow("device") << "device";
    QTest::addRow("symlink to a device") << "devicelink";
    QTest::addRow("directory") << "directory";
    QTest::addRow("symlink to a directory") << "directorylink";
    QTest::addRow("symlink to a regular file") << "regularlink";
    QTest::addRow("symlink to nothing") << "danglinglink";
}

// A capture chosen onto a device, or a settings file linked to one: written
// through, the device would get the bytes; replaced, it would be gone. A link
// to a regular file, or to none, would have that file written or made
// wherever the link points.
void TstAtomicFile::leavesOddFileAlone() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("out.txt"));
    const QByteArray other = QFile::encodeName(dir.filePath("other"));
    // The start of kind says what is made, the ending "link" that out.txt only points to it.
    // "device" makes the node at out.txt itself; "devicelink" makes it at other. "danglinglink"
    // matches no branch below, so its target never exists.
    const QByteArray made = kind.endsWith("link") ? other : path;
    if (kind.startsWith("fifo")) {
        QCOMPARE(::mkfifo(made.constData(), 0600), 0);
    } else if (kind.startsWith("device")) {
        // Our own node of the null device, so a fault cannot touch the system's.
        if (::mknod(made.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("cannot make a device node here");
    } else if (kind.startsWith("regular")) {
        QFile f(QFile::decodeName(made));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier\r\n");
    } else if (kind.startsWith("directory")) {
        QVERIFY(QDir().mkdir(QFile::decodeName(made)));
    }
    if (kind.endsWith("link"))
        QCOMPARE(::symlink(other.constData(), path.constData()), 0);
    // lstat() looks at the link itself, not at what it points to, so a link replaced by a file is
    // noticed too.
    struct stat before;
    QCOMPARE(::lstat(path.constData(), &before), 0);

    QVERIFY(!platform::writeFileAtomically(QFile::decodeName(path), "new\r\n"));

    struct stat after;
    QCOMPARE(::lstat(path.constData(), &after), 0);
    // A file renamed over the path would bring its own inode. The mode holds the file type as
    // well, so even a reused inode number would not hide the change.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    // No temporary left beside it.
    const auto all = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
    // A link whose target exists makes two entries, every other kind one. For the dangling link, a
    // count of 2 would mean that the target had been created. QDir::System is needed to list
    // FIFOs, devices and broken links.
    QCOMPARE(QDir(dir.path()).entryList(all).size(),
             kind.endsWith("link") && kind != "danglinglink" ? 2 : 1);
    // Writing through the link would leave the link's inode and mode as they were, so only the
    // target's text can show it.
    if (kind == "regularlink")
        QCOMPARE(readAll(QFile::decodeName(other)), QByteArray("earlier\r\n"));
}

void TstAtomicFile::readsOnlyRegularFiles_data() {
    QTest::addColumn<QString>("kind");
    // The bound is inclusive, and a longer file is refused, not cut: 10 bytes are read with a
    // bound of 10, while a bound of 9 gives nothing.
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<QByteArray>("content"); // "<none>": nothing read
    const QByteArray none = "<none>";
    QTest::addRow("regular file") << "regular" << qint64(16) << QByteArray("0123456789");
    QTest::addRow("exactly the bound") << "regular" << qint64(10) << QByteArray("0123456789");
    QTest::addRow("one byte past the bound") << "regular" << qint64(9) << none;
    QTest::addRow("empty") << "empty" << qint64(16) << QByteArray("");
    QTest::addRow("symlink to a regular file") << "link" << qint64(16) << QByteArray("0123456789");
    QTest::addRow("missing") << "missing" << qint64(16) << none;
    QTest::addRow("FIFO, which would block") << "fifo" << qint64(16) << none;
    QTest::addRow("symlink to the zero device") << "zero" << qint64(16) << none;
    QTest::addRow("directory") << "directory" << qint64(16) << none;
}

void TstAtomicFile::readsOnlyRegularFiles() {
    QFETCH(QString, kind);
    QFETCH(qint64, bound);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath("in.txt");
    const QString target = dir.filePath("target.txt");
    if (kind == "regular" || kind == "link" || kind == "empty") {
        QFile f(kind == "link" ? target : path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kind == "empty" ? "" : "0123456789");
    }
    // QFile::link() makes its second argument the link and its first the target; the text was
    // written to the target above.
    if (kind == "link")
        QVERIFY(QFile::link(target, path));
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // This device never reaches an end, so a reader that only looked for end of file would not
    // return.
    if (kind == "zero")
        QVERIFY(QFile::link("/dev/zero", path));
    if (kind == "directory")
        QVERIFY(QDir().mkdir(path));

    const std::optional<QByteArray> got = platform::readRegularFile(path, bound);

    // An empty optional becomes the marker, which keeps a refused file apart from an empty one
    // that was read.
    QCOMPARE(got.value_or("<none>"), content);
}

QTEST_GUILESS_MAIN(TstAtomicFile)
#include "tst_atomicfile.moc"
