#pragma once
// The toolbar commands (Set is the watch filter's).
namespace monitor {

class frmfilt;

void CmdClear(frmfilt& w);
void CmdHelp(frmfilt& w);
void CmdWrap(frmfilt& w);
void CmdCapt(frmfilt& w);
void CmdFont(frmfilt& w);
void CmdExit(frmfilt& w);

} // namespace monitor
