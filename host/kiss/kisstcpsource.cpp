/*
 * Couples a reconnecting socket to the KISS reader, passing on its status, state and bytes.
 */
#include "kiss/kisstcpsource.h"

namespace packethost::kiss {

KissTcpSource::KissTcpSource(HostPort tnc, QObject* parent)
    : KissSource(parent), link_(std::move(tnc), QStringLiteral("KISS"), QStringLiteral("TNC")) {
    link_.setParent(this);
    setName(link_.name());
    connect(&link_, &ReconnectingSocket::status, this, &MonitorSource::status);
    connect(&link_, &ReconnectingSocket::stateChanged, this, &KissTcpSource::setState);
    // The stream restarts at both ends of a connection, so that half a frame cannot join the next
    // connection's bytes.
    connect(&link_, &ReconnectingSocket::connected, this, [this] { restartStream(); });
    connect(&link_, &ReconnectingSocket::lost, this, [this] { restartStream(); });
    connect(&link_, &ReconnectingSocket::received, this,
            [this](const QByteArray& bytes) { receiveBytes(bytes); });
}

void KissTcpSource::start() {
    link_.start();
}

} // namespace packethost::kiss
