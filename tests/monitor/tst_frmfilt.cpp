// The main window on the offscreen platform: layout, keys, focus, the watch
// and the filter into both views.
#include "monitor/frmfilt.h"
#include "platform/graphics/twips.h"
#include "platform/system/ansi.h"
#include "platform/system/endprogram.h"
#include "platform/widgets/button3d.h"
#include "platform/widgets/colors.h"
#include "platform/widgets/linkbox.h"
#include "platform/widgets/textbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <unistd.h>

using monitor::frmfilt;

namespace {

// Counts calls of the handler that initTestCase installs. init() sets it back to 0 before each
// test row, so escCloses can expect exactly 1.
int g_ended = 0;

// A shown, active main window with an interior of w × h pixels.
std::unique_ptr<frmfilt> shownWindow(int w = 489, int h = 201) {
    auto win = std::make_unique<frmfilt>();
    win->setWindowTitle(QStringLiteral("Skimbrel V1.02"));
    win->resize(w, h);
    win->show();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // checks depend on this step and on the wait after it.
    QApplication::setActiveWindow(win.get());
    // A timeout only warns: QVERIFY returns without a value and cannot be used in a function that
    // returns one. The checks in the calling test then report what went wrong.
    if (!QTest::qWaitForWindowActive(win.get()))
        qWarning("window did not become active");
    return win;
}

// The letters repeat every 26 bytes (letters(28) ends in "zab"), so a cut at a wrong offset
// changes the content as well as the length.
QByteArray letters(int n) {
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char('a' + i % 26));
    return b;
}

} // namespace

// QTest runs initTestCase once, and init before every row of every test. Each test builds its own
// window, so only the twips ratio, the end handler and the zeroed counter are shared between them.
class TstFrmfilt : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { g_ended = 0; }

    void controlsAsLaidOut();
    void layout6000x3000();
    void tooLowKeepsPositions();
    void tabOrder_data();
    void tabOrder();
    void escCloses_data();
    void escCloses();
    void typingInViewDiscarded_data();
    void typingInViewDiscarded();
    void deleteInViewStillDeletes();
    void setStartsWatch_data();
    void setStartsWatch();
    void editingEndsWatch();
    void altSPressesSet();
    void enterDoesNotPressSet();
    void activationFocusesInput();
    void arrivalsReachBothViews();
    void capOnEachViewAlone();
    void selectionReplacedByCaretAtEnd();
    void hugeArrivalEndsAtCap();
    void burstWithinOneFrame_data();
    void burstWithinOneFrame();
    void arrivalShownOncePerShownArrival();
    void callsignSet_data();
    void callsignSet();
    void patternSet_data();
    void patternSet();
    void patternLimitToldOncePerWatch();
    void arrivalShownInFull();
    void ownGeometryLetsNoArrivalIn_data();
    void ownGeometryLetsNoArrivalIn();
};

namespace {

// What a view holds after `out` is appended: cut to its last 8000 bytes
// once past 15000.
void appendCapped(QByteArray& view, const QByteArray& out) {
    // The cap is tested after the append and only above 15000: 14990 + 10 bytes stay whole, while
    // 14990 + 20 = 15010 bytes shrink to the last 8000.
    view += out;
    if (view.size() > 15000)
        view = view.right(8000);
}

// The caret is checked in both measures: the cursor's place in the document, where a line end is
// one character, and the byte offset into text(), where CR LF is two. The last condition asks that
// the view has also scrolled to the caret.
bool caretAloneAtEnd(platform::TextBox& view) {
    const QTextCursor c = view.pictureCursor();
    return !c.hasSelection() && c.atEnd() && view.caretPosition() == view.length() &&
           view.viewport()->rect().contains(view.cursorRect());
}

} // namespace

void TstFrmfilt::initTestCase() {
    // At 15 twips per pixel the expected pixel values below do not depend on the screen: 400
    // pixels are 6000 twips.
    platform::setTwipsPerPixelForTesting(15);
    // With this handler in place the end of the program becomes a count, and the test process
    // lives on to check it.
    platform::setEndProgramHandlerForTesting([](int) { ++g_ended; });
}

