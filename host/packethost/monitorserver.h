#pragma once
// packet-host's DDE face: the host link's application, topic and two
// monitor items (platform/dde/ddewire.h). The port item's text, the update
// with the port character in front, is made only when a client is advised
// on it (or asks for it).
#include "platform/dde/ddeserver.h"

#include <QObject>
#include <functional>

namespace packethost {

inline constexpr char kPortChar = '1';

class MonitorServer : public QObject {
    Q_OBJECT
public:
    explicit MonitorServer(QObject* parent = nullptr);

    // Fails when there is no session bus or another host owns the name.
    bool start(QString* error);
    void publish(const QByteArray& monitorText);
    void flush(int timeoutMs = -1) { server_.flush(timeoutMs); }
    // The end of serving: tells what each client that is cut off has
    // missed, waits up to waitMs for the others to take what is on its way
    // to them, tells what some have not, and then calls done.
    void finish(int waitMs, const std::function<void()>& done);
    // Tells what each client that is cut off has missed, at once.
    void tellLosses() { server_.tellLosses(); }
    QString busName() const { return server_.busName(); }

signals:
    // A client began a hot loop on one of the items.
    void clientAdvised();
    // No client has room for more: a source that can wait should (true),
    // until one has again (false).
    void holdChanged(bool hold);
    // A line for the operator's terminal.
    void status(const QString& line);

private:
    platform::dde::DdeServer server_;
};

} // namespace packethost
