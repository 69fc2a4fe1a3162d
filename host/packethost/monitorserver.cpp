#include "packethost/monitorserver.h"

#include "packethost/serialranges.h"
#include "platform/dde/ddewire.h"

namespace packethost {

using platform::dde::kHostApplication;
using platform::dde::kHostPortItem;
using platform::dde::kHostTextItem;
using platform::dde::kHostTopic;

MonitorServer::MonitorServer(QObject* parent)
    : QObject(parent), server_(QLatin1String(kHostApplication)) {
    server_.addTopic(QLatin1String(kHostTopic),
                     {QLatin1String(kHostTextItem), QLatin1String(kHostPortItem)});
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
    connect(&server_, &platform::dde::DdeServer::lost, this,
            [this](const QString& client, const QString& item, quint64 count,
                   const platform::dde::DdeServer::Serials& serials) {
                emit status(QStringLiteral("client %1 never got %2 update(s) of %3: serials %4")
                                .arg(client)
                                .arg(count)
                                .arg(item, serialRanges(serials)));
            });
    connect(&server_, &platform::dde::DdeServer::holdChanged, this, &MonitorServer::holdChanged);
}

void MonitorServer::finish(int waitMs, const std::function<void()>& done) {
    server_.tellLosses();
    connect(
        &server_, &platform::dde::DdeServer::drained, this,
        [this, done] {
            for (const auto& [client, count] : server_.untaken())
                emit status(QStringLiteral("client %1 had not taken its last %2 update(s) when "
                                           "the host ended; it may not get them")
                                .arg(client)
                                .arg(count));
            done();
        },
        Qt::SingleShotConnection);
    server_.drain(waitMs);
}

bool MonitorServer::start(QString* error) {
    return server_.start(error);
}

void MonitorServer::publish(const QByteArray& monitorText) {
    const QString topic = QLatin1String(kHostTopic);
    server_.publish(topic, QLatin1String(kHostTextItem), monitorText);
    server_.publish(topic, QLatin1String(kHostPortItem),
                    [monitorText] { return kPortChar + monitorText; });
}

} // namespace packethost
