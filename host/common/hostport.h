#pragma once
// HOST:PORT as given on the command line: "127.0.0.1:8001", "tnc.local:8001",
// "[::1]:8001".
#include <QString>
#include <optional>

namespace packethost {

struct HostPort {
    QString host;
    quint16 port = 0;
};

std::optional<HostPort> parseHostPort(const QString& text);
// The same form back, brackets around an IPv6 address.
QString hostPortText(const HostPort& hostPort);

} // namespace packethost
