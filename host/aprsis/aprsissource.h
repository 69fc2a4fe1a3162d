#pragma once
// Monitor text from an APRS-IS server, receive only. On each connection it
// waits for the server's greeting (a # line), logs in with passcode -1 and
// the operator's filter, and turns each data line into one update. A
// connection that gives no line at all for the keepalive timeout (60 s;
// servers send a # line every 20 s or so) counts as lost. Attempts back
// off from 2 s, doubling to 60 s, and start again at 2 s after a login.
#include "aprsis/tnc2line.h"
#include "common/linesplitter.h"
#include "common/monitorsource.h"
#include "common/reconnectingsocket.h"

#include <QTimer>

namespace packethost::aprsis {

class AprsIsSource : public MonitorSource {
    Q_OBJECT
public:
    AprsIsSource(HostPort server, QByteArray login, QByteArray filter, QObject* parent = nullptr);

    void start() override;
    ReconnectingSocket& link() { return link_; }
    void setKeepaliveTimeout(int ms) { watchdog_.setInterval(ms); }
    bool isLoggedIn() const { return loggedIn_; }
    quint64 linesMonitored() const { return monitored_; }
    quint64 linesSkipped() const { return skipped_; }

private:
    void onConnected();
    void onLost();
    void receive(const QByteArray& bytes);
    void handle(const QByteArray& line);
    void serverLine(const QByteArray& line);

    ReconnectingSocket link_;
    QByteArray login_;
    QByteArray filter_;
    QTimer watchdog_;
    LineSplitter splitter_;
    bool greeted_ = false;
    bool loggedIn_ = false;
    quint64 monitored_ = 0;
    quint64 skipped_ = 0;
};

} // namespace packethost::aprsis
