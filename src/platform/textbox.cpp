/*
 * Shows Windows-1252 bytes in a QPlainTextEdit and keeps bytes and document in step. Changes made
 * by code alter bytes_ first and then the document, with updating_ raised so that onContentsChange
 * ignores the echo. User edits go the other way, from the document into bytes_. Positions are
 * translated by walking the bytes from the start, so an edit's old range must be translated before
 * bytes_ is changed.
 */
#include "platform/textbox.h"

#include "platform/ansi.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace platform {
namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

// Raises a flag for one scope and puts back its former value, so an inner guard does not lower it
// for an outer one.
class Updating {
public:
    explicit Updating(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~Updating() { flag_ = old_; }

private:
    bool& flag_;
    bool old_;
};

} // namespace

TextBox::TextBox(ScrollBars bars, QWidget* parent) : QPlainTextEdit(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (bars == ScrollBars::Both) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setLineWrapMode(QPlainTextEdit::NoWrap);
    } else {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
    setTabChangesFocus(true);
    setUndoRedoEnabled(false);
    connect(document(), &QTextDocument::contentsChange, this, &TextBox::onContentsChange);
}

// In "a\r\nb" the byte offsets 0 to 4 give 0, 1, 2, 2, 3: an offset between CR and LF already
// counts the whole break.
int TextBox::documentPosition(const QByteArray& bytes, int bytePos) {
    int doc = 0;
    const int n = int(bytes.size());
    for (int i = 0; i < bytePos && i < n; ++i) {
        if (bytes[i] == CR && i + 1 < n && bytes[i + 1] == LF) {
            ++i; // the pair is one block break
            if (i >= bytePos) {
                ++doc;
                break;
            }
        }
        ++doc;
    }
    return doc;
}

// The reverse walk steps over a CR LF pair at once, so in "a\r\nb" position 2 gives byte 3.
// Positions past the end give the size.
int TextBox::bytePosition(const QByteArray& bytes, int docPos) {
    int i = 0;
    const int n = int(bytes.size());
    for (int doc = 0; doc < docPos && i < n; ++doc)
        i += (bytes[i] == CR && i + 1 < n && bytes[i + 1] == LF) ? 2 : 1;
    return i;
}

QString TextBox::displayText(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    const int n = int(bytes.size());
    for (int i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == CR) {
            if (i + 1 < n && bytes[i + 1] == LF)
                ++i;
            out.append(QLatin1Char('\n'));
        } else if (c == LF) {
            out.append(QLatin1Char('\n'));
        } else {
            out.append(ansiChar(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

void TextBox::render() {
    Updating guard(updating_);
    setPlainText(displayText(bytes_));
}

void TextBox::setText(const QByteArray& bytes) {
    bytes_ = bytes;
    render();
}

// The end is known without a walk over the text: appending, the common case,
// stays cheap however long the text.
int TextBox::byteOffset(int docPos) const {
    // characterCount() includes the closing paragraph separator, so the last caret position is one
    // less: an empty box has count 1 and end 0.
    return docPos >= document()->characterCount() - 1 ? length() : bytePosition(bytes_, docPos);
}

int TextBox::caretPosition() const {
    return byteOffset(textCursor().position());
}

void TextBox::setCaretPosition(int bytePos) {
    bytePos = std::clamp(bytePos, 0, length());
    QTextCursor c = textCursor();
    if (bytePos == length())
        c.movePosition(QTextCursor::End);
    else
        c.setPosition(documentPosition(bytes_, bytePos));
    setTextCursor(c);
}

void TextBox::insertAtCaret(const QByteArray& bytes) {
    QTextCursor c = textCursor();
    const int from = byteOffset(c.selectionStart());
    const int to = byteOffset(c.selectionEnd());
    const bool atEnd = to == length();
    // A CR LF pair formed across the seam changes how many block breaks the
    // old text stands for; then the whole picture is drawn anew.
    const bool seam = (from > 0 && bytes_[from - 1] == CR && bytes.startsWith(LF)) ||
                      (to < length() && bytes_[to] == LF && bytes.endsWith(CR)) ||
                      (from > 0 && from < length() && bytes_[from - 1] == CR && bytes_[from] == LF);
    // The seam test above reads the old bytes, so the replacement has to come after it.
    bytes_.replace(from, to - from, bytes);
    const int caret = from + int(bytes.size());
    // Adding LF to text ending in CR shows why a seam needs a redraw: the document already has
    // that break, and inserting would show a second. Redrawing resets the cursor, so the caret is
    // set again from its byte offset.
    if (seam || !atEnd) {
        render();
        setCaretPosition(caret);
        return;
    }
    Updating guard(updating_);
    c.insertText(displayText(bytes));
    setTextCursor(c);
}

void TextBox::onContentsChange(int position, int charsRemoved, int charsAdded) {
    if (updating_)
        return;
    // An edit by the user (Delete, drop, paste without a typed character).
    QTextDocument* doc = document();
    // Raw text has one character per document position, with U+2029 between blocks, but lacks the
    // closing separator. The reported counts can include that separator, hence the clamping.
    const QString raw = doc->toRawText();
    const int docLen = int(raw.size());
    position = std::clamp(position, 0, docLen);
    charsAdded = std::clamp(charsAdded, 0, docLen - position);
    // bytes_ still holds the text before the edit. Deleting the break in "a\r\nb" (position 1, one
    // character) gives 1 and 3, so both bytes go.
    const int from = bytePosition(bytes_, position);
    const int to = bytePosition(bytes_, position + charsRemoved);
    QByteArray added;
    for (QChar ch : raw.mid(position, charsAdded)) {
        const char16_t u = ch.unicode();
        if (u == 0x2029 || u == 0x2028 || u == '\n' || u == '\r')
            added.append("\r\n");
        else
            added.append(unicodeToAnsi(QString(ch)));
    }
    bytes_.replace(from, to - from, added);
}

} // namespace platform
