/*
 * Passes monitor updates and the source's state to DDE clients on the session bus, and turns what
 * the DDE server tells about those clients into lines for the operator. The constructor declares
 * the topic and wires the server's signals, start() takes the bus name and puts up the status
 * object, and publish() and setStatus() then feed the items. The signal handlers keep the set of
 * clients that are behind, and statusReport() reads it when the D-Bus slot Status asks. finish()
 * comes last and tells what clients have missed or not yet taken.
 */
#include "packethost/monitorserver.h"

#include "packethost/serialranges.h"
#include "platform/dde/ddewire.h"
#include "platform/system/ansi.h"

#include <QDBusConnectionInterface>
#include <QFile>

namespace packethost {

using platform::dde::kHostApplication;
using platform::dde::kHostPortItem;
using platform::dde::kHostStatusItem;
using platform::dde::kHostTextItem;
using platform::dde::kHostTopic;

namespace {

// Status on the host's own interface; QtDBus exports its slot.
class HostObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.skimbrel.PacketHost")
public:
    explicit HostObject(MonitorServer* server) : QObject(server), server_(server) {}

public slots:
    // The state word of the status item, and the report for a person.
    QString Status(QString& report) {
        // QtDBus sends a non-const reference parameter back as an output, so the reply holds two
        // strings: the returned state word first, then the report.
        report = server_->statusReport();
        return server_->stateWord();
    }

private:
    MonitorServer* server_;
};

// ":1.7 skimbrel (pid 1234)", or the bare name when the bus cannot tell.
QString describeClient(const QDBusConnection& bus, const QString& client) {
    // A blocking call to the bus daemon. The client may have left since it was listed, and then
    // the reply is not valid.
    const QDBusReply<uint> pid = bus.interface()->servicePid(client);
    if (!pid.isValid())
        return client;
    // Linux keeps the process's short name here, ended by a newline that trimmed() takes off. If
    // the file cannot be opened, program stays empty and the result is like ":1.7 (pid 1234)".
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid.value()));
    const QString program = comm.open(QIODevice::ReadOnly)
                                ? QString::fromLocal8Bit(comm.readAll().trimmed())
                                : QString();
    return program.isEmpty()
               ? QStringLiteral("%1 (pid %2)").arg(client).arg(pid.value())
               : QStringLiteral("%1 %2 (pid %3)").arg(client, program).arg(pid.value());
}

} // namespace