void TstFrmfilt::controlsAsLaidOut() {
    frmfilt w;
    // The ampersand marks the Alt key of the button, Alt+S here; the trailing space is part of the
    // caption.
    QCOMPARE(w.Command3D1->text(), QStringLiteral("&Set "));
    QCOMPARE(w.Command3D6->text(), QStringLiteral("C&apt"));
    QCOMPARE(w.Command3D4->text(), QStringLiteral("E&xit"));
    // The window is not shown in this test, so isVisible() would be false for every control.
    // isHidden() tells only whether the control itself was hidden.
    QVERIFY(w.Text4->isHidden());
    QVERIFY(w.Text1->isHidden());
    QVERIFY(!w.Text2->isHidden());
    QCOMPARE(w.Text2->geometry(), QRect(0, 0, 489, 161));
    QCOMPARE(w.Text3->font().family(), QStringLiteral("MS Sans Serif"));
    QVERIFY(w.Text3->font().bold());
    QCOMPARE(w.Text3->font().pointSizeF(), 9.75);
    // Buttons alternate red and blue from left to right.
    const platform::Button3D* leftToRight[] = {w.Command3D1, w.Command3D2, w.Command3D3,
                                               w.Command3D5, w.Command3D6, w.Command3D7,
                                               w.Command3D4};
    // Colour values carry red in the low byte, so 0x000000FF is red and 0x00FF0000 is blue. Even
    // places in the row (0, 2, 4, 6) are red and odd ones blue; Command3D4 comes last because it
    // stands rightmost.
    for (int i = 0; i < 7; ++i)
        QCOMPARE(platform::textColorValue(leftToRight[i]), i % 2 ? 0x00FF0000u : 0x000000FFu);
    QCOMPARE(w.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    // Text4 lies above Text2.
    const auto kids = w.children();
    // Qt paints siblings in the order of the children list, so the later one covers the earlier.
    // Both views take the same rectangle in the layout, so this order decides which one is seen.
    QVERIFY(kids.indexOf(w.Text4) > kids.indexOf(w.Text2));
    QVERIFY(!w.Command3D1->isDefault() && !w.Command3D1->autoDefault());
}

// In twips, a width of 6000 gives the input W / 4 = 1500 (100 pixels), the first button a left
// edge of 1500 + 150 = 1650 (110 pixels), and each button a width of W / 10 = 600 (40 pixels).
void TstFrmfilt::layout6000x3000() {
    auto w = shownWindow(400, 200);
    QCOMPARE(w->Text2->geometry(), QRect(0, 0, 400, 163));
    QCOMPARE(w->Text4->geometry(), QRect(0, 0, 400, 163));
    QCOMPARE(w->Text3->geometry(), QRect(7, 170, 100, 25));
    QCOMPARE(w->Command3D1->geometry(), QRect(110, 170, 40, 25));
    QCOMPARE(w->Command3D2->x(), 150);
    QCOMPARE(w->Command3D3->x(), 190);
    QCOMPARE(w->Command3D5->x(), 230);
    QCOMPARE(w->Command3D6->x(), 270);
    QCOMPARE(w->Command3D7->x(), 310);
    QCOMPARE(w->Command3D4->geometry(), QRect(350, 170, 40, 25));
}

void TstFrmfilt::tooLowKeepsPositions() {
    auto w = shownWindow(400, 200);
    const QRect set = w->Command3D1->geometry();
    w->resize(600, 86);                      // 1290 twips: below the threshold
    QTRY_COMPARE(w->size(), QSize(600, 86)); // its resize event has run with it
    QCOMPARE(w->Command3D1->geometry(), set);
    // The window is now 600 pixels wide while the view keeps 400: below the threshold the views
    // are left alone too, not just the buttons.
    QCOMPARE(w->Text2->width(), 400);
    w->resize(600, 300); // back up: laid out again
    QTRY_COMPARE(w->Text2->width(), 600);
    // At 600 pixels, 9000 / 4 + 9000 / 40 = 2250 + 225 = 2475 twips, which is 165 pixels.
    QCOMPARE(w->Command3D1->x(), 150 + 15); // W / 4 + W / 40 at 9000 twips
}

void TstFrmfilt::tabOrder_data() {
    QTest::addColumn<bool>("wrapShown");
    QTest::addRow("Text4 hidden") << false;
    QTest::addRow("Text4 shown") << true;
}

void TstFrmfilt::tabOrder() {
    QFETCH(bool, wrapShown);
    auto w = shownWindow();
    // Hidden widgets are passed over by Tab, so Text4 is a stop only when it is shown.
    w->Text4->setVisible(wrapShown);
    w->Text3->setFocus();
    QList<QWidget*> expected = {w->Command3D1, w->Command3D2, w->Command3D3, w->Command3D4,
                                w->Command3D5};
    if (wrapShown)
        expected << w->Text4;
    // The list ends with Text3, where the walk began, which proves that the order closes into a
    // ring. Text2 is no stop in either row, and Command3D4 comes fourth among the buttons although
    // it stands at the right end.
    expected << w->Command3D6 << w->Command3D7 << w->Text3;
    for (QWidget* next : expected) {
        // Each key goes to whichever control has the focus at that moment, so one wrong stop fails
        // at once instead of shifting the rest.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TstFrmfilt::escCloses_data() {
    QTest::addColumn<QString>("control");
    for (const char* name : {"Text3", "Text2", "Text4", "Command3D1", "Command3D7"})
        QTest::addRow("%s", name) << QString::fromLatin1(name);
}

void TstFrmfilt::escCloses() {
    QFETCH(QString, control);
    auto w = shownWindow();
    // Text4 starts hidden and could not take the focus for its own row; it is shown in every row
    // to keep them alike.
    w->Text4->show();
    // findChild looks for the object name, so these rows rely on each control carrying its
    // member's name as object name. The check after it stops the test if one does not.
    auto* target = w->findChild<QWidget*>(control);
    QVERIFY(target);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key_Escape);
    QCOMPARE(g_ended, 1); // exit path ran and ended the program
    QVERIFY(!w->isVisible());
}

void TstFrmfilt::typingInViewDiscarded_data() {
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    // Two views times three keys make six rows. The text column holds the character that the key
    // event carries along with the key code.
    for (const char* v : {"Text2", "Text4"}) {
        QTest::addRow("%s letter", v) << QString::fromLatin1(v) << int(Qt::Key_A) << "a";
        QTest::addRow("%s Enter", v) << QString::fromLatin1(v) << int(Qt::Key_Return) << "\r";
        QTest::addRow("%s Backspace", v)
            << QString::fromLatin1(v) << int(Qt::Key_Backspace) << "\b";
    }
}

void TstFrmfilt::typingInViewDiscarded() {
    QFETCH(QString, view);
    QFETCH(int, key);
    QFETCH(QString, text);
    auto w = shownWindow();
    w->Text4->show();
    auto* box = w->findChild<platform::TextBox*>(view);
    box->setText("held\r\ntext");
    // Offset 4 lies just after "held", so any key that got through would change the text: a letter
    // or Enter would insert there, and Backspace would take the "d".
    box->setCaretPosition(4);
    box->setFocus();
    // The event is built by hand so that it carries exactly the character of the row, "\r" and
    // "\b" included.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
    QCOMPARE(box->text(), QByteArray("held\r\ntext"));
    QCOMPARE(QApplication::focusWidget(), w->Text3);
    QCOMPARE(w->Text3->text(), QString()); // the character reached no control
}

// Delete and End are not treated as typing: they act on the view and leave the focus there.
void TstFrmfilt::deleteInViewStillDeletes() {
    auto w = shownWindow();
    w->Text2->setText("ab\r\ncd");
    w->Text2->setFocus();
    // Offset 2 is just before CR LF. Delete takes the pair as one line end, leaving "abcd" with 4
    // bytes and not a lone LF.
    w->Text2->setCaretPosition(2);
    QTest::keyClick(w->Text2, Qt::Key_Delete);
    QCOMPARE(w->Text2->text(), QByteArray("abcd"));
    QCOMPARE(QApplication::focusWidget(), w->Text2);
    QTest::keyClick(w->Text2, Qt::Key_End);
    QCOMPARE(w->Text2->caretPosition(), 4);
}

void TstFrmfilt::setStartsWatch_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("watch");
    QTest::addColumn<QString>("caption");
    // An empty input starts no watch and keeps the plain caption. Three spaces do count as a text
    // to watch for here, unlike in callsignSet, where the match is by callsign.
    QTest::addRow("empty") << QString() << QByteArray() << "Skimbrel V1.02";
    QTest::addRow("spaces") << "   " << QByteArray("   ")
                            << "'   '  -:Is Being Watched For By Skimbrel V1.02";
    QTest::addRow("callsign") << "ABC" << QByteArray("ABC")
                              << "'ABC'  -:Is Being Watched For By Skimbrel V1.02";
    // The watch is kept as ANSI bytes, so the accented letter is the single byte 0xE9 there, while
    // the caption shows it as Unicode.
    QTest::addRow("latin-1") << QString::fromUtf8("caf\u00e9") << QByteArray("caf\xe9")
                             << QString::fromUtf8(
                                    "'caf\u00e9'  -:Is Being Watched For By Skimbrel V1.02");
}

