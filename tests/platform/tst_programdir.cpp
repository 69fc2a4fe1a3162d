// Where the program keeps its files: the rule on the facts of a start, the
// directory a (symlinked) executable counts as started from, and the files
// a per-user station takes from the installed data directory.
#include "platform/files/programdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using platform::StartFacts;

// Tests the choice of program directory on hand-made facts, and the handling of links and shipped
// files on real files in temporary directories. QTest runs each slot once, or once per row where a
// slot of the same name ending in _data fills a table that QFETCH reads back by column name. The
// rule tests pass all they need in a StartFacts. The shipped file tests instead redirect the whole
// process with setProgramDirectoryForTesting, so the directories they name must be set before the
// calls under test and cleared afterwards.
class TstProgramDir : public QObject {
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void binDirectoryThroughSymlinkedParent();
    void launchDirectory_data();
    void launchDirectory();
    void shippedFiles_data();
    void shippedFiles();
    void providedCopyIsTheOperators();
    void providedCopyNeverThroughALink();
    // QTest calls this after every test and every data row, also when a failed check returned
    // early, so no later test sees an override that names a deleted temporary directory.
    void cleanup() { platform::setProgramDirectoryForTesting({}); }
};

void TstProgramDir::rule_data() {
    QTest::addColumn<QString>("launch");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("system");
    // Rests on the /home/op that rule() puts into facts.home; the two must change together.
    const QString home = QStringLiteral("/home/op/.local/share/skimbrel");
    QTest::addRow("own station") << "/home/op/radio" << true << ""
                                 << "/home/op/radio" << false;
    // XDG_DATA_HOME matters only for a system install: a station keeps its own directory even when
    // it is set.
    QTest::addRow("own station, XDG set") << "/home/op/radio" << true << "/x/data"
                                          << "/home/op/radio" << false;
    QTest::addRow("copied anywhere writable") << "/opt/sk" << true << ""
                                              << "/opt/sk" << false;
    // A directory that cannot be written is enough for a system install, wherever it lies.
    QTest::addRow("read-only directory") << "/opt/sk" << false << "" << home << true;
    QTest::addRow("binary directory") << "/usr/bin" << false << "" << home << true;
    // Root can write the binary directory; it still is a system install.
    QTest::addRow("binary directory, root") << "/usr/bin" << true << "" << home << true;
    QTest::addRow("binary directory, trailing slash") << "/usr/bin/" << true << "" << home << true;
    // The whole path counts, not the last part: /usr/local/bin ends in bin but is not the system's
    // binary directory.
    QTest::addRow("another bin is a station") << "/usr/local/bin" << true << ""
                                              << "/usr/local/bin" << false;
    QTest::addRow("XDG_DATA_HOME") << "/usr/bin" << true << "/x/data"
                                   << "/x/data/skimbrel" << true;
    // Compared as text, so the join must not leave a double slash: /x/data/ gives
    // /x/data/skimbrel.
    QTest::addRow("XDG_DATA_HOME with slash") << "/usr/bin" << true << "/x/data/"
                                              << "/x/data/skimbrel" << true;
    // A relative value would name a different place for each working directory, so the default
    // under home is used.
    QTest::addRow("relative XDG_DATA_HOME ignored") << "/usr/bin" << true << "data" << home << true;
}

void TstProgramDir::rule() {
    QFETCH(QString, launch);
    QFETCH(bool, writable);
    QFETCH(QString, xdg);
    QFETCH(QString, expected);
    QFETCH(bool, system);
    // Every fact is set by hand, so the result does not depend on the machine, the user's rights
    // or the environment.
    StartFacts facts;
    facts.launchDirectory = launch;
    facts.launchDirectoryWritable = writable;
    facts.systemBinDirectory = QStringLiteral("/usr/bin");
    facts.xdgDataHome = xdg;
    facts.home = QStringLiteral("/home/op");
    QCOMPARE(platform::isSystemInstall(facts), system);
    QCOMPARE(platform::programDirectoryFor(facts), expected);
}

