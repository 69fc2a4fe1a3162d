#include "packethost/monitorserver.h"

#include "platform/dde/ddewire.h"

namespace packethost {

MonitorServer::MonitorServer(QObject* parent)
    : QObject(parent), server_(QLatin1String(kApplication)) {
    server_.addTopic(QLatin1String(kTopic), {QLatin1String(kTextItem), QLatin1String(kPortItem)});
    connect(&server_, &platform::dde::DdeServer::advised, this, &MonitorServer::clientAdvised);
    connect(&server_, &platform::dde::DdeServer::cut, this,
            [this](const QString&, const QString& item, qsizetype size) {
                emit status(QStringLiteral("an update of %1 bytes is longer than the bus carries; "
                                           "%2 gets its last %3 bytes")
                                .arg(size)
                                .arg(item)
                                .arg(platform::dde::kMaxDataBytes));
            });
    connect(&server_, &platform::dde::DdeServer::fellBehind, this, [this](const QString& client) {
        emit status(QStringLiteral("client %1 has fallen %2 MiB behind; it gets no updates "
                                   "until it has taken those")
                        .arg(client)
                        .arg(platform::dde::DeliveryWindow::kMaxInFlight >> 20));
    });
    connect(&server_, &platform::dde::DdeServer::caughtUp, this,
            [this](const QString& client, quint64 missed) {
                emit status(QStringLiteral("client %1 has caught up; it missed %2 update(s)")
                                .arg(client)
                                .arg(missed));
            });
}

bool MonitorServer::start(QString* error) {
    return server_.start(error);
}

void MonitorServer::publish(const QByteArray& monitorText, char portChar) {
    const QString topic = QLatin1String(kTopic);
    server_.publish(topic, QLatin1String(kTextItem), monitorText);
    server_.publish(topic, QLatin1String(kPortItem),
                    [monitorText, portChar] { return portChar + monitorText; });
}

} // namespace packethost
