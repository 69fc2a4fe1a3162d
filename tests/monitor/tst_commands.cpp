// The toolbar commands on a shown main window, with real files and the
// real Save As dialog answered by the test.
#include "fixture_window.h"

#include "platform/widgets/button3d.h"
#include "platform/widgets/linkbox.h"
#include "platform/widgets/saveasdialog.h"
#include "platform/widgets/textbox.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>

using monitor::frmfilt;

namespace {

// Bytes of every kind a view can hold: CR LF, high Windows-1252 bytes.
const QByteArray kMonitorText = "fm K1ABC to CQ ctl UI^\r\n\x80\xE9\xFF beacon\r\n";

// Answers the Save As dialog: selects `file` (when not empty) and accepts,
// or rejects; keeps what the dialog was asked to show.
struct DialogAnswer {
    // The handler reads file and accept when the dialog comes up, not at install(), so a test may
    // set them at any time before the command.
    QString file;
    bool accept = true;
    // Counts the dialogs, so a test can tell one from none or two; the fields below describe the
    // latest one.
    int shown = 0;
    QString title;
    QStringList filters;
    QString selectedFilter;
    QString directory;
    QString defaultSuffix;
    bool confirmsOverwrite = false;
    bool saves = false;
    // The patterns the dialog's file list uses while the second filter is picked; stays empty when
    // the combo box or the model is not found.
    QStringList allFilesPatterns;

    // The handler keeps a pointer to this object, so the object must stay where it is until its
    // destructor takes the handler away. What the handler returns stands for the user's Save or
    // Cancel.
    void install() {
        platform::setSaveAsHandlerForTesting([this](QFileDialog& d) {
            ++shown;
            title = d.windowTitle();
            filters = d.nameFilters();
            selectedFilter = d.selectedNameFilter();
            directory = d.directory().absolutePath();
            defaultSuffix = d.defaultSuffix();
            confirmsOverwrite = !d.testOption(QFileDialog::DontConfirmOverwrite);
            saves = d.acceptMode() == QFileDialog::AcceptSave;
            // Found by the object name it has inside Qt's own dialog; without such a child the
            // filter step is skipped.
            if (auto* types = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
                // Index 1 is the second filter. Setting the index does not emit activated(), the
                // signal sent when a user picks an entry, so it is emitted by hand.
                types->setCurrentIndex(1);
                emit types->activated(1); // as the user picking it
                if (auto* model = d.findChild<QFileSystemModel*>())
                    allFilesPatterns = model->nameFilters();
                // Goes back to the first filter before a file is selected, so the probing above
                // does not decide how the dialog is left.
                types->setCurrentIndex(0);
                emit types->activated(0);
            }
            if (!file.isEmpty())
                d.selectFile(file);
            return accept ? QDialog::Accepted : QDialog::Rejected;
        });
    }
    // Without this a later dialog would call a handler whose object is gone.
    ~DialogAnswer() { platform::setSaveAsHandlerForTesting({}); }
};

} // namespace

// Each test sets up a WindowFixture, gets its window from shownWindow(), gives a command by
// Alt+letter or by a click on the toolbar button, and then checks the views, files, messages or
// focus. The order of the locals matters: fixture, window, then DialogAnswer. They are destroyed
// in reverse, so the window goes while the fixture's directory and handlers are still in place.
class TstCommands : public QObject {
    Q_OBJECT
private slots:
    void clearWhileText4Shown();
    void wrapTwice();
    void captDialog();
    void capt_data();
    void capt();
    void captCancelTouchesNothing();
    void captRightAfterBurst_data();
    void captRightAfterBurst();
    void captCannotWrite_data();
    void captCannotWrite();
    void captOntoSymlink_data();
    void captOntoSymlink();
    void exit_data();
    void exit();

private:
    std::unique_ptr<frmfilt> shownWindow(WindowFixture& fx);
    static void arrive(frmfilt& w, const QByteArray& text);
    static void press(QWidget* focus, char letter);
};

