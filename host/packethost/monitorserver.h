#pragma once
// packet-host's DDE face: application "Packet", topic "TolvDDE", and the two
// monitor items. "txtDDE" carries each update as it is; "labMonDDE" carries
// the same update with the port character in front, made only when a
// client is advised on it (or asks for it).
#include "platform/dde/ddeserver.h"

#include <QObject>

namespace packethost {

inline constexpr char kApplication[] = "Packet";
inline constexpr char kTopic[] = "TolvDDE";
inline constexpr char kTextItem[] = "txtDDE";
inline constexpr char kPortItem[] = "labMonDDE";
inline constexpr char kPortChar = '1';

class MonitorServer : public QObject {
    Q_OBJECT
public:
    explicit MonitorServer(QObject* parent = nullptr);

    // Fails when there is no session bus or another host owns the name.
    bool start(QString* error);
    // portChar goes in front of the update on labMonDDE.
    void publish(const QByteArray& monitorText, char portChar = kPortChar);
    void flush(int timeoutMs = -1) { server_.flush(timeoutMs); }
    QString busName() const { return server_.busName(); }

signals:
    // A client began a hot loop on one of the items.
    void clientAdvised();
    // A line for the operator's terminal.
    void status(const QString& line);

private:
    platform::dde::DdeServer server_;
};

} // namespace packethost
