#pragma once
// The host link: the host's monitor mode from its settings file, and the hot
// link on the main window's link box.
#include <QString>

namespace monitor {

class frmfilt;

// Sets monitorDdeMode from "packet.ini"; never fails, never shows anything.
void ReadHostMonitorMode(QString& monitorDdeMode);
// Shows the window and opens the hot link. On failure it tells the user and
// ends the program without the exit path (the settings file is not
// written), then returns false.
bool OpenHostLink(frmfilt& w);

} // namespace monitor