// Debian's /bin is a link to usr/bin: a program started as /bin/skimbrel is
// the system install too.
void TstProgramDir::binDirectoryThroughSymlinkedParent() {
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("usr/bin")));
    // QFile::link takes the target first: this makes bin a link to usr/bin.
    QVERIFY(QFile::link(root.filePath(QStringLiteral("usr/bin")),
                        root.filePath(QStringLiteral("bin"))));
    StartFacts facts;
    facts.launchDirectory = root.filePath(QStringLiteral("bin"));
    // Writable on purpose: otherwise the read-only rule alone would make this a system install,
    // and the link would go untested.
    facts.launchDirectoryWritable = true;
    facts.systemBinDirectory = root.filePath(QStringLiteral("usr/bin"));
    facts.home = QStringLiteral("/home/op");
    QVERIFY(platform::isSystemInstall(facts));
}

void TstProgramDir::launchDirectory_data() {
    QTest::addColumn<QString>("started"); // relative to the temporary directory; "" none
    QTest::addColumn<QString>("expected");
    QTest::addRow("the executable itself") << "install/skimbrel"
                                           << "install";
    QTest::addRow("a symlink to it") << "station/skimbrel"
                                     << "station";
    // Two links deep, the answer is still the directory of the name that was used: bin/sk gives
    // bin, not the station directory that the first hop leads to.
    QTest::addRow("a symlink to the link") << "bin/sk"
                                           << "bin";
    // other/skimbrel is a separate file, not a link to the executable, so the name is not believed
    // and the executable's own directory counts.
    QTest::addRow("a name that leads elsewhere") << "other/skimbrel"
                                                 << "install";
    QTest::addRow("a name that leads nowhere") << "gone/skimbrel"
                                               << "install";
    QTest::addRow("no name") << ""
                             << "install";
}