MonitorServer::MonitorServer(QObject* parent)
    : QObject(parent), server_(QLatin1String(kHostApplication)) {
    server_.addTopic(QLatin1String(kHostTopic),
                     {QLatin1String(kHostTextItem), QLatin1String(kHostPortItem),
                      QLatin1String(kHostStatusItem)});
    // clientAdvised goes out for an advise on any item, the status item included, and after the
    // current line has been sent. The text and port items send nothing here, so a new client
    // starts with the next update.
    connect(&server_, &platform::dde::DdeServer::advised, this,
            [this](const QString& client, const QString& topic, const QString& item) {
                // The state is a value, not a stream: a new loop starts with it.
                if (item == QLatin1String(kHostStatusItem))
                    server_.sendCurrent(client, topic, item);
                emit clientAdvised();
            });
    connect(&server_, &platform::dde::DdeServer::cut, this,
            [this](const QString&, const QString& item, qsizetype size) {
                emit status(QStringLiteral("an update of %1 bytes is longer than the bus carries; "
                                           "%2 gets its last %3 bytes")
                                .arg(size)
                                .arg(item)
                                .arg(platform::dde::kMaxDataBytes));
            });
    // The shift by 20 turns bytes into MiB: 16777216 would read as 16. The client stays in behind_
    // until it catches up or leaves.
    connect(&server_, &platform::dde::DdeServer::fellBehind, this, [this](const QString& client) {
        behind_.insert(client);
        emit status(QStringLiteral("client %1 has fallen %2 MiB behind; it gets no updates "
                                   "until it has taken those")
                        .arg(client)
                        .arg(platform::dde::DeliveryWindow::kMaxInFlight >> 20));
    });
    connect(&server_, &platform::dde::DdeServer::caughtUp, this,
            [this](const QString& client, quint64 missed) {
                behind_.remove(client);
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
    // A client that leaves while it is behind never catches up, so without this its name would
    // stay in the set.
    connect(&server_, &platform::dde::DdeServer::clientLeft, this,
            [this](const QString& client) { behind_.remove(client); });
    connect(&server_, &platform::dde::DdeServer::nameLost, this, &MonitorServer::replaced);
}

// The order matters: losses are told first, the handler is connected before drain() so that it
// cannot miss the signal, and the status lines go out before done(), which may end the program.
// done is captured by value because the caller's object may be gone by the time drained arrives,
// and it must not be empty.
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

bool MonitorServer::start(bool replace, QString* error) {
    if (!server_.start({/*allowReplacement=*/true, replace}, error)) {
        // The advice is added only when the bus is there and the name has an owner; with no bus,
        // the server's own reason stands alone. isConnected() has to be tested first, since
        // interface() is null without a connection.
        if (error && server_.connection().isConnected() &&
            server_.connection().interface()->isServiceRegistered(busName()).value())
            *error += replace ? QStringLiteral(", which does not let another host take its place; "
                                               "stop it first")
                              : QStringLiteral("; to take its place, run packet-host --replace "
                                               "with the source, or name the source in "
                                               "packet-host.conf and run systemctl --user "
                                               "restart packet-host");
        return false;
    }
    // The line set before the start.
    server_.publish(QLatin1String(kHostTopic), QLatin1String(kHostStatusItem),
                    platform::unicodeToAnsi(statusLine_));
    // As a child of this object it is deleted along with it. The interface name that callers use
    // comes from its Q_CLASSINFO, not from registerObject().
    hostObject_ = new HostObject(this);
    QDBusConnection bus = server_.connection();
    bus.registerObject(QLatin1String(kHostPath), hostObject_, QDBusConnection::ExportAllSlots);
    return true;
}

void MonitorServer::publish(const QByteArray& monitorText, char portChar) {
    const QString topic = QLatin1String(kHostTopic);
    server_.publish(topic, QLatin1String(kHostTextItem), monitorText);
    // The function holds its own copies, so it can run after publish() has returned; QByteArray
    // shares its data, which keeps the copy cheap. Port '2' with the text "abc" gives "2abc".
    server_.publish(topic, QLatin1String(kHostPortItem),
                    [monitorText, portChar] { return portChar + monitorText; });
}

void MonitorServer::setStatus(const QString& line) {
    // An unchanged line is not sent again, so clients see changes only. A line set before start()
    // is kept in statusLine_, and start() publishes it.
    if (line == statusLine_)
        return;
    statusLine_ = line;
    server_.publish(QLatin1String(kHostTopic), QLatin1String(kHostStatusItem),
                    platform::unicodeToAnsi(line));
}

QString MonitorServer::stateWord() const {
    // The first word of the line is what programs read as the state, so every status line has to
    // begin with it: "up KISS localhost:8001: connected" gives "up". An empty line gives an empty
    // word.
    return statusLine_.section(u' ', 0, 0);
}

QString MonitorServer::statusReport() const {
    // Without a report function the status line stands in for the source's lines.
    QStringList lines = report_ ? report_() : QStringList{statusLine_};
    const QStringList clients = server_.clients();
    lines.append(QStringLiteral("clients linked: %1").arg(clients.size()));
    for (const QString& client : clients) {
        // A client can be linked without being advised on an item; it is still listed, as "no
        // item".
        const QStringList items = server_.advisedItems(client, QLatin1String(kHostTopic));
        lines.append(
            QStringLiteral("  %1: %2%3")
                .arg(describeClient(server_.connection(), client),
                     items.isEmpty() ? QStringLiteral("no item") : items.join(QStringLiteral(", ")),
                     behind_.contains(client) ? QStringLiteral("; fallen behind, missing updates")
                                              : QString()));
    }
    return lines.join(u'\n') + u'\n';
}

} // namespace packethost

#include "monitorserver.moc"