void TstFrmfilt::setStartsWatch() {
    QFETCH(QString, input);
    QFETCH(QByteArray, watch);
    QFETCH(QString, caption);
    auto w = shownWindow();
    w->Text3->setText(input);
    // The focus starts on another button, so finding it in Text3 at the end shows that Set moved
    // it.
    w->Command3D2->setFocus();
    QTest::mouseClick(w->Command3D1, Qt::LeftButton);
    QCOMPARE(w->state.WatchText, watch);
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(platform::textColorValue(w->Text3),
             watch.isEmpty() ? platform::kColorWindowText : 0x000000FFu);
    QCOMPARE(QApplication::focusWidget(), w->Text3);
}

void TstFrmfilt::editingEndsWatch() {
    auto w = shownWindow();
    w->Text3->setText("ABC");
    w->Command3D1->click();
    QCOMPARE(w->state.WatchText, QByteArray("ABC"));
    w->Text3->setFocus();
    // The caret goes behind the "C" first, so that Backspace takes that letter and leaves "AB".
    w->Text3->end(false);
    QTest::keyClick(w->Text3, Qt::Key_Backspace);
    QVERIFY(w->state.WatchText.isEmpty());
    QCOMPARE(w->windowTitle(), QStringLiteral("Skimbrel V1.02"));
    QCOMPARE(platform::textColorValue(w->Text3), platform::kColorWindowText);
    // Retyping the same text does not bring the watch back.
    QTest::keyClicks(w->Text3, "C");
    QCOMPARE(w->Text3->text(), QStringLiteral("ABC"));
    // The arrival holds the very text that the input shows again, and still nothing may be added:
    // only Set starts a watch.
    w->Text1->setText("xxABCxx");
    QCOMPARE(w->Text2->text(), QByteArray());
}