// Makes the "text" folder in which the Save As dialog opens and which most capture tests look
// into. The fixture must outlive the window returned.
std::unique_ptr<frmfilt> TstCommands::shownWindow(WindowFixture& fx) {
    QDir(fx.dir.path()).mkdir(QStringLiteral("text"));
    auto w = fx.makeWindow();
    w->show();
    w->activateWindow();
    // Only a warning, but the focus checks depend on it: QApplication::focusWidget() reports a
    // widget of the active window.
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("window not active");
    w->Text3->setFocus();
    return w;
}

// Setting Text1 plays the part of arriving data: the window adds it to Text2 and Text4 before
// setText() returns, as captRightAfterBurst() relies on. The watched text is set first, and the
// callers' texts all contain it.
void TstCommands::arrive(frmfilt& w, const QByteArray& text) {
    w.state.WatchText = "K1ABC";
    w.Text1->setText(text);
}

void TstCommands::press(QWidget* focus, char letter) {
    // Qt's letter keys are consecutive, so 'w' is Key_A + 22, which is Key_W. The letter must be
    // lower case: 'X' would give Key_A - 9, the key for the digit 8.
    QTest::keyClick(focus, Qt::Key(Qt::Key_A + (letter - 'a')), Qt::AltModifier);
}

// Clear empties Text2 alone, even while Text4 is the view on the screen. The second arrival then
// shows that both views still take new text.
void TstCommands::clearWhileText4Shown() {
    WindowFixture fx;
    auto w = shownWindow(fx);
    arrive(*w, "K1ABC first");
    press(w->Text3, 'w');
    QTRY_VERIFY(w->Text4->isVisible());
    const QByteArray before = w->Text4->text();

    press(w->Text3, 'c');
    QTRY_VERIFY(w->Text2->text().isEmpty());
    QCOMPARE(w->Text4->text(), before); // the view on the screen is unchanged
    QTRY_COMPARE(QApplication::focusWidget(), w->Text3);

    arrive(*w, "K1ABC second");
    press(w->Text3, 'w');
    QTRY_VERIFY(!w->Text4->isVisible());
    // Text2 holds only what arrived since Clear; Text4 holds everything.
    QVERIFY(w->Text2->text().contains("second"));
    // If Text4 held A at Clear and B arrived later, Text2 is B and Text4 must be AB. The texts are
    // far too short for the cut that long views get.
    QCOMPARE(before + w->Text2->text(), w->Text4->text());
}

// Text4 starts hidden, so the first click shows it and the second hides it. Text2 stays visible
// throughout, and switching changes the text of neither view.
void TstCommands::wrapTwice() {
    WindowFixture fx;
    auto w = shownWindow(fx);
    w->Text2->setText("two");
    w->Text4->setText("four");
    for (bool shown : {true, false}) {
        QTest::mouseClick(w->Command3D5, Qt::LeftButton);
        QCOMPARE(w->Text4->isVisible(), shown);
        QVERIFY(w->Text2->isVisible());
        QCOMPARE(QApplication::focusWidget(), w->Text3);
    }
    QCOMPARE(w->Text2->text(), QByteArray("two"));
    QCOMPARE(w->Text4->text(), QByteArray("four"));
}

// Cancels the dialog, since only what it offers matters here; capt() checks what gets written.
void TstCommands::captDialog() {
    WindowFixture fx;
    auto w = shownWindow(fx);
    DialogAnswer answer;
    answer.accept = false;
    answer.install();

    press(w->Text3, 'a');
    QTRY_COMPARE(answer.shown, 1);
    QCOMPARE(answer.title, QStringLiteral("Save To File"));
    QCOMPARE(answer.filters, (QStringList{QStringLiteral("Text Files (*.txt)"),
                                          QStringLiteral("All Files (*.*)")}));
    QCOMPARE(answer.selectedFilter, QStringLiteral("Text Files (*.txt)"));
    QCOMPARE(answer.allFilesPatterns, QStringList{QStringLiteral("*")}); // lists "log" too
    QCOMPARE(answer.directory, fx.path(QStringLiteral("text")));
    // With a default suffix the dialog would turn "log" into another name; the "name without
    // extension" row of capt_data() checks the resulting file.
    QCOMPARE(answer.defaultSuffix, QString());
    QVERIFY(answer.confirmsOverwrite);
    QVERIFY(answer.saves);
    QTRY_COMPARE(QApplication::focusWidget(), w->Text3);
}

