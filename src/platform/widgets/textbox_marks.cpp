// The text box's reverse-video marks, drawn as extra selections: Qt paints
// them over its own layout without touching the document's text or
// formats, so a screen reader still reads the plain text.
#include "platform/widgets/textbox.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace platform {

void TextBox::appendLater(const QByteArray& bytes, const Marks& marks) {
    const int base = length();
    appendLater(bytes);
    for (Mark m : marks) {
        m.start += base;
        marks_.append(m);
    }
    marked_ = marked_ || !marks.isEmpty();
}

void TextBox::replaceLater(const QByteArray& bytes, const Marks& marks) {
    replaceLater(bytes);
    marks_ = marks;
    marked_ = marked_ || !marks.isEmpty();
}

void TextBox::editMarks(int from, int removed, int added) {
    if (marks_.isEmpty())
        return;
    Marks kept;
    for (Mark m : marks_) {
        const int end = m.start + m.length;
        if (end <= from) {
            kept.append(m);
        } else if (m.start >= from + removed) {
            m.start += added - removed;
            kept.append(m);
        } // a mark the edit reached goes: its bytes are no longer the match
    }
    marks_ = kept;
}

void TextBox::drawMarks() {
    // One walk over the bytes turns each mark's byte offsets into document
    // positions (a CR LF pair is one block break).
    QList<QTextEdit::ExtraSelection> selections;
    selections.reserve(marks_.size());
    QTextCharFormat reverse;
    reverse.setForeground(palette().color(QPalette::Base));
    reverse.setBackground(palette().color(QPalette::Text));
    QTextDocument* doc = QPlainTextEdit::document();
    const int n = length();
    int byte = 0, docPos = 0;
    auto walkTo = [&](int target) {
        target = std::min(target, n);
        while (byte < target) {
            const bool pair = bytes_[byte] == '\r' && byte + 1 < n && bytes_[byte + 1] == '\n';
            if (pair && byte + 1 == target)
                break; // inside a pair: its break is one character
            byte += pair ? 2 : 1;
            ++docPos;
        }
    };
    Marks sorted = marks_;
    std::sort(sorted.begin(), sorted.end(),
              [](const Mark& a, const Mark& b) { return a.start < b.start; });
    for (const Mark& m : sorted) {
        if (m.start < byte)
            continue; // overlapping an earlier one (marks do not overlap)
        walkTo(m.start);
        const int from = docPos;
        walkTo(m.start + m.length);
        // A mark that ends between CR and LF covers the pair's break.
        const int to = byte < m.start + m.length && byte < n ? docPos + 1 : docPos;
        if (to <= from)
            continue;
        QTextEdit::ExtraSelection sel;
        sel.cursor = QTextCursor(doc);
        sel.cursor.setPosition(from);
        sel.cursor.setPosition(std::min(to, doc->characterCount() - 1), QTextCursor::KeepAnchor);
        sel.format = reverse;
        selections.append(sel);
    }
    setExtraSelections(selections);
}

} // namespace platform