void TstFrmfilt::altSPressesSet() {
    auto w = shownWindow();
    w->Text3->setFocus();
    QTest::keyClicks(w->Text3, "Q0XYZ");
    QCOMPARE(w->Text3->text(), QStringLiteral("Q0XYZ"));
    QTest::keyClick(w->Text3, Qt::Key_S, Qt::AltModifier);
    // The click may be carried out only once the event loop runs, so the check is retried. The
    // text compared after it shows that the S did not go into the input.
    QTRY_COMPARE(w->state.WatchText, QByteArray("Q0XYZ"));
    QCOMPARE(w->Text3->text(), QStringLiteral("Q0XYZ"));
}

void TstFrmfilt::enterDoesNotPressSet() {
    auto w = shownWindow();
    w->Text3->setText("ABC");
    w->Text3->setFocus();
    QTest::keyClick(w->Text3, Qt::Key_Return);
    // The key is handled as it is sent; what it may have queued runs here.
    QCoreApplication::processEvents();
    QVERIFY(w->state.WatchText.isEmpty());
}

void TstFrmfilt::activationFocusesInput() {
    auto w = shownWindow();
    QWidget other;
    other.show();
    // Left to itself, Qt gives the focus back to the control that last had it, which would be this
    // button. Text3 having it at the end is therefore the window's own doing.
    w->Command3D5->setFocus();
    QApplication::setActiveWindow(&other);
    QTRY_VERIFY(!w->isActiveWindow());
    QApplication::setActiveWindow(w.get());
    QTRY_VERIFY(w->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), w->Text3);
}

void TstFrmfilt::arrivalsReachBothViews() {
    auto w = shownWindow();
    w->Text3->setText("ABC");
    w->Command3D1->click();
    // Setting Text1 stands in for an arrival from the link. A text ending in CR gets its LF at
    // once, and the LF that opens a later arrival is dropped, so a pair split over two arrivals
    // comes out as one line end.
    w->Text1->setText("xxABCxx\r");
    w->Text1->setText("no match\r");
    w->Text1->setText("\nABC yy\r");
    w->Text1->setText("\nABC yy\r"); // the same text again is a new arrival
    const QByteArray expected("xxABCxx\r\nABC yy\r\nABC yy\r\n");
    QCOMPARE(w->Text2->text(), expected);
    QCOMPARE(w->Text4->text(), expected);
    QCOMPARE(w->Text2->caretPosition(), expected.size());
    // Here the picture has one character for each CR LF: 25 bytes in the view, 22 characters in
    // the document.
    QCOMPARE(w->Text2->pictureText(), QStringLiteral("xxABCxx\nABC yy\nABC yy\n"));
}

