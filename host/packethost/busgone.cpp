#include "packethost/busgone.h"

namespace packethost {

BusGone::BusGone(QDBusConnection bus, QObject* parent) : QObject(parent) {
    // libdbus reports the closed connection as this local signal.
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
                SLOT(onDisconnected()));
    // One that closed before it was watched sent its signal to nobody.
    if (!bus.isConnected())
        QMetaObject::invokeMethod(this, &BusGone::onDisconnected, Qt::QueuedConnection);
}

} // namespace packethost