void TstCommands::capt_data() {
    QTest::addColumn<QByteArray>("text4");
    QTest::addColumn<QString>("name"); // as typed in the dialog, in text/
    QTest::addColumn<QString>("file"); // the file that must hold the capture
    QTest::addColumn<QByteArray>("existing");
    QTest::addRow("view text then CR LF") << kMonitorText << "cap.txt"
                                          << "text/cap.txt" << QByteArray();
    // The capture is the view's text plus CR LF, so an empty view still gives a file, of two
    // bytes.
    QTest::addRow("empty view writes CR LF") << QByteArray() << "empty.txt"
                                             << "text/empty.txt" << QByteArray();
    QTest::addRow("name without extension") << kMonitorText << "log"
                                            << "text/log" << QByteArray();
    // The fixture's temporary directory does not exist yet when rows are made, so %1 holds its
    // place until capt() fills it in.
    QTest::addRow("full path elsewhere") << kMonitorText << "%1/other.cap"
                                         << "other.cap" << QByteArray();
    // The old file has 5000 bytes and the capture 7, "short" plus CR LF, so any old byte left
    // behind would show.
    QTest::addRow("existing file replaced, not appended")
        << QByteArray("short") << "old.txt"
        << "text/old.txt" << QByteArray(5000, 'x');
}

void TstCommands::capt() {
    QFETCH(QByteArray, text4);
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QByteArray, existing);
    WindowFixture fx;
    auto w = shownWindow(fx);
    // An empty "existing" means that no file is there beforehand.
    if (!existing.isEmpty())
        fx.writeFile(fx.path(file), existing);
    // The views hold different texts, so the file shows that the capture comes from Text4,
    // although that view is hidden here.
    w->Text2->setText("only in Text2");
    w->Text4->setText(text4);
    DialogAnswer answer;
    // arg() is called only when there is a %1 to fill, as Qt prints a warning otherwise.
    answer.file = name.contains(QLatin1String("%1")) ? name.arg(fx.dir.path()) : name;
    answer.install();

    press(w->Text3, 'a');
    QTRY_COMPARE(answer.shown, 1);
    // Compared without waiting: the write has to be done in the same event that showed the dialog.
    QCOMPARE(WindowFixture::readFile(fx.path(file)), text4 + "\r\n");
    // For "log" this looks for log.txt, for "cap.txt" for cap.txt.txt: no extension may be added
    // to the chosen name.
    QVERIFY(!QFile::exists(fx.path(file) + QStringLiteral(".txt")));
    QVERIFY(fx.messages.isEmpty());
    QCOMPARE(QApplication::focusWidget(), w->Text3);
}

void TstCommands::captCancelTouchesNothing() {
    WindowFixture fx;
    auto w = shownWindow(fx);
    const QString earlier = fx.path(QStringLiteral("text/earlier.txt"));
    fx.writeFile(earlier, "earlier capture\r\n");
    w->Text4->setText(kMonitorText);
    DialogAnswer answer;
    answer.file = earlier; // picked, then cancelled
    answer.accept = false;
    answer.install();

    QTest::mouseClick(w->Command3D6, Qt::LeftButton);
    QCOMPARE(answer.shown, 1);
    QCOMPARE(WindowFixture::readFile(earlier), QByteArray("earlier capture\r\n"));
    // The listing also shows that the cancelled command left no new file of any name.
    QCOMPARE(QDir(fx.path(QStringLiteral("text"))).entryList(QDir::Files),
             QStringList{QStringLiteral("earlier.txt")});
    QVERIFY(fx.messages.isEmpty());
    QCOMPARE(QApplication::focusWidget(), w->Text3);
}

void TstCommands::captRightAfterBurst_data() {
    QTest::addColumn<bool>("text4Shown");
    QTest::addRow("Text4 hidden") << false;
    QTest::addRow("Text4 shown") << true;
}

