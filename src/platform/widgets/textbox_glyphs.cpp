// The text box's drawing. Qt draws it, except for a bitmap face at a device
// pixel ratio other than 1: there the box draws the face's device glyphs
// into Qt's own layout, each at its character's place rounded to a device
// pixel (see deviceglyphs.h).
#include "platform/fonts/deviceglyphs.h"
#include "platform/widgets/textbox.h"

#include "platform/system/ansi.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <cmath>

namespace platform {
namespace {

// The Windows-1252 byte that a document character stands for.
int codeOf(QChar ch) {
    static const QHash<char16_t, int> codes = [] {
        QHash<char16_t, int> h;
        for (int b = 0; b < 256; ++b)
            h.insert(ansiChar(static_cast<unsigned char>(b)).unicode(), b);
        return h;
    }();
    return codes.value(ch.unicode(), -1);
}

// Whole device pixels of the window's grid: a viewport inside a frame of
// one logical pixel starts half a device pixel into it at ratio 1.5.
struct DeviceGrid {
    QPointF origin; // the viewport's corner in device pixels
    qreal ratio;
    int x(qreal logical) const { return int(std::lround(origin.x() + logical * ratio)); }
    int y(qreal logical) const { return int(std::lround(origin.y() + logical * ratio)); }
    // Where to draw, under a world transform of 1/ratio, to land on (x, y).
    QPointF at(int x, int y) const { return QPointF(x, y) - origin; }
};

} // namespace

void TextBox::paintEvent(QPaintEvent* event) {
    if (const auto glyphs = deviceGlyphsFor(font(), viewport()->devicePixelRatioF())) {
        paintDeviceGlyphs(event, *glyphs);
    } else {
        QPlainTextEdit::paintEvent(event);
        paintMarks(event->rect());
    }
}

void TextBox::paintDeviceGlyphs(QPaintEvent* event, const DeviceGlyphs& glyphs) {
    QPainter painter(viewport());
    const qreal ratio = viewport()->devicePixelRatioF();
    const QRect exposed = event->rect();
    painter.setClipRect(exposed);
    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    const QColor text = context.palette.text().color();
    const QColor highlight = context.palette.highlight().color();
    const QColor highlightedText = context.palette.highlightedText().color();
    const bool caretShown =
        !isReadOnly() || (textInteractionFlags() & Qt::TextSelectableByKeyboard);

    QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF bounds = blockBoundingRect(block).translated(offset);
        if (!block.isVisible()) {
            offset.ry() += bounds.height();
            continue;
        }
        if (bounds.bottom() >= exposed.top() && bounds.top() <= exposed.bottom()) {
            QTextLayout* layout = block.layout();
            const int blockStart = block.position();
            const QPointF origin = offset + layout->position();
            const QString s = block.text();
            // The marks and selections in this block,
            // each with its colours: a mark in its own format's, a selection
            // in the palette's or its own.
            struct Run {
                int from, to;
                QColor back, fore;
            };
            QList<Run> runs;
            for (const auto& [from, to] : markRanges_)
                if (to > blockStart && from < blockStart + block.length())
                    runs.append({from - blockStart, to - blockStart, markBack(), markFore()});
            for (const auto& sel : context.selections) {
                const int from = sel.cursor.selectionStart() - blockStart;
                const int to = sel.cursor.selectionEnd() - blockStart;
                if (to <= 0 || from >= block.length())
                    continue;
                const bool own = sel.format.hasProperty(QTextFormat::BackgroundBrush);
                runs.append({from, to, own ? sel.format.background().color() : highlight,
                             own ? sel.format.foreground().color() : highlightedText});
            }
            // Device pixels from here: one logical unit is `ratio` of them.
            const DeviceGrid grid{painter.deviceTransform().map(QPointF(0, 0)), ratio};
            painter.save();
            painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const int top = grid.y(origin.y() + line.y());
                const int bottom = grid.y(origin.y() + line.y() + line.height());
                const int end = line.textStart() + line.textLength();
                for (int at = line.textStart(); at < end && at < s.size(); ++at) {
                    const int left = grid.x(origin.x() + line.cursorToX(at));
                    const int right = grid.x(origin.x() + line.cursorToX(at + 1));
                    // The last selection that covers it wins, as Qt draws them.
                    const Run* selected = nullptr;
                    for (const Run& run : runs)
                        if (at >= run.from && at < run.to)
                            selected = &run;
                    if (selected)
                        painter.fillRect(
                            QRectF(grid.at(left, top), QSizeF(right - left, bottom - top)),
                            selected->back);
                    if (right <= left)
                        continue; // a character the layout gives no width
                    const QImage g = glyphs.glyph(codeOf(s[at]), selected ? selected->fore : text);
                    if (!g.isNull())
                        painter.drawImage(grid.at(left, top), g);
                }
            }
            painter.restore();
            const int caret = context.cursorPosition - blockStart;
            if (caretShown && caret >= 0 && caret < block.length())
                layout->drawCursor(&painter, offset, caret, cursorWidth());
        }
        offset.ry() += bounds.height();
        if (offset.y() > viewport()->rect().height())
            break;
    }
}

} // namespace platform
