#pragma once
// The settings file "skimbrel.ini" in the program's directory.
namespace monitor {

class frmfilt;

// Applies the settings file to the window. Returns false when it took the
// first-run path, which closed the window and ended the program.
bool ReadSettingsFile(frmfilt& w);
// Replaces the settings file at once or not at all; false when it could not.
bool WriteSettingsFile(const frmfilt& w);

} // namespace monitor