void TstFrmfilt::capOnEachViewAlone() {
    auto w = shownWindow();
    w->Text3->setText("A");
    w->Command3D1->click();
    const QByteArray first = "A" + letters(14997) + "\r\n"; // 15000: kept whole
    w->Text1->setText(first);
    QCOMPARE(w->Text2->length(), 15000);
    QCOMPARE(w->Text4->length(), 15000);
    w->Text2->setText({}); // what Clear does: the views now differ in length
    // Text4 would reach 15004 bytes and is cut to 8000, while Text2, emptied just before, holds
    // only these 4.
    w->Text1->setText("A1\r\n");
    QCOMPARE(w->Text4->length(), 8000);
    QCOMPARE(w->Text4->text(), (first + "A1\r\n").right(8000));
    QCOMPARE(w->Text4->caretPosition(), 8000);
    QCOMPARE(w->Text2->text(), QByteArray("A1\r\n"));
    // The cut may begin with the LF of a CR LF pair; the bytes stay exact.
    const QByteArray tail = "A" + letters(7996) + "\r\n"; // 7999 bytes
    // Text2 now has 1000 bytes and Text4 still 8000. The next 7999 bytes bring Text2 to 8999,
    // below the cap, and Text4 to 15999, whose last 8000 begin with the LF of "A1\r\n".
    w->Text2->setText(letters(1000));
    w->Text1->setText(tail);
    QCOMPARE(w->Text4->length(), 8000);
    QVERIFY(w->Text4->text().startsWith("\n"));
    QCOMPARE(w->Text2->length(), 1000 + tail.size());
}

void TstFrmfilt::selectionReplacedByCaretAtEnd() {
    auto w = shownWindow();
    w->Text3->setText("Z");
    w->Command3D1->click();
    w->Text1->setText("Z one\r\n");
    QTextCursor c = w->Text2->pictureCursor();
    c.setPosition(0);
    // Three characters are selected. An append that wrote over the selection would lose "Z o", so
    // the full text is compared first.
    c.setPosition(3, QTextCursor::KeepAnchor);
    w->Text2->setTextCursor(c);
    w->Text1->setText("Z two\r\n");
    QCOMPARE(w->Text2->text(), QByteArray("Z one\r\nZ two\r\n"));
    QVERIFY(!w->Text2->pictureCursor().hasSelection());
    QCOMPARE(w->Text2->caretPosition(), w->Text2->length());
}

void TstFrmfilt::hugeArrivalEndsAtCap() {
    auto w = shownWindow();
    w->Text3->setText("Q0XYZ");
    w->Command3D1->click();
    QByteArray arrival;
    // Lines end in lone CRs here, each of which becomes CR LF on the way in. The view must still
    // end with a complete "-\r\n" at exactly 8000 bytes.
    while (arrival.size() < 6 * 1024 * 1024)
        arrival += "fm Q0XYZ-1 to APRS ctl UI^ pid F0\r!4903.50N/07201.75W-\r";
    w->Text1->setText(arrival);
    QCOMPARE(w->Text2->length(), 8000);
    QCOMPARE(w->Text4->length(), 8000);
    QVERIFY(w->Text2->text().endsWith("-\r\n"));
    QCOMPARE(w->Text2->caretPosition(), 8000);
}

void TstFrmfilt::burstWithinOneFrame_data() {
    QTest::addColumn<bool>("wrapShown");
    QTest::addRow("Text2 shown, Text4 hidden") << false;
    QTest::addRow("Text4 shown over Text2") << true;
}

