#pragma once
// Whether the program can open a window at all, asked before QApplication
// exists: without a platform plugin that can start, Qt aborts the process
// with a page of text. Here that becomes one line and exit status 1.
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

struct WindowSystem {
    QStringList requested;  // platform plugins asked for (-platform or QT_QPA_PLATFORM), in order
    QString display;        // DISPLAY, or -display
    QString waylandDisplay; // WAYLAND_DISPLAY
    QStringList installed;  // keys of the platform plugins Qt can find, lower case
};

// The window system as this process would meet it.
WindowSystem currentWindowSystem(int argc, char** argv);

// Empty when a window can be opened as far as can be told without trying;
// otherwise why not, as one line without its program name.
QString windowSystemProblem(const WindowSystem& ws);

// Runs construct, which makes the QApplication, so that a platform plugin
// that fails to start there (a display that does not answer, say) prints
// one line naming why and ends the process with status 1. Qt's own
// messages during the attempt are kept back and passed on when it works.
void startWindowSystem(const WindowSystem& ws, const std::function<void()>& construct);

} // namespace platform