void TstProgramDir::launchDirectory() {
    QFETCH(QString, started);
    QFETCH(QString, expected);
    QTemporaryDir tmp;
    QDir d(tmp.path());
    // The directory gone is not made, which is what the row that leads nowhere needs.
    for (const char* sub : {"install", "station", "bin", "other"})
        QVERIFY(d.mkdir(QLatin1String(sub)));
    const QString exe = d.filePath(QStringLiteral("install/skimbrel"));
    QFile f(exe);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QFile other(d.filePath(QStringLiteral("other/skimbrel")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    QVERIFY(QFile::link(exe, d.filePath(QStringLiteral("station/skimbrel"))));
    QVERIFY(QFile::link(d.filePath(QStringLiteral("station/skimbrel")),
                        d.filePath(QStringLiteral("bin/sk"))));
    // The empty name must stay empty: filePath of an empty string would give the temporary
    // directory itself.
    const QString name = started.isEmpty() ? QString() : d.filePath(started);
    QCOMPARE(platform::launchDirectory(name, exe), d.filePath(expected));
}

void TstProgramDir::shippedFiles_data() {
    QTest::addColumn<bool>("perUser");
    QTest::addColumn<bool>("inStation");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("found"); // "station" or "data"
    QTest::addColumn<bool>("copied");
    QTest::addRow("per-user, only installed") << true << false << true << "data" << true;
    QTest::addRow("per-user, own copy first") << true << true << true << "station" << false;
    // With no file anywhere, the path in the station is still the answer, though nothing exists
    // there.
    QTest::addRow("per-user, nowhere") << true << false << false << "station" << false;
    QTest::addRow("own station never looks further")
        << false << false << true << "station" << false;
}

void TstProgramDir::shippedFiles() {
    QFETCH(bool, perUser);
    QFETCH(bool, inStation);
    QFETCH(bool, installed);
    QFETCH(QString, found);
    QFETCH(bool, copied);
    QTemporaryDir tmp;
    QDir d(tmp.path());
    QVERIFY(d.mkdir(QStringLiteral("station")) && d.mkdir(QStringLiteral("data")));
    auto put = [&](const QString& path, const QByteArray& bytes) {
        // The file closes when the lambda returns, so the bytes are on disk before the calls under
        // test look for them.
        QFile f(d.filePath(path));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    if (inStation)
        put(QStringLiteral("station/packet.ini"), "own");
    if (installed)
        put(QStringLiteral("data/packet.ini"), "shipped");
    // An empty data directory stands for a station of its own; the installed file is then not
    // found even though it was written.
    platform::setProgramDirectoryForTesting(d.filePath(QStringLiteral("station")),
                                            perUser ? d.filePath(QStringLiteral("data"))
                                                    : QString());
    // Asked before the copy is made: afterwards the station would have its own file, and the first
    // row would get station instead of data.
    QCOMPARE(platform::shippedFile(QStringLiteral("packet.ini")),
             d.filePath(found + QStringLiteral("/packet.ini")));
    QCOMPARE(platform::provideShippedFile(QStringLiteral("packet.ini")), copied);
    QFile station(d.filePath(QStringLiteral("station/packet.ini")));
    // A station's own file must survive with its own text, a copy must hold the shipped text, and
    // otherwise no file may have appeared.
    if (inStation || copied) {
        QVERIFY(station.open(QIODevice::ReadOnly));
        QCOMPARE(station.readAll(), QByteArray(inStation ? "own" : "shipped"));
    } else {
        QVERIFY(!station.exists());
    }
}

void TstProgramDir::providedCopyIsTheOperators() {
    QTemporaryDir tmp;
    QDir d(tmp.path());
    QVERIFY(d.mkdir(QStringLiteral("data")));
    QFile shipped(d.filePath(QStringLiteral("data/packet.ini")));
    QVERIFY(shipped.open(QIODevice::WriteOnly));
    shipped.write("x");
    shipped.close();
    // Read-only for everyone, and QFile::copy carries permissions over, so a plain copy would be
    // one the operator could not edit.
    QVERIFY(shipped.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The station does not exist yet: the copy makes it.
    const QString station = d.filePath(QStringLiteral("home/.local/share/skimbrel"));
    platform::setProgramDirectoryForTesting(station, d.filePath(QStringLiteral("data")));
    QVERIFY(platform::provideShippedFile(QStringLiteral("packet.ini")));
    QVERIFY(QFile::permissions(station + QStringLiteral("/packet.ini")) & QFile::WriteOwner);
    // Called only after the permission check, so the write permission seen above comes from the
    // copying alone.
    QCOMPARE(platform::prepareProgramDirectory(), station);
    QVERIFY(QFileInfo(station + QStringLiteral("/text")).isDir());
}

void TstProgramDir::providedCopyNeverThroughALink() {
    // A station's packet.ini that is a link to nothing is left as it is: the
    // copy would make the link's target wherever it points.
    QTemporaryDir tmp;
    QDir d(tmp.path());
    // The directory far exists, so a write through the link would succeed and leave made.ini
    // behind to be noticed.
    QVERIFY(d.mkpath(QStringLiteral("data")) && d.mkpath(QStringLiteral("station")) &&
            d.mkpath(QStringLiteral("far")));
    QFile shipped(d.filePath(QStringLiteral("data/packet.ini")));
    QVERIFY(shipped.open(QIODevice::WriteOnly));
    shipped.write("shipped");
    shipped.close();
    const QString link = d.filePath(QStringLiteral("station/packet.ini"));
    const QString far = d.filePath(QStringLiteral("far/made.ini"));
    QVERIFY(QFile::link(far, link));
    platform::setProgramDirectoryForTesting(d.filePath(QStringLiteral("station")),
                                            d.filePath(QStringLiteral("data")));
    // QFile::exists follows links and reports false for a dangling one, so a bare existence test
    // would take the place for free.
    QVERIFY(!platform::provideShippedFile(QStringLiteral("packet.ini")));
    QVERIFY(!QFileInfo::exists(far));
    // The link itself must remain, neither removed nor replaced by a regular file.
    QCOMPARE(QFileInfo(link).symLinkTarget(), far);
    platform::setProgramDirectoryForTesting({});
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TstProgramDir)
#include "tst_programdir.moc"
