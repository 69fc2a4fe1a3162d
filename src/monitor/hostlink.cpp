#include "monitor/hostlink.h"

#include "monitor/frmfilt.h"
#include "platform/doevents.h"

namespace monitor {

void ReadHostMonitorMode(QString&) {}

bool OpenHostLink(frmfilt& w) {
    w.show();
    platform::DoEvents();
    w.state.CrChar = QByteArray(1, '\r');
    w.state.LfChar = QByteArray(1, '\n');
    return true;
}

} // namespace monitor
