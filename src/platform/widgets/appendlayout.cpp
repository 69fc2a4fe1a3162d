#include "platform/widgets/appendlayout.h"

#include <QTextDocument>

namespace platform {

AppendLayout::AppendLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

void AppendLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    // characterCount() counts the last block's closing separator.
    const int end = document()->characterCount() - 1;
    if (charsRemoved == 0 && charsAdded > 0 && from + charsAdded == end) {
        // An insertion at the end: the change is taken to reach the last
        // block (empty when the text ends in a line break), so that only the
        // blocks from the change on are repainted. Everything above them
        // keeps its place and its picture.
        QPlainTextDocumentLayout::documentChanged(from, 0, charsAdded + 1);
        return;
    }
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}

} // namespace platform
