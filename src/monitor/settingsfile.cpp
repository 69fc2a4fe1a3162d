#include "monitor/settingsfile.h"

namespace monitor {

bool ReadSettingsFile(frmfilt&) { return true; }
void WriteSettingsFile(const frmfilt&) {}

} // namespace monitor
