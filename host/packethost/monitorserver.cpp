#include "packethost/monitorserver.h"

namespace packethost {

MonitorServer::MonitorServer(QObject* parent)
    : QObject(parent), server_(QLatin1String(kApplication)) {
    server_.addTopic(QLatin1String(kTopic), {QLatin1String(kTextItem), QLatin1String(kPortItem)});
    connect(&server_, &platform::dde::DdeServer::advised, this, &MonitorServer::clientAdvised);
}

bool MonitorServer::start(QString* error) {
    return server_.start(error);
}

void MonitorServer::publish(const QByteArray& monitorText) {
    const QString topic = QLatin1String(kTopic);
    server_.publish(topic, QLatin1String(kTextItem), monitorText);
    server_.publish(topic, QLatin1String(kPortItem), kPortChar + monitorText);
}

} // namespace packethost
