/*
 * Makes the lines that describe a source, and lets a second process fetch a running host's report
 * over the session bus. The asker checks for a bus, then for an owner of the host's name, then
 * calls Status, and the first step that fails decides the exit code. The reply carries a state
 * word, which becomes the code, and the text to print.
 */
#include "packethost/hoststatus.h"

#include "packethost/monitorserver.h"
#include "platform/dde/ddewire.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTextStream>

namespace packethost {

QStringList sourceReport(const MonitorSource& source) {
    return {QStringLiteral("source: ") + source.name(),
            QStringLiteral("state: %1 since %2: %3")
                .arg(QLatin1String(stateWord(source.state())),
                     source.stateSince().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'")),
                     source.stateText()),
            QStringLiteral("frames passed: %1").arg(source.updateCount())};
}

int printHostStatus(QTextStream& out, QTextStream& err) {
    const QString name = platform::dde::busNameFor(QLatin1String(platform::dde::kHostApplication));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        err << "packet-host: no session bus, so no host runs" << Qt::endl;
        return kStatusNoHost;
    }
    if (!bus.interface()->isServiceRegistered(name).value()) {
        err << "packet-host: no host runs on the session bus (nothing owns " << name << ")"
            << Qt::endl;
        return kStatusNoHost;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        name, QLatin1String(kHostPath), QLatin1String(kHostInterface), QStringLiteral("Status"));
    // The owner may leave the bus between the check above and this call; without this, the bus
    // could then start a host just to answer.
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, platform::dde::kCallTimeoutMs);
    // An error, a timeout or a reply without exactly two arguments counts as no host, code 4.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        err << "packet-host: the program that owns " << name
            << " does not tell its state: " << reply.errorMessage() << Qt::endl;
        return kStatusNoHost;
    }
    const QString state = reply.arguments().at(0).toString();
    out << reply.arguments().at(1).toString();
    out.flush();
    return state == QLatin1String("up") ? kStatusUp : kStatusNotUp;
}

} // namespace packethost