// A capture that follows a burst of arrivals at once, before any frame has
// drawn them, holds every byte the wrapping view has, cut included.
void TstCommands::captRightAfterBurst() {
    QFETCH(bool, text4Shown);
    WindowFixture fx;
    auto w = shownWindow(fx);
    // Set directly, not through the wrap command; a hidden view must be as complete as a shown
    // one.
    w->Text4->setVisible(text4Shown);
    QByteArray expected;
    for (int i = 0; i < 1200; ++i) {
        const QByteArray line = "K1ABC beacon " + QByteArray::number(i) + "\r\n";
        arrive(*w, line);
        expected += line;
        if (expected.size() > 15000)
            expected = expected.right(8000);
    }
    QCOMPARE(w->Text4->text(), expected);
    DialogAnswer answer;
    answer.file = QStringLiteral("burst.txt");
    answer.install();

    QTest::mouseClick(w->Command3D6, Qt::LeftButton);
    QCOMPARE(answer.shown, 1);
    QCOMPARE(WindowFixture::readFile(fx.path(QStringLiteral("text/burst.txt"))), expected + "\r\n");
    QVERIFY(fx.messages.isEmpty());
}

void TstCommands::captCannotWrite_data() {
    QTest::addColumn<bool>("interrupted");
    QTest::addRow("folder below a regular file") << false;
    QTest::addRow("disk full part way, earlier capture kept") << true;
}

