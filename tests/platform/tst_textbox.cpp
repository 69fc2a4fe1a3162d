// The text box keeps exact bytes: CR LF counts two, every byte of
// Windows-1252 round-trips, and user edits in the document follow the bytes.
#include "platform/system/ansi.h"
#include "platform/widgets/textbox.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

using platform::TextBox;

class TstTextBox : public QObject {
    Q_OBJECT
private slots:
    void everyByteRoundTrips();
    void lineEndsKeepTheirBytes_data();
    void lineEndsKeepTheirBytes();
    void insertAtCaret_data();
    void insertAtCaret();
    void userDeleteFollowsBytes_data();
    void userDeleteFollowsBytes();
    void userTypingFollowsBytes();
    void streamedTextPictured_data();
    void streamedTextPictured();
    void shownBoxCatchesUpOncePerFrame();
    void hiddenOrCoveredBoxWaits_data();
    void hiddenOrCoveredBoxWaits();
    void burstDropsSelectionAndScrollsToEnd();
    void arrivalRepaintsOnlyWhatItAdds_data();
    void arrivalRepaintsOnlyWhatItAdds();
    void editOnStalePicture_data();
    void editOnStalePicture();
};

namespace {

// Lines enough to scroll a small box.
QByteArray lines(int n, const char* word) {
    // Each line carries its number: lines(2, "a") gives "a0\r\na1\r\n".
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += word + QByteArray::number(i) + "\r\n";
    return b;
}

// Text put at the end as an insertion at the caret, as the views took each
// piece before their picture was deferred: the scroll positions to match.
void insertAtEnd(TextBox& box, const QByteArray& bytes) {
    // insertAtCaret puts text wherever the caret stands, so the caret has to go to the end first.
    box.setCaretPosition(box.length());
    box.insertAtCaret(bytes);
}

// What the box's window shows: its backing store as the platform has it,
// not a fresh rendering.
QImage shown(TextBox& box) {
    return box.screen()->grabWindow(box.winId()).toImage();
}

// The union of what the box's viewport painted.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget* viewport) { viewport->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    QRegion region;
};

bool caretInView(TextBox& box) {
    return box.viewport()->rect().contains(box.cursorRect());
}

bool caretAtEndAlone(TextBox& box) {
    const QTextCursor c = box.pictureCursor();
    return !c.hasSelection() && c.atEnd() && box.caretPosition() == box.length();
}

} // namespace

void TstTextBox::everyByteRoundTrips() {
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            all.append(char(b));
    QCOMPARE(platform::unicodeToAnsi(platform::ansiToUnicode(all)), all);
    QCOMPARE(platform::ansiToUnicode("\x80\x81\xA0\xFF"),
             QString::fromUtf16(u"\u20AC\u0081\u00A0\u00FF"));
    TextBox box(TextBox::ScrollBars::Both);
    box.setText(all);
    QCOMPARE(box.text(), all);
    QCOMPARE(box.length(), 253);
    QCOMPARE(box.pictureDocument()->characterCount() - 1, 253);
}

void TstTextBox::lineEndsKeepTheirBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("documentLength");
    QTest::addRow("CR LF") << QByteArray("ab\r\ncd\r\n") << 6;
    QTest::addRow("leading LF of a cut pair") << QByteArray("\nab\r\n") << 4;
    QTest::addRow("lone CR and LF") << QByteArray("a\rb\nc") << 5;
    QTest::addRow("CR CR LF") << QByteArray("a\r\r\nb") << 4;
}

void TstTextBox::lineEndsKeepTheirBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, documentLength);
    TextBox box(TextBox::ScrollBars::Vertical);
    box.setText(bytes);
    QCOMPARE(box.text(), bytes);
    QCOMPARE(box.length(), bytes.size());
    QCOMPARE(box.pictureDocument()->characterCount() - 1, documentLength);
    box.setCaretPosition(box.length());
    QCOMPARE(box.caretPosition(), bytes.size());
    QCOMPARE(box.pictureCursor().position(), documentLength);
}