// A burst of arrivals, the caps crossed on the way, handled before any frame:
// the bytes are exact after every arrival; the view on the screen catches up
// within a frame, the other one only when it is shown or read.
void TstFrmfilt::burstWithinOneFrame() {
    QFETCH(bool, wrapShown);
    auto w = shownWindow();
    w->Text4->setVisible(wrapShown);
    w->Text3->setText("Q0XYZ");
    w->Command3D1->click();
    w->Text1->setText("Q0XYZ first\r"); // its LF is added, and the next LF dropped
    QVERIFY(w->Text2->pictureText().startsWith("Q0XYZ"));
    platform::TextBox* seen = wrapShown ? w->Text4 : w->Text2;
    platform::TextBox* unseen = wrapShown ? w->Text2 : w->Text4;
    QTextCursor c = seen->pictureCursor();
    c.setPosition(0);
    // A selection and a view scrolled to the top are the state that the arrivals have to undo:
    // afterwards the caret must stand alone at the end, in sight.
    c.setPosition(5, QTextCursor::KeepAnchor);
    seen->setTextCursor(c);
    seen->verticalScrollBar()->setValue(0);

    QByteArray text2 = w->Text2->text();
    QByteArray text4 = w->Text4->text();
    // With some 20 bytes per arrival, 1500 of them pass the 15000 mark and, after the cut to 8000,
    // pass it again.
    for (int i = 0; i < 1500; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Lone CRs and LFs, a CR whose LF comes in the next arrival.
        w->Text1->setText(i % 3 ? "fm Q0XYZ-" + n + " to APRS\r" : "\nQ0XYZ " + n + "\n\r");
        // For every third arrival the opening LF belongs to the CR before it and is dropped, the
        // lone LF after the number becomes CR LF, and the closing CR gets its LF: "Q0XYZ 3" and
        // two line ends.
        appendCapped(text2, i % 3 ? "fm Q0XYZ-" + n + " to APRS\r\n" : "Q0XYZ " + n + "\r\n\r\n");
        appendCapped(text4, i % 3 ? "fm Q0XYZ-" + n + " to APRS\r\n" : "Q0XYZ " + n + "\r\n\r\n");
        QCOMPARE(w->Text2->text(), text2);
        QCOMPARE(w->Text4->text(), text4);
    }
    // The loop read text() after every arrival, and the picture is still behind: reading the bytes
    // does not redraw it.
    QVERIFY(!seen->pictureCurrent());
    QTRY_VERIFY(seen->pictureCurrent());
    QVERIFY(caretAloneAtEnd(*seen)); // the selection went with the arrivals
    QVERIFY(seen->verticalScrollBar()->value() > 0);
    // One more arrival, and the frame it waits for: a frame for the view
    // nobody sees, due earlier, would have come by then.
    w->Text1->setText("fm Q0XYZ-last to APRS\r");
    QVERIFY(!seen->pictureCurrent());
    QTRY_VERIFY(seen->pictureCurrent());
    QVERIFY(!unseen->pictureCurrent());

    QTest::keyClick(w->Text3, Qt::Key_W, Qt::AltModifier); // Wrap brings the other view up
    QTRY_COMPARE(w->Text4->isVisible(), !wrapShown);
    QVERIFY(unseen->pictureCurrent());
    // The qualified call reads the document as the base class holds it, so the test sees the
    // characters really in the picture.
    QCOMPARE(unseen->QPlainTextEdit::toPlainText(), platform::TextBox::displayText(unseen->text()));
    QVERIFY(caretAloneAtEnd(*unseen));
    QCOMPARE(seen->pictureText(), platform::TextBox::displayText(seen->text()));
}

void TstFrmfilt::arrivalShownOncePerShownArrival() {
    auto w = shownWindow();
    QSignalSpy shown(w.get(), &frmfilt::arrivalShown);
    // Without a watch nothing is shown, so this arrival gives no signal although it holds the text
    // set later.
    w->Text1->setText("ABC before any watch\r");
    w->Text3->setText("ABC");
    w->Command3D1->click();
    w->Text1->setText("xxABCxx\r");
    w->Text1->setText("no match\r");
    // The length is given because the literal contains a zero byte, at which QByteArray would
    // otherwise stop. That byte is missing from the text shown.
    w->Text1->setText(QByteArray("\nABC yy\0\r", 9));
    w->Text1->setText("ABC again\r");
    // Of five arrivals three are shown; the one before the watch and the one without a match give
    // no signal.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0][0].toByteArray(), QByteArray("xxABCxx\r\n"));
    QCOMPARE(shown[1][0].toByteArray(), QByteArray("ABC yy\r\n"));
    QCOMPARE(shown[2][0].toByteArray(), QByteArray("ABC again\r\n"));
    QCOMPARE(w->Text4->text(), QByteArray("xxABCxx\r\nABC yy\r\nABC again\r\n"));
}

void TstFrmfilt::callsignSet_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("taken");
    QTest::addRow("callsign") << "K1ZZ" << true;
    QTest::addRow("with SSID, lower case") << "k1zz-7" << true;
    QTest::addRow("node alias") << "QNODE" << true;
    // A list: any one of its callsigns; the caption shows it as typed.
    QTest::addRow("list") << "K1ZZ W2AB-7, N0CALL" << true;
    // One bad entry refuses the whole list; the good ones are not kept as a shorter watch. SSIDs
    // run from 0 to 15, so 77 here and 16 in the next row are out of range.
    QTest::addRow("list with one bad entry") << "K1ZZ W2AB-77, N0CALL" << false;
    QTest::addRow("SSID 16") << "K1ZZ-16" << false;
    QTest::addRow("spaces") << "   " << false;
    QTest::addRow("ten characters") << "ABCDEFGHIJ" << false;
    QTest::addRow("latin-1 letter") << QString::fromUtf8("K\u00c91ZZ") << false;
}

