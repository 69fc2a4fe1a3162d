#pragma once
// The toolbar commands (Set is the watch filter's).
namespace monitor {

class frmfilt;

void cmdClear(frmfilt& w);
void cmdHelp(frmfilt& w);
void cmdWrap(frmfilt& w);
void cmdCapt(frmfilt& w);
void cmdFont(frmfilt& w);
void cmdExit(frmfilt& w);

} // namespace monitor