void TstCommands::captCannotWrite() {
    QFETCH(bool, interrupted);
    WindowFixture fx;
    auto w = shownWindow(fx);
    QString target;
    const QByteArray earlier = "earlier capture\r\n";
    if (interrupted) {
        target = fx.path(QStringLiteral("text/earlier.txt"));
        fx.writeFile(target, earlier);
    } else {
        // "plain" is a regular file, so no path below it can be created, whatever rights the user
        // has.
        fx.writeFile(fx.path(QStringLiteral("plain")), "x");
        target = fx.path(QStringLiteral("plain/cap.txt")); // fails for root too
    }
    // Far more than the 100 bytes allowed below, so the write cannot finish.
    w->Text4->setText(QByteArray(4000, 'k'));
    DialogAnswer answer;
    answer.file = target;
    answer.install();

    {
        // The limit holds for the whole process, so it is made only for the row that needs it and
        // ends with this block, before the checks.
        std::optional<FileSizeLimit> limit;
        if (interrupted)
            limit.emplace(100);
        QTest::mouseClick(w->Command3D6, Qt::LeftButton);
    }
    QCOMPARE(answer.shown, 1);
    QCOMPARE(fx.messages.size(), 1);
    QCOMPARE(fx.messages[0].text, QStringLiteral("I Could Not Write The Text To ") + target);
    QCOMPARE(fx.messages[0].caption, QStringLiteral("SKIMBREL"));
    if (interrupted) {
        // The earlier capture must survive whole, so new text may not go straight into it; the
        // listing below shows that no partial file stays beside it either.
        QCOMPARE(WindowFixture::readFile(target), earlier);
        QCOMPARE(QDir(fx.path(QStringLiteral("text"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("earlier.txt")});
    } else {
        QVERIFY(!QFile::exists(target));
    }
    QCOMPARE(QApplication::focusWidget(), w->Text3);
}

void TstCommands::captOntoSymlink_data() {
    QTest::addColumn<bool>("targetExists");
    QTest::addRow("symlink to a file elsewhere") << true;
    // A link to nothing is the case where simply opening the path for writing would create the
    // missing target.
    QTest::addRow("symlink to nothing") << false;
}

// Chosen in the dialog, a link is neither written through nor replaced: its
// target is not made or changed, and the user is told.
void TstCommands::captOntoSymlink() {
    QFETCH(bool, targetExists);
    WindowFixture fx;
    auto w = shownWindow(fx);
    QVERIFY(QDir().mkdir(fx.path(QStringLiteral("elsewhere"))));
    const QString real = fx.path(QStringLiteral("elsewhere/real.txt"));
    const QString link = fx.path(QStringLiteral("text/link.txt"));
    if (targetExists)
        fx.writeFile(real, "kept\r\n");
    // The first argument is what the link points to; it need not exist.
    QVERIFY(QFile::link(real, link));
    w->Text4->setText(kMonitorText);
    DialogAnswer answer;
    answer.file = link;
    answer.install();

    QTest::mouseClick(w->Command3D6, Qt::LeftButton);

    QCOMPARE(answer.shown, 1);
    QCOMPARE(fx.messages.size(), 1);
    QCOMPARE(fx.messages[0].text, QStringLiteral("I Could Not Write The Text To ") + link);
    // Still a link, and to the same place, so it was not replaced by a regular file.
    QCOMPARE(QFileInfo(link).symLinkTarget(), real);
    if (targetExists)
        QCOMPARE(WindowFixture::readFile(real), QByteArray("kept\r\n"));
    else
        QVERIFY(!QFileInfo::exists(real));
    // QDir::System is needed because Qt leaves broken links out of a listing without it.
    QCOMPARE(QDir(fx.path(QStringLiteral("text")))
                 .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("link.txt")});
    QCOMPARE(QApplication::focusWidget(), w->Text3);
}

void TstCommands::exit_data() {
    QTest::addColumn<bool>("text4Shown");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QByteArray>("tail"); // the last two lines written
    // Text4 shown: the size it really shows; hidden: the stored choice.
    QTest::addRow("Text4 shown, Alt+X")
        << true << true << QByteArray("WORD_WRAP=FALSE\r\nFONT_SIZE=10.5\r\n");
    QTest::addRow("Text4 shown, click")
        << true << false << QByteArray("WORD_WRAP=FALSE\r\nFONT_SIZE=10.5\r\n");
    QTest::addRow("Text2 shown, Alt+X")
        << false << true << QByteArray("WORD_WRAP=TRUE\r\nFONT_SIZE=11\r\n");
    QTest::addRow("Text2 shown, click")
        << false << false << QByteArray("WORD_WRAP=TRUE\r\nFONT_SIZE=11\r\n");
}

void TstCommands::exit() {
    QFETCH(bool, text4Shown);
    QFETCH(bool, byKey);
    QFETCH(QByteArray, tail);
    WindowFixture fx;
    auto w = shownWindow(fx);
    // The stored choice is 11 while both views are given 10.5 below, so the number in the file
    // tells which of the two was saved. As Text2 has 10.5 as well, the 11 expected with Text4
    // hidden cannot have come from the visible view.
    w->state.FontSizeSetting = font::FontSizeSetting::fromNumber(11);
    // The size a view really shows can differ from the choice.
    for (platform::TextBox* view : {w->Text2, w->Text4}) {
        QFont f = view->font();
        f.setPointSizeF(10.5);
        view->setFont(f);
    }
    w->Text4->setVisible(text4Shown);
    // Taken before the command, to have the position and size that it should save.
    const QRect frame = w->frameGeometry();

    if (byKey)
        press(w->Text3, 'x');
    else
        QTest::mouseClick(w->Command3D4, Qt::LeftButton);
    // The fixture counts the request to end instead of ending, so the test lives on to read the
    // file.
    QTRY_COMPARE(fx.ends, 1);

    // Positions and sizes are saved in twips, at the 15 per pixel the fixture sets: a frame 400
    // pixels wide gives WIDTH=6000. The frame counts, borders and title bar included.
    const QByteArray head = QStringLiteral("TOP=%1\r\nLEFT=%2\r\nHEIGHT=%3\r\nWIDTH=%4\r\n")
                                .arg(frame.y() * 15)
                                .arg(frame.x() * 15)
                                .arg(frame.height() * 15)
                                .arg(frame.width() * 15)
                                .toLatin1();
    // Compares the whole file, so an extra line or another order of the six fails too.
    QCOMPARE(WindowFixture::readFile(fx.iniPath()), head + tail);
}

// Widgets need a full QApplication, which this macro creates before the tests run.
QTEST_MAIN(TstCommands)
#include "tst_commands.moc"
