// The text box's reverse-video marks, drawn as formats of the blocks'
// layouts: Qt paints them with the text without touching the document's
// text or formats, so a screen reader still reads the plain text.
#include "platform/widgets/textbox.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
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
    QList<QPair<int, int>> ranges; // [from, to) in the document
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
    // Marks come in order (each append's after the text before it) and stay
    // so through edits.
    for (const Mark& m : marks_) {
        if (m.start < byte)
            continue; // overlapping an earlier one (marks do not overlap)
        walkTo(m.start);
        const int from = docPos;
        walkTo(m.start + m.length);
        // A mark that ends between CR and LF covers the pair's break.
        const int to = byte < m.start + m.length && byte < n ? docPos + 1 : docPos;
        if (to > from)
            ranges.append({from, to});
    }
    markRanges_ = ranges;
    viewport()->update();
}

QColor TextBox::markBack() const {
    return palette().color(QPalette::Text);
}

QColor TextBox::markFore() const {
    return palette().color(QPalette::Base);
}

// Over what Qt drew: each mark's cells filled with the text colour and its
// glyphs drawn again, at the very places the layout gave them, in the
// background colour. Only the marked characters are drawn twice.
void TextBox::paintMarks(const QRect& exposed) {
    if (markRanges_.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setClipRect(exposed);
    const QColor back = markBack(), fore = markFore();
    QPointF offset = contentOffset();
    auto r = markRanges_.cbegin();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF bounds = blockBoundingRect(block).translated(offset);
        if (bounds.top() > exposed.bottom())
            break;
        const int start = block.position();
        const int end = start + block.length() - 1; // without its break
        offset.ry() += bounds.height();
        if (!block.isVisible() || bounds.bottom() < exposed.top())
            continue;
        while (r != markRanges_.cend() && r->second <= start)
            ++r;
        QTextLayout* layout = block.layout();
        const QPointF origin = bounds.topLeft() + layout->position();
        for (auto q = r; q != markRanges_.cend() && q->first < end; ++q) {
            const int from = std::max(q->first, start) - start;
            const int to = std::min(q->second, end) - start;
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const int a = std::max(from, line.textStart());
                const int b = std::min(to, line.textStart() + line.textLength());
                if (a >= b)
                    continue;
                const qreal x0 = line.cursorToX(a), x1 = line.cursorToX(b);
                painter.fillRect(
                    QRectF(origin.x() + x0, origin.y() + line.y(), x1 - x0, line.height()), back);
                painter.setPen(fore);
                for (const QGlyphRun& run : line.glyphRuns(a, b - a))
                    painter.drawGlyphRun(origin, run);
            }
        }
    }
}

} // namespace platform
