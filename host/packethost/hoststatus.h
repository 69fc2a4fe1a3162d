#pragma once
// `packet-host --status`: what the running host says of itself, and the
// lines it says it with.
#include "common/monitorsource.h"

#include <QStringList>

class QTextStream;

namespace packethost {

// The exit codes of --status, as systemctl is-active has them.
enum HostStatusCode { kStatusUp = 0, kStatusNotUp = 3, kStatusNoHost = 4 };

// A source's lines in the host's report: its name, state and since when,
// and the frames it has passed.
QStringList sourceReport(const MonitorSource& source);

// Asks the host on the session bus (never starting one) and prints its
// report to out, or why there is none to err. Returns a HostStatusCode.
int printHostStatus(QTextStream& out, QTextStream& err);

} // namespace packethost
