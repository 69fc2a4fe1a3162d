/*
 * Checks what happens when font files are added: unusable ones are refused, an ANSI-charset file
 * is re-marked without changing its size, and windows are told of a font change. The tests run in
 * the order of declaration in one process and share its installed fonts, so those that expect
 * TOLVANE to be missing must stay ahead of the one that adds it. The tests that make files reuse
 * fixed names in one temporary directory and remove the old file first.
 */
#include "fontchangecounter.h"
#include "platform/fonts/fontresources.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <sys/stat.h>

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstFontResources : public QObject {
    Q_OBJECT
private slots:
    void notAFontFile_data();
    void notAFontFile();
    void oddFileNotRead_data();
    void oddFileNotRead();
    void ansiFileMarkedDirect();
    void malformedFilesUnchanged();
    void addsFacesFoundWithoutCase();
    void broadcastReachesTopLevelWindows();

private:
    QTemporaryDir dir_;
};

void TstFontResources::notAFontFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    const QByteArray fon = readFile(TOLVANE_FON);
    // Guards the row cut to 300 bytes: an unreadable font would turn it into a second empty file.
    QVERIFY(fon.size() > 1000);
    QTest::addRow("missing") << QByteArray() << false;
    QTest::addRow("empty") << QByteArray() << true;
    QTest::addRow("text") << QByteArray("MON_DDE_ENABLED=TRUE\r\n") << true;
    QTest::addRow("headers only") << fon.left(300) << true;
    QTest::addRow("MZ and nothing") << QByteArray("MZ") << true;
}

// Nothing added gives 0, and no face appears.
void TstFontResources::notAFontFile() {
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    const QString path = dir_.filePath(QStringLiteral("tolvane.fon"));
    QFile::remove(path);
    if (exists) {
        // The end of this block closes the file, and so flushes it, before it is read below.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QCOMPARE(platform::addFontResource(path), 0);
    QVERIFY(!platform::isFontFaceInstalled(QStringLiteral("TOLVANE")));
}

void TstFontResources::oddFileNotRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::addRow("FIFO, which would block") << "fifo";
    QTest::addRow("symlink to the zero device, which never ends") << "zero";
}

void TstFontResources::oddFileNotRead() {
    QFETCH(QString, kind);
    const QString path = dir_.filePath(QStringLiteral("odd.fon"));
    QFile::remove(path);
    // Neither call replaces an existing path, hence the removal above.
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    // A reader that opened the FIFO would wait for a writer, so a regression can show as a hang
    // instead of a wrong number.
    QCOMPARE(platform::addFontResource(path), 0);
}

// Only the charset byte of each of the six FNT resources changes.
void TstFontResources::ansiFileMarkedDirect() {
    const QByteArray ansi = readFile(ANSI_FON);
    const QByteArray marked = platform::directMappedFon(ansi);
    QCOMPARE(marked.size(), ansi.size());
    int changed = 0;
    for (qsizetype i = 0; i < ansi.size(); ++i) {
        if (ansi[i] != marked[i]) {
            ++changed;
            QCOMPARE(int(ansi[i]), 0);
            QCOMPARE(int(marked[i]), 77);
        }
    }
    QCOMPARE(changed, 6);
    const QByteArray tolvane = readFile(TOLVANE_FON);
    // The host font needs no marking and comes back byte for byte.
    QCOMPARE(platform::directMappedFon(tolvane), tolvane);
}

// Truncated or damaged files come back unchanged in size and never crash
// the reader; one resource cut short is left alone.
void TstFontResources::malformedFilesUnchanged() {
    const QByteArray ansi = readFile(ANSI_FON);
    for (qsizetype n = 0; n < 1200; n += 7) {
        const QByteArray cut = ansi.left(n);
        QCOMPARE(platform::directMappedFon(cut), cut);
    }
    // The fixed seed repeats the same damage on every run, so a failing round can be reproduced.
    QRandomGenerator rng(4711);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bad = ansi;
        for (int k = 0; k < 4; ++k) // damage the headers and tables, where offsets live
            bad[rng.bounded(512)] = char(rng.bounded(256));
        // Damage may leave a resource that can still be marked, so only the size is sure to stay.
        QCOMPARE(platform::directMappedFon(bad).size(), bad.size());
    }
    QByteArray farOffset = ansi;
    // Sets the lowest and highest byte of the little-endian header offset at 0x3C, which then
    // points about 2 GB ahead while staying positive as a signed number.
    farOffset[0x3C] = char(0xFF);
    farOffset[0x3F] = char(0x7F);
    QCOMPARE(platform::directMappedFon(farOffset), farOffset);
}

void TstFontResources::addsFacesFoundWithoutCase() {
    QVERIFY(!platform::isFontFaceInstalled(QStringLiteral("TOLVANE")));
    QVERIFY(platform::addFontResource(TOLVANE_FON) > 0);
    QVERIFY(platform::addFontResource(ANSI_FON) > 0);
    for (const char* face : {"TOLVANE", "TolVane", "Tolvane", "tolvane", "ansihost"})
        QVERIFY2(platform::isFontFaceInstalled(QLatin1String(face)), face);
    // Only case is ignored: a shorter name, a trailing space or an empty name is no match.
    for (const char* face : {"", "TOLVAN", "TOLVANE ", "NoSuchFace"})
        QVERIFY2(!platform::isFontFaceInstalled(QLatin1String(face)), face);
}

void TstFontResources::broadcastReachesTopLevelWindows() {
    QWidget a, b;
    auto* child = new QWidget(&a);
    FontChangeCounter ca, cb, cchild;
    a.installEventFilter(&ca);
    b.installEventFilter(&cb);
    child->installEventFilter(&cchild);
    platform::broadcastFontChange();
    // Sent, not posted: handled before the broadcast returns.
    QCOMPARE(ca.count, 1);
    QCOMPARE(cb.count, 1);
    // The child's own filter sees nothing, since the broadcast goes to top-level widgets.
    QCOMPARE(cchild.count, 0);
}

QTEST_MAIN(TstFontResources)
#include "tst_fontresources.moc"
