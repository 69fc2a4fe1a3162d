#pragma once
// A multi-line text box that keeps its text as exact Windows-1252 bytes.
//
// QTextDocument turns CR LF, a lone CR and a lone LF alike into one block
// break, so the document alone cannot give the bytes back. The box keeps the
// bytes as the truth and the document as their picture: one document
// character per byte, except that a CR LF pair, a lone CR or a lone LF is one
// block break. Lengths and caret positions count bytes (CR LF is two).
#include <QByteArray>
#include <QPlainTextEdit>

namespace platform {

class DeviceGlyphs;

class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    enum class ScrollBars { Vertical, Both };
    // Vertical: lines wrap at the box's width. Both: long lines run on.
    explicit TextBox(ScrollBars bars, QWidget* parent = nullptr);

    const QByteArray& text() const { return bytes_; }
    int length() const { return int(bytes_.size()); }
    void setText(const QByteArray& bytes);

    // Caret as a byte offset from 0; setting it removes any selection.
    int caretPosition() const;
    void setCaretPosition(int bytePos);
    // Inserts at the caret, replacing the selection if there is one.
    void insertAtCaret(const QByteArray& bytes);

    // Number of document characters that the bytes [0, bytePos) stand for.
    static int documentPosition(const QByteArray& bytes, int bytePos);
    // The byte offset at which document character docPos begins.
    static int bytePosition(const QByteArray& bytes, int docPos);
    // The document picture of the bytes: each line end becomes '\n'.
    static QString displayText(const QByteArray& bytes);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Draws the text from a bitmap face's device glyphs (textbox_glyphs.cpp).
    void paintDeviceGlyphs(QPaintEvent* event, const DeviceGlyphs& glyphs);
    int byteOffset(int docPos) const;
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    void render();

    QByteArray bytes_;
    bool updating_ = false;
};

} // namespace platform
