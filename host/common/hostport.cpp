/*
 * Converts between HOST:PORT text and its two parts, refusing text that is not in that form.
 */
#include "common/hostport.h"

namespace packethost {

std::optional<HostPort> parseHostPort(const QString& text) {
    // The last colon is the one before the port, so "[::1]:8001" splits into "[::1]" and "8001".
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    else if (host.contains(u':') || host.contains(u'[') || host.contains(u']'))
        return std::nullopt; // an IPv6 address needs its brackets
    if (host.isEmpty())
        return std::nullopt;
    const QString portText = text.mid(colon + 1);
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    // The range is checked before the cast to quint16, which would turn 65537 into 1.
    if (!ok || port == 0 || port > 65535 || portText.startsWith(u'+'))
        return std::nullopt;
    return HostPort{host, static_cast<quint16>(port)};
}

QString hostPortText(const HostPort& hostPort) {
    const QString host = hostPort.host.contains(u':') ? u'[' + hostPort.host + u']' : hostPort.host;
    return host + u':' + QString::number(hostPort.port);
}

} // namespace packethost
