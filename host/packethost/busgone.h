#pragma once
// Tells when the connection to the session bus has closed, as it does when
// the session ends: a host started by the bus is not needed after it.
#include <QDBusConnection>
#include <QObject>

namespace packethost {

class BusGone : public QObject {
    Q_OBJECT
public:
    explicit BusGone(QDBusConnection bus, QObject* parent = nullptr);

signals:
    void gone();

private slots:
    void onDisconnected() { emit gone(); }
};

} // namespace packethost
