#pragma once
// The help window.
class QWidget;

namespace help {

// Shows the help window modally over the main window.
void ShowHelpWindow(QWidget* mainWindow);
// Closes the help window if one is open (the main window's exit path).
void CloseHelpWindowIfOpen();

} // namespace help
