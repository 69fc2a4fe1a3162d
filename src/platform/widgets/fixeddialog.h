#pragma once
// A modal window with a fixed single border: a caption and its Close
// command, no minimise or maximise button, and a client area that cannot be
// resized.
#include <QWidget>

namespace platform {

inline constexpr Qt::WindowFlags kFixedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Fixes the client area at a size given in twips.
void setFixedClientTwips(QWidget* window, double width, double height);

} // namespace platform
