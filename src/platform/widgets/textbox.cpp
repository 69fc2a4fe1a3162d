#include "platform/widgets/textbox.h"

#include "platform/system/ansi.h"
#include "platform/widgets/appendlayout.h"

#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace platform {
namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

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
    // A document of the box's own, laid out by a layout that repaints only
    // what an arrival added (see appendlayout.h).
    auto* doc = new QTextDocument(this);
    doc->setDocumentLayout(new AppendLayout(doc));
    setDocument(doc);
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
    connect(QPlainTextEdit::document(), &QTextDocument::contentsChange, this,
            &TextBox::onContentsChange);
    frame_.setSingleShot(true);
    frame_.setTimerType(Qt::PreciseTimer);
    connect(&frame_, &QTimer::timeout, this, &TextBox::catchUp);
    QAccessible::installActivationObserver(this);
}

TextBox::~TextBox() {
    QAccessible::removeActivationObserver(this);
}

bool TextBox::followsPerFrame() const {
    return isVisible() && (!covered_ || QAccessible::isActive());
}

// A technology that starts reading now finds a covered box's picture from
// before; it catches up within a frame.
void TextBox::accessibilityActiveChanged(bool active) {
    if (active)
        QMetaObject::invokeMethod(this, &TextBox::scheduleFrame, Qt::QueuedConnection);
}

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
    stale_ = Stale::None;
    if (marked_)
        drawMarks();
}

void TextBox::setText(const QByteArray& bytes) {
    bytes_ = bytes;
    marks_.clear();
    render();
}

// The end is known without a walk over the text: appending, the common case,
// stays cheap however long the text.
int TextBox::byteOffset(int docPos) const {
    return docPos >= QPlainTextEdit::document()->characterCount() - 1
               ? length()
               : bytePosition(bytes_, docPos);
}

int TextBox::caretPosition() const {
    return byteOffset(pictureCursor().position());
}

void TextBox::setCaretPosition(int bytePos) {
    catchUp();
    bytePos = std::clamp(bytePos, 0, length());
    QTextCursor c = QPlainTextEdit::textCursor();
    if (bytePos == length())
        c.movePosition(QTextCursor::End);
    else
        c.setPosition(documentPosition(bytes_, bytePos));
    setTextCursor(c);
}

void TextBox::insertAtCaret(const QByteArray& bytes) {
    catchUp();
    QTextCursor c = QPlainTextEdit::textCursor();
    const int from = byteOffset(c.selectionStart());
    const int to = byteOffset(c.selectionEnd());
    const bool atEnd = to == length();
    // A CR LF pair formed across the seam changes how many block breaks the
    // old text stands for; then the whole picture is drawn anew.
    const bool seam = (from > 0 && bytes_[from - 1] == CR && bytes.startsWith(LF)) ||
                      (to < length() && bytes_[to] == LF && bytes.endsWith(CR)) ||
                      (from > 0 && from < length() && bytes_[from - 1] == CR && bytes_[from] == LF);
    bytes_.replace(from, to - from, bytes);
    editMarks(from, to - from, int(bytes.size()));
    const int caret = from + int(bytes.size());
    if (seam || !atEnd) {
        render();
        setCaretPosition(caret);
        return;
    }
    Updating guard(updating_);
    c.insertText(displayText(bytes));
    setTextCursor(c);
    if (marked_)
        drawMarks();
}

void TextBox::appendLater(const QByteArray& bytes) {
    if (stale_ == Stale::None) {
        stale_ = Stale::Tail;
        pictured_ = bytes_.size();
    }
    bytes_.append(bytes);
    scheduleFrame();
}

void TextBox::replaceLater(const QByteArray& bytes) {
    bytes_ = bytes;
    marks_.clear();
    stale_ = Stale::Whole;
    scheduleFrame();
}

// At most one catch-up per frame: at once when the last one is a frame ago,
// otherwise when the frame is over.
void TextBox::scheduleFrame() {
    if (stale_ == Stale::None || !followsPerFrame() || frame_.isActive())
        return;
    const qint64 since = sinceCatchUp_.isValid() ? sinceCatchUp_.elapsed() : kFrameMs;
    frame_.start(int(std::clamp<qint64>(kFrameMs - since, 0, kFrameMs)));
}