void TstTextBox::insertAtCaret_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QByteArray>("inserted");
    QTest::addColumn<QByteArray>("after");
    QTest::addRow("append") << QByteArray("ab\r\n") << 4 << QByteArray("cd\r\n")
                            << QByteArray("ab\r\ncd\r\n");
    QTest::addRow("into empty") << QByteArray() << 0 << QByteArray("x\r\n") << QByteArray("x\r\n");
    QTest::addRow("middle") << QByteArray("ab\r\ncd") << 1 << QByteArray("Z\r\n")
                            << QByteArray("aZ\r\nb\r\ncd");
    QTest::addRow("LF after trailing CR forms a pair")
        << QByteArray("ab\r") << 3 << QByteArray("\ncd") << QByteArray("ab\r\ncd");
    QTest::addRow("caret inside a pair moves past it")
        << QByteArray("a\r\nb") << 2 << QByteArray("X") << QByteArray("a\r\nXb");
}

void TstTextBox::insertAtCaret() {
    QFETCH(QByteArray, before);
    QFETCH(int, caret);
    QFETCH(QByteArray, inserted);
    QFETCH(QByteArray, after);
    TextBox box(TextBox::ScrollBars::Both);
    box.setText(before);
    box.setCaretPosition(caret);
    box.insertAtCaret(inserted);
    QCOMPARE(box.text(), after);
    // The picture agrees with the bytes.
    QCOMPARE(box.pictureText(), TextBox::displayText(after));
}

void TstTextBox::userDeleteFollowsBytes_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QByteArray>("after");
    QTest::addRow("a letter") << QByteArray("ab\r\ncd") << 0 << QByteArray("b\r\ncd");
    QTest::addRow("a CR LF pair at once") << QByteArray("ab\r\ncd") << 2 << QByteArray("abcd");
    QTest::addRow("a high byte") << QByteArray("\xA0\xE9z") << 0 << QByteArray("\xE9z");
}

void TstTextBox::userDeleteFollowsBytes() {
    QFETCH(QByteArray, before);
    QFETCH(int, caret);
    QFETCH(QByteArray, after);
    TextBox box(TextBox::ScrollBars::Both);
    box.show();
    box.setText(before);
    box.setFocus();
    box.setCaretPosition(caret);
    QTest::keyClick(&box, Qt::Key_Delete);
    QCOMPARE(box.text(), after);
}

void TstTextBox::userTypingFollowsBytes() {
    // The box itself takes typing (only the main window discards it); a typed
    // line break becomes CR LF.
    TextBox box(TextBox::ScrollBars::Both);
    box.show();
    box.setText("ab");
    box.setFocus();
    box.setCaretPosition(1);
    QTest::keyClick(&box, Qt::Key_Return);
    QKeyEvent eacute(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)));
    QApplication::sendEvent(&box, &eacute);
    QCOMPARE(box.text(), QByteArray("a\r\n\xE9"
                                    "b"));
}

void TstTextBox::streamedTextPictured_data() {
    // Steps: "+text" appends, "=text" replaces the whole text.
    QTest::addColumn<QByteArrayList>("steps");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("appends") << QByteArrayList{"+ab\r\n", "+cd\r\n", "+ef"}
                             << QByteArray("ab\r\ncd\r\nef");
    QTest::addRow("CR LF pair split between two appends")
        << QByteArrayList{"+ab\r", "+\ncd"} << QByteArray("ab\r\ncd");
    QTest::addRow("pair split at the seam of the picture")
        << QByteArrayList{"+ab\r", "", "+\ncd\r", "+\n"} << QByteArray("ab\r\ncd\r\n");
    QTest::addRow("replace, then append")
        << QByteArrayList{"+old\r\n", "=\nkept", "+ more\r\n"} << QByteArray("\nkept more\r\n");
    QTest::addRow("append, then replace")
        << QByteArrayList{"+a\r\n", "=b\r", "+\x80\xff"} << QByteArray("b\r\x80\xff");
}

// Streamed text changes the bytes at once; whenever the picture is read it
// agrees with them, with the caret alone at the end.
void TstTextBox::streamedTextPictured() {
    QFETCH(QByteArrayList, steps);
    QFETCH(QByteArray, bytes);
    for (const bool shown : {false, true}) {
        TextBox box(TextBox::ScrollBars::Both);
        box.setVisible(shown);
        for (const QByteArray& step : steps) {
            if (step.isEmpty())
                box.catchUp(); // a frame went by
            else if (step[0] == '+')
                box.appendLater(step.mid(1));
            else
                box.replaceLater(step.mid(1));
        }
        QCOMPARE(box.text(), bytes);
        QCOMPARE(box.length(), bytes.size());
        QCOMPARE(box.pictureText(), TextBox::displayText(bytes));
        QVERIFY(box.pictureCurrent());
        QVERIFY(caretAtEndAlone(box));
        QCOMPARE(box.pictureDocument()->characterCount() - 1,
                 TextBox::documentPosition(bytes, int(bytes.size())));
    }
}

