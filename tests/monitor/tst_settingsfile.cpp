// The settings file against a real window and real files.
#include "fixture_window.h"

#include "monitor/settingsfile.h"
#include "platform/widgets/textbox.h"

#include <QDir>
#include <QFileInfo>
#include <QWindow>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Compared word for word, double blanks included, so a change to the message has to be made here
// too.
const QString kFirstRun =
    QStringLiteral("There Was No .INI File.  I Have Now Made One, Please Start Me Again So That I "
                   "May Check The DDE Link To Tolvane.");

// What a first run leaves behind when no font size was read: default geometry, Text4 hidden and a
// FONT_SIZE without a value.
const QByteArray kDefaults = "TOP=2670\r\nLEFT=2010\r\nHEIGHT=3405\r\nWIDTH=7455\r\n"
                             "WORD_WRAP=TRUE\r\nFONT_SIZE=\r\n";

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    // Counting Show events also catches a window that was shown and hidden again, which a look at
    // its visibility afterwards would miss.
    int shows = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        shows += e->type() == QEvent::Show ? 1 : 0;
        // False lets the event go on to the widget, so watching it changes nothing.
        return false;
    }
};

} // namespace

// These tests use a real window and real files, so they cover what the reader and writer alone
// cannot: when a file is made, replaced or left alone, and what the window then shows.
class TstSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void firstRun_data();
    void firstRun();
    void firstRunCannotCreate_data();
    void firstRunCannotCreate();
    void oddFileLeftAlone_data();
    void oddFileLeftAlone();
    void symlinkToRegularFile();
    void readApplies();
    void emptyFileAppliesNothing();
    void roundTripUnderFrame_data();
    void roundTripUnderFrame();
    void failedWriteKeepsOldFile();
};

void TstSettingsFile::firstRun_data() {
    QTest::addColumn<QByteArray>("before"); // "" : no file at all
    QTest::addColumn<QByteArray>("after");
    QTest::addRow("no file") << QByteArray() << kDefaults;
    // TOP=1 and WORD_WRAP=FALSE are read before the fault, yet neither survives: the file that
    // replaces this one holds the defaults.
    QTest::addRow("geometry not a number")
        << QByteArray("TOP=1\r\nWORD_WRAP=FALSE\r\nLEFT=abc\r\n") << kDefaults;
    // Unlike the geometry, a good font size read before the fault is carried into the new file.
    QTest::addRow("font size read before the fault is kept")
        << QByteArray("FONT_SIZE=17\r\nWIDTH=x\r\n")
        << QByteArray("TOP=2670\r\nLEFT=2010\r\nHEIGHT=3405\r\nWIDTH=7455\r\n"
                      "WORD_WRAP=TRUE\r\nFONT_SIZE=17\r\n");
    // Written back, it would make every later start a first run.
    QTest::addRow("font size not a number is dropped")
        << QByteArray("WORD_WRAP=FALSE\r\nFONT_SIZE=abc\r\n") << kDefaults;
    // Past the bound nothing of it is applied; being a regular file, it is replaced.
    QTest::addRow("too large") << QByteArray("TOP=1\r\nWORD_WRAP=FALSE\r\nX=" +
                                             QByteArray(1024 * 1024, 'x') + "\r\n")
                               << kDefaults;
}

void TstSettingsFile::firstRun() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    WindowFixture fx;
    // An empty "before" writes no file. A file that exists but is empty is another case, held by
    // emptyFileAppliesNothing.
    if (!before.isEmpty())
        fx.writeFile(fx.iniPath(), before);
    auto w = fx.makeWindow();
    ShowCounter shown;
    // Installed before the read, so that a window shown during it is counted.
    w->installEventFilter(&shown);

    // False even though a good file now exists: this start is over, and the next one reads the
    // file.
    QVERIFY(!monitor::ReadSettingsFile(*w));

    QCOMPARE(fx.messages.size(), 1);
    QCOMPARE(fx.messages[0].text, kFirstRun);
    QCOMPARE(fx.messages[0].caption, QStringLiteral("SKIMBREL"));
    QCOMPARE(fx.messages[0].visibleWindows, 0);
    // The message has to come up alone, without the main window ever appearing behind it.
    QCOMPARE(shown.shows, 0);
    QCOMPARE(fx.ends, 1);
    QCOMPARE(WindowFixture::readFile(fx.iniPath()), after);
    // This holds for each row, even the one that keeps FONT_SIZE=17 in the file. The comparison
    // goes through shownSize() because the size a face shows can differ from the one chosen.
    QCOMPARE(w->Text4->font().pointSizeF(), fx.shownSize(11));
    // The window is not shown here, so isVisible() would be false whatever the state of Text4.
    // isVisibleTo() tells whether Text4 would appear along with its window.
    QVERIFY(!w->Text4->isVisibleTo(w.get()));
}

