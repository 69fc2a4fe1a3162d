// The text box keeps exact bytes: CR LF counts two, every byte of
// Windows-1252 round-trips, and user edits in the document follow the bytes.
#include "platform/ansi.h"
#include "platform/textbox.h"

#include <QApplication>
#include <QTest>

using platform::TextBox;

class tst_TextBox : public QObject {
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
};

void tst_TextBox::everyByteRoundTrips() {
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
    QCOMPARE(box.document()->characterCount() - 1, 253);
}

void tst_TextBox::lineEndsKeepTheirBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("documentLength");
    QTest::addRow("CR LF") << QByteArray("ab\r\ncd\r\n") << 6;
    QTest::addRow("leading LF of a cut pair") << QByteArray("\nab\r\n") << 4;
    QTest::addRow("lone CR and LF") << QByteArray("a\rb\nc") << 5;
    QTest::addRow("CR CR LF") << QByteArray("a\r\r\nb") << 4;
}

void tst_TextBox::lineEndsKeepTheirBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, documentLength);
    TextBox box(TextBox::ScrollBars::Vertical);
    box.setText(bytes);
    QCOMPARE(box.text(), bytes);
    QCOMPARE(box.length(), bytes.size());
    QCOMPARE(box.document()->characterCount() - 1, documentLength);
    box.setCaretPosition(box.length());
    QCOMPARE(box.caretPosition(), bytes.size());
    QCOMPARE(box.textCursor().position(), documentLength);
}

void tst_TextBox::insertAtCaret_data() {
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

void tst_TextBox::insertAtCaret() {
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
    QCOMPARE(box.toPlainText(), TextBox::displayText(after));
}

void tst_TextBox::userDeleteFollowsBytes_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QByteArray>("after");
    QTest::addRow("a letter") << QByteArray("ab\r\ncd") << 0 << QByteArray("b\r\ncd");
    QTest::addRow("a CR LF pair at once") << QByteArray("ab\r\ncd") << 2 << QByteArray("abcd");
    QTest::addRow("a high byte") << QByteArray("\xA0\xE9z") << 0 << QByteArray("\xE9z");
}

void tst_TextBox::userDeleteFollowsBytes() {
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

void tst_TextBox::userTypingFollowsBytes() {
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

QTEST_MAIN(tst_TextBox)
#include "tst_textbox.moc"
