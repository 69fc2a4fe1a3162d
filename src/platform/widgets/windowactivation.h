#pragma once
// Brings a top-level window to the front and gives it the focus when another
// program asks on the user's behalf (a notification's action, say).
#include <QString>

class QWidget;

namespace platform {

// token: the xdg-activation token that the asking program handed over, or
// empty. On Wayland a window may take the focus only with such a token;
// where the compositor does not grant it, the window is marked as needing
// attention instead. On X11 the window manager is simply asked.
void activateWindow(QWidget* window, const QString& token);

} // namespace platform