// Refused, a text leaves the program as an unset one does: black input,
// no watch, the plain caption; an arrival holding it is not shown.
void TstFrmfilt::callsignSet() {
    QFETCH(QString, input);
    QFETCH(bool, taken);
    auto w = shownWindow();
    w->filter.setMatch(monitor::WatchMatch::Callsign);
    w->Text3->setText(QStringLiteral("K1ZZ"));
    w->Command3D1->click(); // a watch before, ended by the edit below
    w->Text3->setText(input);
    w->Command3D2->setFocus();
    QTest::mouseClick(w->Command3D1, Qt::LeftButton);
    QCOMPARE(w->state.WatchText, taken ? platform::unicodeToAnsi(input) : QByteArray());
    QCOMPARE(w->windowTitle(), taken ? "'" + input + "'  -:Is Being Watched For By Skimbrel V1.02"
                                     : QStringLiteral("Skimbrel V1.02"));
    QCOMPARE(platform::textColorValue(w->Text3), taken ? 0x000000FFu : platform::kColorWindowText);
    QCOMPARE(QApplication::focusWidget(), w->Text3);
    // The arrival repeats the input as typed. For the list with one bad entry it contains K1ZZ, so
    // a surviving earlier watch or a partly accepted list would show it and fail the next check.
    w->Text1->setText("fm " + platform::unicodeToAnsi(input) + " to APRS\r");
    QCOMPARE(w->Text2->text().isEmpty(), !taken);
}

void TstFrmfilt::patternSet_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("arrival"); // shown when the pattern is taken
    QTest::addColumn<bool>("taken");
    QTest::addRow("bulletins") << ":BLN[0-9]" << QByteArray("Q1ABC>APRS::BLN4     :net\r") << true;
    // The arrivals of the refused rows contain the pattern letter for letter, so falling back to a
    // plain text search would show them and be noticed.
    QTest::addRow("open group") << "(K1ZZ" << QByteArray("fm (K1ZZ to APRS\r") << false;
    QTest::addRow("nothing to repeat") << "*K1ZZ" << QByteArray("fm *K1ZZ to APRS\r") << false;
}

// A pattern that does not compile is refused as a bad callsign is.
void TstFrmfilt::patternSet() {
    QFETCH(QString, input);
    QFETCH(QByteArray, arrival);
    QFETCH(bool, taken);
    auto w = shownWindow();
    w->filter.setMatch(monitor::WatchMatch::Pattern);
    w->Text3->setText(input);
    QTest::mouseClick(w->Command3D1, Qt::LeftButton);
    QCOMPARE(w->state.WatchText, taken ? platform::unicodeToAnsi(input) : QByteArray());
    QCOMPARE(w->windowTitle(), taken ? "'" + input + "'  -:Is Being Watched For By Skimbrel V1.02"
                                     : QStringLiteral("Skimbrel V1.02"));
    QCOMPARE(platform::textColorValue(w->Text3), taken ? 0x000000FFu : platform::kColorWindowText);
    w->Text1->setText(arrival);
    QCOMPARE(w->Text2->text().isEmpty(), !taken);
}

// Standard error while a function runs, read from a temporary file.
template <class F> QByteArray stderrOf(F f) {
    QTemporaryFile file;
    if (!file.open())
        return "no temporary file";
    // Anything still buffered goes out to the real standard error before the descriptor is
    // switched, so it does not count as output of the function.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    f();
    // Flushed again before the switch back, or buffered lines would miss the file and land on the
    // real standard error.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // The duplicated descriptor shares its offset with the file, which now stands behind the last
    // byte written.
    file.seek(0);
    return file.readAll();
}