void TstTextBox::shownBoxCatchesUpOncePerFrame() {
    TextBox box(TextBox::ScrollBars::Vertical);
    box.resize(200, 100);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy changes(box.QPlainTextEdit::document(), &QTextDocument::contentsChange);
    QByteArray expected;
    for (int i = 0; i < 500; ++i) {
        const QByteArray line = "line " + QByteArray::number(i) + "\r\n";
        box.appendLater(line);
        expected += line;
        QCOMPARE(box.text(), expected);
    }
    QVERIFY(!box.pictureCurrent()); // nothing laid out yet
    QCOMPARE(changes.size(), 0);
    QTRY_VERIFY(box.pictureCurrent()); // by itself, within a frame
    QCOMPARE(changes.size(), 1);       // the whole burst in one edit
    QCOMPARE(box.pictureText(), TextBox::displayText(expected));
    QVERIFY(caretAtEndAlone(box));
}

void TstTextBox::hiddenOrCoveredBoxWaits_data() {
    QTest::addColumn<bool>("covered"); // else hidden
    QTest::addRow("hidden, then shown") << false;
    QTest::addRow("covered, then uncovered") << true;
}

void TstTextBox::hiddenOrCoveredBoxWaits() {
    QFETCH(bool, covered);
    QWidget window;
    window.resize(200, 100);
    TextBox* boxes[2];
    for (TextBox*& box : boxes) {
        box = new TextBox(TextBox::ScrollBars::Both, &window);
        box->resize(200, 100);
        box->setCovered(covered);
        box->setVisible(covered);
    }
    TextBox& box = *boxes[0];
    TextBox& reference = *boxes[1];
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QByteArray text = lines(200, "beacon ");
    // A box in view, given the same text just after: once its frame has
    // come, a frame for the other one, due first, would have come too.
    TextBox witness(TextBox::ScrollBars::Both, &window);
    witness.resize(200, 100);
    witness.show();
    box.appendLater(text);
    insertAtEnd(reference, text);
    witness.appendLater(text);
    QTRY_VERIFY(witness.pictureCurrent());
    QVERIFY(!box.pictureCurrent()); // no frame is spent on a box nobody sees
    QCOMPARE(box.text(), text);
    for (TextBox* b : boxes) {
        if (covered)
            b->setCovered(false);
        else
            b->show();
    }
    QVERIFY(box.pictureCurrent()); // before its first paint
    QCOMPARE(box.QPlainTextEdit::toPlainText(), TextBox::displayText(text));
    QVERIFY(box.verticalScrollBar()->maximum() > 0);
    QCOMPARE(box.verticalScrollBar()->value(), reference.verticalScrollBar()->value());
    QVERIFY(caretInView(box));
    QVERIFY(caretAtEndAlone(box));
}

void TstTextBox::burstDropsSelectionAndScrollsToEnd() {
    TextBox box(TextBox::ScrollBars::Both);
    TextBox reference(TextBox::ScrollBars::Both);
    for (TextBox* b : {&box, &reference}) {
        b->resize(200, 100);
        b->show();
        QVERIFY(QTest::qWaitForWindowExposed(b));
        b->setText(lines(100, "old "));
        QTextCursor c = b->pictureCursor();
        c.setPosition(0);
        c.setPosition(5, QTextCursor::KeepAnchor);
        b->setTextCursor(c);
        b->verticalScrollBar()->setValue(0);
        b->horizontalScrollBar()->setValue(b->horizontalScrollBar()->maximum());
    }
    for (int i = 0; i < 50; ++i) {
        const QByteArray line =
            "a long line that runs on past the right edge of the box " + QByteArray::number(i);
        box.appendLater(line + "\r\n");
        insertAtEnd(reference, line + "\r\n");
    }
    QVERIFY(!box.pictureCurrent());
    QTRY_VERIFY(box.pictureCurrent());
    QVERIFY(caretAtEndAlone(box));
    QVERIFY(caretInView(box));
    QCOMPARE(box.verticalScrollBar()->value(), reference.verticalScrollBar()->value());
    QVERIFY(box.verticalScrollBar()->value() > 0);
    QCOMPARE(box.horizontalScrollBar()->value(), reference.horizontalScrollBar()->value());
    QCOMPARE(box.horizontalScrollBar()->value(), 0); // the caret is at the start of a line
}

