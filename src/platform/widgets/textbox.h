#pragma once
// A multi-line text box that keeps its text as exact Windows-1252 bytes.
//
// QTextDocument turns CR LF, a lone CR and a lone LF alike into one block
// break, so the document alone cannot give the bytes back. The box keeps the
// bytes as the truth and the document as their picture: one document
// character per byte, except that a CR LF pair, a lone CR or a lone LF is one
// block break. Lengths and caret positions count bytes (CR LF is two).
//
// Text that streams in (appendLater, replaceLater) changes the bytes at once
// but the picture only once per frame: laying out and drawing a document per
// arrival costs far more than the arrival itself. A box that is hidden or
// covered draws nothing, so its picture catches up only when it is shown or
// uncovered, when its picture is read (pictureDocument, pictureCursor,
// pictureText, the caret), or before user input reaches it. While an
// assistive technology is active (a screen reader, a braille display), a
// covered box's picture follows per frame as a shown one's does: the
// technology reads it through the picture.
#include <QAccessible>
#include <QByteArray>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>

namespace platform {

class DeviceGlyphs;

class TextBox : public QPlainTextEdit, private QAccessible::ActivationObserver {
    Q_OBJECT
public:
    enum class ScrollBars { Vertical, Both };
    // Vertical: lines wrap at the box's width. Both: long lines run on.
    explicit TextBox(ScrollBars bars, QWidget* parent = nullptr);
    ~TextBox() override;

    const QByteArray& text() const { return bytes_; }
    int length() const { return int(bytes_.size()); }
    void setText(const QByteArray& bytes);

    // Caret as a byte offset from 0; setting it removes any selection.
    int caretPosition() const;
    void setCaretPosition(int bytePos);
    // Inserts at the caret, replacing the selection if there is one.
    void insertAtCaret(const QByteArray& bytes);

    // Streamed text: the bytes change now; the picture follows with the caret
    // at the end, any selection gone and the end scrolled into view, as if
    // the caret had been put at the end and the text inserted there.
    void appendLater(const QByteArray& bytes);
    // The whole text replaced, the picture following as for appendLater.
    void replaceLater(const QByteArray& bytes);

    // Runs of bytes drawn in reverse video, the box's text and background
    // colours swapped (textbox_marks.cpp). They change no byte, no document
    // character and no accessible text; they move with the bytes they mark
    // and go with them. A box never given one draws as it always did.
    struct Mark {
        int start = 0; // byte offset
        int length = 0;
        friend bool operator==(const Mark&, const Mark&) = default;
    };
    using Marks = QList<Mark>;
    // As above, with marks inside bytes (offsets from the start of bytes),
    // in order and not overlapping.
    void appendLater(const QByteArray& bytes, const Marks& marks);
    void replaceLater(const QByteArray& bytes, const Marks& marks);
    const Marks& marks() const { return marks_; }
    // Brings the picture up to date now (nothing to do when it is).
    void catchUp();
    bool pictureCurrent() const { return stale_ == Stale::None; }

    // A box that lies under another one draws nothing; uncovering it brings
    // its picture up to date.
    void setCovered(bool covered);
    bool covered() const { return covered_; }

    void setVisible(bool visible) override;

    // The document, the cursor and the plain text of the picture, brought up
    // to date first (QPlainTextEdit's own give the picture as it stands).
    QTextDocument* pictureDocument() const;
    QTextCursor pictureCursor() const;
    QString pictureText() const;

    // Number of document characters that the bytes [0, bytePos) stand for.
    static int documentPosition(const QByteArray& bytes, int bytePos);
    // The byte offset at which document character docPos begins.
    static int bytePosition(const QByteArray& bytes, int docPos);
    // The document picture of the bytes: each line end becomes '\n'.
    static QString displayText(const QByteArray& bytes);

    // The shortest time between two catch-ups of a shown box. Under a
    // 60 Hz frame, so that text waits less than a frame to be drawn even
    // when the paint itself takes a few milliseconds.
    static constexpr int kFrameMs = 12;

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // None: the document pictures the bytes. Tail: it pictures the first
    // pictured_ bytes and the rest was appended since. Whole: it pictures
    // text that has since been replaced.
    enum class Stale { None, Tail, Whole };

    // Draws the text from a bitmap face's device glyphs (textbox_glyphs.cpp).
    void paintDeviceGlyphs(QPaintEvent* event, const DeviceGlyphs& glyphs);
    int byteOffset(int docPos) const;
    // The marks moved for an edit of the bytes [from, from + removed) into
    // added bytes; marks in the removed bytes go.
    void editMarks(int from, int removed, int added);
    // The marks' places in the document found anew, and drawn.
    void drawMarks();
    // Draws the marks over the picture (Qt's drawing), in reverse video.
    void paintMarks(const QRect& exposed);
    QColor markBack() const; // the text colour
    QColor markFore() const; // the background colour
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    void render();
    void scheduleFrame();
    void caretToEnd();
    void markScrollBarsOpaque();
    // Whether the picture is wanted per frame: a box that draws, or a covered
    // one while an assistive technology may read it.
    bool followsPerFrame() const;
    void accessibilityActiveChanged(bool active) override;

    QByteArray bytes_;
    Marks marks_;
    bool marked_ = false;               // ever given marks
    QList<QPair<int, int>> markRanges_; // the marks in the document, [from, to)
    bool updating_ = false;
    Stale stale_ = Stale::None;
    qsizetype pictured_ = 0;
    bool covered_ = false;
    QTimer frame_;
    QElapsedTimer sinceCatchUp_;
};

} // namespace platform
