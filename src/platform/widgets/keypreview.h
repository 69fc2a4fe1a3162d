#pragma once
// Window-level key preview: the window's handler sees every key typed in any
// of its own widgets before that widget does. An event filter on the widget
// itself would come too late for children, so this filters the application
// and keeps to the one window.
#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace platform {

class KeyPreview : public QObject {
    Q_OBJECT
public:
    // The handler returns true to swallow the key.
    using Handler = std::function<bool(QWidget* target, QKeyEvent* event)>;
    KeyPreview(QWidget* window, Handler handler);
    ~KeyPreview() override;

    // True for keys that type a character (Windows' WM_CHAR): a text, no Alt,
    // and not Tab or Delete, which move the focus or edit without typing.
    static bool typesCharacter(const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    Handler handler_;
};

} // namespace platform