void TstSettingsFile::firstRunCannotCreate_data() {
    QTest::addColumn<bool>("underRegularFile");
    QTest::addRow("directory below a regular file") << true;
    QTest::addRow("read-only directory") << false;
}

void TstSettingsFile::firstRunCannotCreate() {
    QFETCH(bool, underRegularFile);
    WindowFixture fx;
    QString station = fx.path(QStringLiteral("station"));
    if (underRegularFile) {
        // Fails for root as well: no directory can be made below a file.
        fx.writeFile(fx.path(QStringLiteral("notadir")), "x");
        station = fx.path(QStringLiteral("notadir/station"));
    } else {
        QVERIFY(QDir().mkdir(station));
        // The owner may list and enter the directory but not create a file in it.
        QVERIFY(QFile::setPermissions(station, QFile::ReadOwner | QFile::ExeOwner));
        // Root can write whatever the permission bits say, so the file would be made after all and
        // this row would prove nothing. access() asks about the user who really runs the test.
        if (::access(QFile::encodeName(station).constData(), W_OK) == 0)
            QSKIP("directory permissions do not bind this user (root)");
    }
    // Set before the window is made and the file is read, so that both work with the station
    // folder.
    platform::setProgramDirectoryForTesting(station);
    auto w = fx.makeWindow();

    QVERIFY(!monitor::ReadSettingsFile(*w));

    // Built from the station folder, because the settings file is looked for there in this test
    // and the message must name that very path.
    const QString ini = station + QStringLiteral("/skimbrel.ini");
    QCOMPARE(fx.messages.size(), 1);
    QCOMPARE(fx.messages[0].text,
             QStringLiteral("There Was No .INI File, And I Could Not Make One.  The Settings File "
                            "Could Not Be Created As ") +
                 ini);
    QCOMPARE(fx.messages[0].caption, QStringLiteral("SKIMBREL"));
    // The program ends here as well, just as after a first run that could make its file.
    QCOMPARE(fx.ends, 1);
    QVERIFY(!QFile::exists(ini));
    // Gives back the write permission taken above. In the other row the path does not exist, so
    // the call changes nothing.
    QFile::setPermissions(station, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TstSettingsFile::oddFileLeftAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::addRow("symlink to a device") << "device";
    QTest::addRow("FIFO") << "fifo";
    QTest::addRow("symlink to a FIFO") << "fifolink";
    QTest::addRow("directory") << "directory";
    QTest::addRow("symlink to nothing") << "dangling";
    QTest::addRow("symlink to nothing in another directory") << "danglingfar";
}

// Read, a device never ends and a FIFO blocks; replaced, it would be lost
// (a disaster for a device when run as root). A link to nothing, written
// through, would make a file wherever it points. None of that happens: the
// first-run path runs and says that no file could be made.
void TstSettingsFile::oddFileLeftAlone() {
    QFETCH(QString, kind);
    WindowFixture fx;
    const QByteArray ini = QFile::encodeName(fx.iniPath());
    // The name must not begin with "skimbrel", or the directory listing further down would count
    // it.
    const QByteArray other = QFile::encodeName(fx.path(QStringLiteral("other")));
    if (kind == "device") {
        // A node of our own for the zero device, so that a fault would
        // replace it rather than the system's.
        if (::mknod(other.constData(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
            // Root gets no fallback to the system's own device, since root could really replace
            // it. Other users go on with a link to it.
            if (::geteuid() == 0)
                QSKIP("cannot make a device node here");
            QCOMPARE(::symlink("/dev/zero", ini.constData()), 0);
        } else {
            QCOMPARE(::symlink(other.constData(), ini.constData()), 0);
        }
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(ini.constData(), 0600), 0);
    } else if (kind == "fifolink") {
        // The FIFO sits behind a link here, so a check of the link's own type alone would not find
        // it.
        QCOMPARE(::mkfifo(other.constData(), 0600), 0);
        QCOMPARE(::symlink(other.constData(), ini.constData()), 0);
    } else if (kind == "dangling") {
        QCOMPARE(::symlink(other.constData(), ini.constData()), 0);
    } else if (kind == "danglingfar") {
        // The directory exists and only the file in it is absent, so a write through the link
        // would succeed and be noticed.
        QVERIFY(QDir().mkdir(fx.path(QStringLiteral("far"))));
        const QByteArray far = QFile::encodeName(fx.path(QStringLiteral("far/made.ini")));
        QCOMPARE(::symlink(far.constData(), ini.constData()), 0);
    } else {
        QVERIFY(QDir().mkdir(fx.iniPath()));
    }
    struct stat before;
    // lstat() describes the link itself. stat() would follow it, and would fail for a link to
    // nothing.
    QCOMPARE(::lstat(ini.constData(), &before), 0);
    auto w = fx.makeWindow();

    // That the call returns at all is part of the test: opening a FIFO with no writer can block,
    // and the zero device has no end.
    QVERIFY(!monitor::ReadSettingsFile(*w));

    QCOMPARE(fx.messages.size(), 1);
    QCOMPARE(fx.messages[0].text,
             QStringLiteral("There Was No .INI File, And I Could Not Make One.  The Settings File "
                            "Could Not Be Created As ") +
                 fx.iniPath());
    QCOMPARE(fx.ends, 1);
    QVERIFY(!monitor::WriteSettingsFile(*w)); // nor does a later save touch it
    struct stat after;
    QCOMPARE(::lstat(ini.constData(), &after), 0);
    // A new file renamed into place would bring another inode. The mode holds the file type too,
    // so together they show that the same object is still there.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    // QDir::System is needed for FIFOs, devices and broken links to be listed. With hidden entries
    // included, the single name also shows that no temporary file was left beside it.
    QCOMPARE(QDir(fx.dir.path())
                 .entryList({QStringLiteral("skimbrel*")},
                            QDir::AllEntries | QDir::System | QDir::Hidden),
             QStringList{"skimbrel.ini"});
    // The link's target was never made.
    QVERIFY(!QFileInfo::exists(QFile::decodeName(other)) || kind != "dangling");
    // Checked for each kind, though only "danglingfar" has a link that points there.
    QVERIFY(!QFileInfo::exists(fx.path(QStringLiteral("far/made.ini"))));
    if (kind.startsWith("dangling"))
        QVERIFY(QFileInfo(fx.iniPath()).isSymLink());
}

// Read through to its file, but never written: the file and the link stay
// as they were.
void TstSettingsFile::symlinkToRegularFile() {
    WindowFixture fx;
    const QString real = fx.path(QStringLiteral("real.ini"));
    fx.writeFile(real, "TOP=1500\r\nLEFT=750\r\nHEIGHT=4500\r\nWIDTH=9000\r\n"
                       "WORD_WRAP=TRUE\r\nFONT_SIZE=12\r\n");
    QVERIFY(QFile::link(real, fx.iniPath()));
    auto w = fx.makeWindow();

    QVERIFY(monitor::ReadSettingsFile(*w));
    QCOMPARE(w->outerTop(), 1500.0);
    // Differs from the 1500 in the file, so a write through the link would show in the last check.
    w->setOuterTop(600);
    // The save is refused because the path is a link, although its target is an ordinary file that
    // could be written.
    QVERIFY(!monitor::WriteSettingsFile(*w));

    // Neither the read nor the refused save brings up a message.
    QVERIFY(fx.messages.isEmpty());
    QVERIFY(QFileInfo(fx.iniPath()).isSymLink());
    QCOMPARE(QFileInfo(fx.iniPath()).symLinkTarget(), real);
    QVERIFY(WindowFixture::readFile(real).startsWith("TOP=1500\r\nLEFT=750\r\n"));
}

void TstSettingsFile::readApplies() {
    WindowFixture fx;
    // The last line has an unknown key and ends in a lone CR; it must not disturb the six before
    // it.
    fx.writeFile(fx.iniPath(), "TOP=1500\r\nLEFT=750\r\nHEIGHT=4500\r\nWIDTH=9000\r\n"
                               "WORD_WRAP=FALSE\r\nFONT_SIZE=17\r\nextra=1\r");
    auto w = fx.makeWindow();

    QVERIFY(monitor::ReadSettingsFile(*w));

    QVERIFY(fx.messages.isEmpty());
    QCOMPARE(fx.ends, 0);
    // The window hands the values back in twips, as they stand in the file.
    QCOMPARE(w->outerTop(), 1500.0);
    QCOMPARE(w->outerLeft(), 750.0);
    QCOMPARE(w->outerHeight(), 4500.0);
    QCOMPARE(w->outerWidth(), 9000.0);
    QVERIFY(w->Text4->isVisibleTo(w.get()));
    QCOMPARE(w->Text4->font().pointSizeF(), fx.shownSize(17));
    // One FONT_SIZE sets both text boxes, whichever of them is in view.
    QCOMPARE(w->Text2->font().pointSizeF(), fx.shownSize(17));
    QCOMPARE(w->state.FontSizeSetting.text(), QStringLiteral("17"));
}

void TstSettingsFile::emptyFileAppliesNothing() {
    WindowFixture fx;
    fx.writeFile(fx.iniPath(), "");
    auto w = fx.makeWindow();
    const double sizeBefore = w->Text4->font().pointSizeF();

    // An empty file is a valid one that changes nothing. It must not be taken for a missing file,
    // which would start a first run.
    QVERIFY(monitor::ReadSettingsFile(*w));

    QVERIFY(fx.messages.isEmpty());
    QVERIFY(!w->state.FontSizeSetting.hasValue());
    QCOMPARE(w->Text4->font().pointSizeF(), sizeBefore);
    QVERIFY(monitor::WriteSettingsFile(*w));
    const QByteArray written = WindowFixture::readFile(fx.iniPath());
    // Only the end is compared, because the file gave no geometry to expect. On failure the bytes
    // written are printed.
    QVERIFY2(written.endsWith("\r\nWORD_WRAP=TRUE\r\nFONT_SIZE=\r\n"), written.constData());
}

void TstSettingsFile::roundTripUnderFrame_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<float>("shownSize"); // 0: FONT_SIZE comes back as it was
    // Each number is a multiple of 15, so at 15 twips a pixel nothing is lost in rounding: 1500,
    // 3000, 4500 and 9000 are 100, 200, 300 and 600 pixels.
    const QByteArray wrapping = "TOP=1500\r\nLEFT=3000\r\nHEIGHT=4500\r\nWIDTH=9000\r\n"
                                "WORD_WRAP=FALSE\r\nFONT_SIZE=";
    const QByteArray plain = "TOP=600\r\nLEFT=450\r\nHEIGHT=3405\r\nWIDTH=7455\r\n"
                             "WORD_WRAP=TRUE\r\nFONT_SIZE=";
    QTest::addRow("wrapping view, a size the face has") << wrapping + "12\r\n" << 12.0f;
    QTest::addRow("wrapping view writes the size it shows") << wrapping + "17\r\n" << 17.0f;
    // Text4 is hidden in this row and the next, so the setting's text goes back as it was read,
    // and "17.0" does not turn into "17".
    QTest::addRow("other size kept as text") << plain + "10.5\r\n" << 0.0f;
    QTest::addRow("number form kept") << plain + "17.0\r\n" << 0.0f;
}

void TstSettingsFile::roundTripUnderFrame() {
    // The offscreen platform frames its windows, as a window manager would.
    QFETCH(QByteArray, file);
    QFETCH(float, shownSize);
    WindowFixture fx;
    fx.writeFile(fx.iniPath(), file);
    auto w = fx.makeWindow();
    QVERIFY(monitor::ReadSettingsFile(*w));
    // The outer rectangle in pixels, taken before the window is shown, so it is what the file
    // asked for and not what the platform made of it.
    const QRect asked(
        platform::twipsToPixels(w->outerLeft()), platform::twipsToPixels(w->outerTop()),
        platform::twipsToPixels(w->outerWidth()), platform::twipsToPixels(w->outerHeight()));

    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The margins are known only some time after the window is shown. Until then the frame's
    // rectangle cannot be told from the window's own.
    QTRY_VERIFY(!w->windowHandle()->frameMargins().isNull());
    QTRY_COMPARE(w->frameGeometry(), asked);
    // The saved size includes the frame, so the inside is smaller by the margins. Taking it for
    // the inner size would make the window grow by its frame at each start.
    QCOMPARE(w->geometry().size(), asked.size().shrunkBy(w->windowHandle()->frameMargins()));

    w->close(); // the exit path writes the file
    QCOMPARE(fx.ends, 1);
    QByteArray expected = file;
    if (shownSize > 0) {
        // FONT_SIZE is the last line, so the last equals sign is its own. All up to that sign is
        // kept, and the value after it is replaced by the size really shown.
        expected = file.left(file.lastIndexOf('=') + 1) +
                   font::FontSizeSetting::formatNumber(fx.shownSize(shownSize)).toLatin1() + "\r\n";
    }
    QCOMPARE(WindowFixture::readFile(fx.iniPath()), expected);
}

void TstSettingsFile::failedWriteKeepsOldFile() {
    WindowFixture fx;
    const QByteArray old = "TOP=0\r\nLEFT=0\r\nHEIGHT=3405\r\nWIDTH=7455\r\nWORD_WRAP=TRUE\r\n"
                           "FONT_SIZE=12\r\n";
    fx.writeFile(fx.iniPath(), old);
    auto w = fx.makeWindow();
    QVERIFY(monitor::ReadSettingsFile(*w));
    // Makes the new contents differ from the old, so that an unchanged file proves the old one was
    // kept.
    w->setOuterTop(15000);
    {
        FileSizeLimit limit(16); // the write stops part way through
        QVERIFY(!monitor::WriteSettingsFile(*w));
    }
    QCOMPARE(WindowFixture::readFile(fx.iniPath()), old);
    // The part already written must not stay behind under a temporary name either.
    QCOMPARE(QDir(fx.dir.path()).entryList({QStringLiteral("skimbrel*")}, QDir::Files),
             QStringList{"skimbrel.ini"});
}

// Real windows are made here, so a full application object is needed, unlike in the tests that run
// without a window.
QTEST_MAIN(TstSettingsFile)
#include "tst_settingsfile.moc"