void TextBox::catchUp() {
    if (stale_ == Stale::None)
        return;
    // A CR LF pair formed across the seam is one block break where the
    // picture already shows the CR as one.
    const bool seam = stale_ == Stale::Tail && pictured_ > 0 && pictured_ < bytes_.size() &&
                      bytes_[pictured_ - 1] == CR && bytes_[pictured_] == LF;
    const bool whole = stale_ == Stale::Whole || seam;
    stale_ = Stale::None; // the edits below reach back here (input method queries)
    frame_.stop();
    sinceCatchUp_.start();
    if (whole) {
        render();
    } else {
        Updating guard(updating_);
        QTextCursor c(QPlainTextEdit::document());
        c.movePosition(QTextCursor::End);
        c.insertText(displayText(bytes_.mid(pictured_)));
        if (marked_)
            drawMarks();
    }
    caretToEnd();
}

void TextBox::caretToEnd() {
    QTextCursor c = QPlainTextEdit::textCursor();
    c.clearSelection();
    c.movePosition(QTextCursor::End);
    setTextCursor(c); // and scrolls the caret into view
}

void TextBox::setCovered(bool covered) {
    covered_ = covered;
    if (!covered_ && isVisible())
        catchUp();
}

QTextDocument* TextBox::pictureDocument() const {
    const_cast<TextBox*>(this)->catchUp();
    return QPlainTextEdit::document();
}

QTextCursor TextBox::pictureCursor() const {
    const_cast<TextBox*>(this)->catchUp();
    return QPlainTextEdit::textCursor();
}

QString TextBox::pictureText() const {
    const_cast<TextBox*>(this)->catchUp();
    return QPlainTextEdit::toPlainText();
}

namespace {
// Events after which the user sees or acts on the picture.
bool needsPicture(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::FocusIn:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}
} // namespace

bool TextBox::event(QEvent* event) {
    if (needsPicture(event->type()))
        catchUp();
    const bool handled = QPlainTextEdit::event(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::Polish)
        markScrollBarsOpaque();
    return handled;
}

// Fusion fills every pixel of a scroll bar with the palette's opaque button
// colours. A bar marked so is painted alone when it changes (an arrival
// moves the slider), not with the box and the window beneath it; under any
// other style, or a translucent palette, it is painted as Qt does.
void TextBox::markScrollBarsOpaque() {
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        const bool opaque = bar->style()->name() == QLatin1String("fusion") &&
                            bar->palette().button().color().alpha() == 255 &&
                            bar->palette().window().color().alpha() == 255;
        bar->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    }
}

bool TextBox::viewportEvent(QEvent* event) {
    if (needsPicture(event->type()))
        catchUp();
    return QPlainTextEdit::viewportEvent(event);
}

// Caught up while still hidden, the box scrolls as it did when every piece
// reached it while hidden.
void TextBox::setVisible(bool visible) {
    if (visible && !covered_)
        catchUp();
    QPlainTextEdit::setVisible(visible);
}

void TextBox::showEvent(QShowEvent* event) {
    if (!covered_)
        catchUp();
    QPlainTextEdit::showEvent(event);
}

void TextBox::insertFromMimeData(const QMimeData* source) {
    catchUp();
    QPlainTextEdit::insertFromMimeData(source);
}

void TextBox::onContentsChange(int position, int charsRemoved, int charsAdded) {
    if (updating_)
        return;
    // An edit by the user (Delete, drop, paste without a typed character).
    // Input catches the picture up first, so it is stale here only when an
    // edit came by another road (a context menu's action after an arrival).
    if (stale_ == Stale::Whole) {
        // The text pictured is gone; the bytes stay the truth and the
        // picture is drawn anew from them.
        QMetaObject::invokeMethod(this, &TextBox::catchUp, Qt::QueuedConnection);
        return;
    }
    const qsizetype pictured = stale_ == Stale::Tail ? pictured_ : bytes_.size();
    const QByteArray shown = bytes_.left(pictured);
    QTextDocument* doc = QPlainTextEdit::document();
    const QString raw = doc->toRawText();
    const int docLen = int(raw.size());
    position = std::clamp(position, 0, docLen);
    charsAdded = std::clamp(charsAdded, 0, docLen - position);
    const int from = bytePosition(shown, position);
    const int to = bytePosition(shown, position + charsRemoved);
    QByteArray added;
    for (QChar ch : raw.mid(position, charsAdded)) {
        const char16_t u = ch.unicode();
        if (u == 0x2029 || u == 0x2028 || u == '\n' || u == '\r')
            added.append("\r\n");
        else
            added.append(unicodeToAnsi(QString(ch)));
    }
    bytes_.replace(from, to - from, added);
    editMarks(from, to - from, int(added.size()));
    if (marked_)
        QMetaObject::invokeMethod(
            this, [this] { drawMarks(); }, Qt::QueuedConnection);
    if (stale_ == Stale::Tail)
        pictured_ += added.size() - (to - from);
}

} // namespace platform