void TstTextBox::arrivalRepaintsOnlyWhatItAdds_data() {
    QTest::addColumn<bool>("wraps");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("arrival");
    // Whether the lines above stay as they are painted: not where the box
    // scrolls, nor for several lines at once (Qt repaints the box then).
    QTest::addColumn<bool>("aboveKept");
    const QByteArray few = lines(3, "old ");
    const QByteArray many = lines(40, "old ");
    const QByteArray longLine = "a long line that runs on past the right edge of the box\r\n";
    for (const bool wraps : {false, true}) {
        const char* box = wraps ? "wrapping" : "long lines run on";
        QTest::addRow("%s, a line", box) << wraps << few << QByteArray("new line\r\n") << true;
        QTest::addRow("%s, a line without its end", box)
            << wraps << few << QByteArray("new") << true;
        QTest::addRow("%s, the end of a line", box)
            << wraps << few + "old" << QByteArray(" end\r\n") << true;
        QTest::addRow("%s, a long line", box) << wraps << few << longLine << true;
        QTest::addRow("%s, two lines", box) << wraps << few << lines(2, "new ") << false;
        QTest::addRow("%s, a line into a full box", box)
            << wraps << many << QByteArray("new line\r\n") << false;
        QTest::addRow("%s, a long line into a full box", box) << wraps << many << longLine << false;
    }
}

// An arrival repaints the lines it added (and what scrolling uncovers),
// and the box then shows exactly what a box drawn anew with the same text
// shows.
void TstTextBox::arrivalRepaintsOnlyWhatItAdds() {
    QFETCH(bool, wraps);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, arrival);
    QFETCH(bool, aboveKept);
    const auto bars = wraps ? TextBox::ScrollBars::Vertical : TextBox::ScrollBars::Both;
    TextBox box(bars);
    TextBox reference(bars);
    for (TextBox* b : {&box, &reference}) {
        b->resize(200, 100);
        b->show();
        QVERIFY(QTest::qWaitForWindowExposed(b));
    }
    box.setText(before);
    box.setCaretPosition(box.length());
    QApplication::processEvents(); // painted
    const int firstLineBottom = box.cursorRect(QTextCursor(box.pictureDocument())).bottom();
    PaintedRegion painted(box.viewport());
    box.appendLater(arrival);
    QTRY_VERIFY(box.pictureCurrent());
    QTRY_VERIFY(!painted.region.isEmpty());
    QApplication::processEvents();
    if (aboveKept)
        QVERIFY2(painted.region.boundingRect().top() > firstLineBottom,
                 "the lines above the arrival were painted again");

    // The reference's scroll bars are painted as Qt paints any widget, over
    // the box beneath them.
    for (QScrollBar* bar : {reference.verticalScrollBar(), reference.horizontalScrollBar()})
        bar->setAttribute(Qt::WA_OpaquePaintEvent, false);
    reference.setText(before + arrival);
    reference.setCaretPosition(reference.length());
    QTRY_COMPARE(reference.verticalScrollBar()->value(), box.verticalScrollBar()->value());
    QCOMPARE(reference.horizontalScrollBar()->value(), box.horizontalScrollBar()->value());
    reference.repaint();
    QApplication::processEvents();
    QCOMPARE(shown(box), shown(reference));
}

void TstTextBox::editOnStalePicture_data() {
    QTest::addColumn<bool>("byKey"); // else an edit that reaches the document directly
    QTest::addColumn<QByteArray>("after");
    // A key catches the picture up first: the caret is then at the end, as
    // after any arrival, and Delete there removes nothing.
    QTest::addRow("Delete key") << true << QByteArray("ab\r\ncdxy");
    QTest::addRow("edit of the stale picture") << false << QByteArray("b\r\ncdxy");
}

void TstTextBox::editOnStalePicture() {
    QFETCH(bool, byKey);
    QFETCH(QByteArray, after);
    TextBox box(TextBox::ScrollBars::Both);
    box.show();
    box.setText("ab\r\ncd");
    box.setFocus();
    box.setCaretPosition(0);
    box.appendLater("xy");
    if (byKey) {
        QTest::keyClick(&box, Qt::Key_Delete);
    } else {
        QTextCursor c = box.QPlainTextEdit::textCursor();
        c.setPosition(0);
        c.deleteChar();
    }
    QCOMPARE(box.text(), after);
    QCOMPARE(box.pictureText(), TextBox::displayText(after));
}

QTEST_MAIN(TstTextBox)
#include "tst_textbox.moc"
