#include "platform/widgets/windowactivation.h"

#include "platform/widgets/activationtoken.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {
namespace {

// How long a compositor has to grant the focus before the window asks for
// attention instead.
constexpr int kGrantWaitMs = 500;

bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

void activateWindow(QWidget* window, const QString& token) {
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    if (!onWayland()) {
        window->activateWindow();
        return;
    }
    // Without a token Qt 6.4 asks for nothing at all, so the program asks
    // for one itself.
    const QString granted =
        token.isEmpty()
            ? requestActivationToken(QGuiApplication::desktopFileName()).value_or(QString())
            : token;
    // Qt 6.4's Wayland plugin takes the token from the environment when the
    // window asks to be activated, and clears it; a token it did not use
    // must not reach programs started later.
    if (!granted.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", granted.toUtf8());
    window->activateWindow();
    qunsetenv("XDG_ACTIVATION_TOKEN");
    QTimer::singleShot(kGrantWaitMs, window, [w = QPointer<QWidget>(window)] {
        if (w && !w->isActiveWindow())
            QApplication::alert(w);
    });
}

} // namespace platform
