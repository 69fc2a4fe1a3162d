#pragma once
// The plain text layout of a text box, with one difference in what it asks
// its views to repaint: text inserted at the end of the document repaints
// the blocks it changed and those after them, not the whole view.
//
// Qt's layout does so already when the insertion reaches into the last
// block. Text that ends in a line break leaves an empty last block after it,
// which the insertion does not reach, and Qt then repaints every view
// entirely: for a view that shows a stream of lines, each new line would
// draw every visible line again.
#include <QPlainTextDocumentLayout>

namespace platform {

class AppendLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    explicit AppendLayout(QTextDocument* document);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
};

} // namespace platform