void TstFrmfilt::patternLimitToldOncePerWatch() {
    // Nested repeats on a megabyte that never matches: no match, and one
    // line on standard error for the watch, however many such arrivals.
    auto w = shownWindow();
    w->filter.setMatch(monitor::WatchMatch::Pattern);
    // 1 << 20 is 1048576 letters with no "b" among them, so "(a+)+b" can split the run in
    // countless ways and match in none.
    const QByteArray arrival = QByteArray(1 << 20, 'a') + "\r";
    const QByteArray told = stderrOf([&] {
        w->Text3->setText(QStringLiteral("(a+)+b"));
        w->Command3D1->click();
        for (int i = 0; i < 3; ++i)
            w->Text1->setText(arrival + QByteArray::number(i));
        // An arrival that met the limits does not end the watch: this short one is still matched
        // and becomes the only text in the view.
        w->Text1->setText("aab\r");
    });
    QCOMPARE(told.count('\n'), 1);
    QVERIFY2(told.startsWith("skimbrel: '(a+)+b': an arrival met the pattern's match limits"),
             told.constData());
    QCOMPARE(w->Text2->text(), QByteArray("aab\r\n"));
    // Set again: a new watch is told anew.
    const QByteArray again = stderrOf([&] {
        // Pressing Set without an edit is enough to begin a new watch, and so to have the limit
        // reported once more.
        w->Command3D1->click();
        w->Text1->setText(arrival);
    });
    QCOMPARE(again.count('\n'), 1);
}

void TstFrmfilt::arrivalShownInFull() {
    // A log takes every byte of a huge arrival; the views keep their cap.
    for (const bool inFull : {false, true}) {
        auto w = shownWindow();
        w->shownInFull = inFull;
        QSignalSpy shown(w.get(), &frmfilt::arrivalShown);
        w->Text3->setText("ABC");
        w->Command3D1->click();
        // That is 4 + 40000 + 1 = 40005 bytes. In full the signal carries one more, since the lone
        // LF becomes CR LF.
        const QByteArray arrival = "ABC " + letters(40000) + "\n";
        w->Text1->setText(arrival);
        QCOMPARE(shown.size(), 1);
        const QByteArray out = shown[0][0].toByteArray();
        if (inFull)
            QCOMPARE(out, "ABC " + letters(40000) + "\r\n");
        else
            QVERIFY(out.size() < arrival.size());
        // The views end with the same last 8000 bytes whether or not the signal carries
        // everything.
        QCOMPARE(w->Text4->text(), QByteArray("ABC " + letters(40000) + "\r\n").right(8000));
    }
}

void TstFrmfilt::ownGeometryLetsNoArrivalIn_data() {
    QTest::addColumn<bool>("byProgram");
    QTest::addRow("the program applies its outer geometry") << true;
    QTest::addRow("a size change from outside runs waiting events") << false;
}

// Arrivals waiting when the window is laid out: a layout after a size change
// from outside lets them run first; the program's own geometry lays out
// without them, and they follow, in order, with the same result.
void TstFrmfilt::ownGeometryLetsNoArrivalIn() {
    QFETCH(bool, byProgram);
    auto w = shownWindow(400, 200);
    w->Text3->setText("K1");
    w->Command3D1->click();
    QByteArray expected;
    for (int i = 0; i < 20; ++i) {
        const QByteArray text = "K1 beacon " + QByteArray::number(i) + "\r";
        // Queued calls run only when events are processed, so all 20 arrivals are still waiting
        // when the size changes. The text is captured by value because the loop variable is gone
        // by then.
        QMetaObject::invokeMethod(
            w->Text1, [&w, text] { w->Text1->setText(text); }, Qt::QueuedConnection);
        expected += text + "\n";
    }
    QByteArray duringLayout = "(none)";
    // Only the first arrival is recorded. Text2 is 400 pixels wide until the layout has run, so
    // its width tells on which side of the layout that arrival came.
    connect(w.get(), &frmfilt::arrivalShown, this, [&] {
        if (duringLayout == "(none)")
            duringLayout = w->Text2->width() == 400 ? "before" : "after";
    });
    if (byProgram)
        w->setOuterWidth(w->outerWidth() + 200 * 15);
    else
        w->resize(600, 200);
    QCOMPARE(w->Text2->width(), 600); // laid out
    // When the program sets the size, no arrival has run by now and the view is empty; after a
    // resize from outside, arrivals are already in it.
    QCOMPARE(w->Text2->text().isEmpty(), byProgram);
    QCOMPARE(duringLayout, byProgram ? QByteArray("(none)") : QByteArray("before"));
    // The remaining arrivals come as the retry runs the event loop. Both rows must end with the
    // same bytes in the same order.
    QTRY_COMPARE(w->Text2->text(), expected);
    QCOMPARE(w->Text4->text(), expected);
    QCOMPARE(duringLayout, byProgram ? QByteArray("after") : QByteArray("before"));
}

QTEST_MAIN(TstFrmfilt)
#include "tst_frmfilt.moc"
