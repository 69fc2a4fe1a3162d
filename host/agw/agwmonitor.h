#pragma once
// What packet-host makes of the AGW frames a TNC sends: the port list of a
// 'G' reply, the version of an 'R' reply, and the monitor text of a raw
// frame ('K': one KISS-style port/command byte, then the AX.25 frame
// without its FCS), in the same form as the KISS bridge.
#include "agw/agwframe.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace packethost::agw {

struct AgwPort {
    int number = 0; // as the list names it: "Port3" is 3, carried as radio port 2
    QByteArray description;
    bool operator==(const AgwPort&) const = default;
};

// "2;Port1 first soundcard mono;Port3 second;" (the count first, then each
// port's entry ending in ';'). An entry that does not start with "PortN"
// counts as the next number after the one before it.
QList<AgwPort> parsePortList(const QByteArray& data);

// "2005.127": the two little-endian int32 of an 'R' reply; empty if short.
QByteArray versionText(const QByteArray& data);

struct RawMonitor {
    std::optional<QByteArray> text; // the monitor text of a data frame
    const char* skipped = nullptr;  // why a frame gives none, for a status line
};
// Only data frames (command 0) are monitored; others give neither text nor
// a reason.
RawMonitor monitorRawFrame(const AgwFrame& frame);

} // namespace packethost::agw
