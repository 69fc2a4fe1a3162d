#pragma once
// A KISS-over-TCP TNC, such as Dire Wolf's KISS port. Keeps trying until the
// TNC listens, and connects again whenever it drops the connection.
#include "kiss/hostport.h"
#include "kiss/kisssource.h"

#include <QTcpSocket>
#include <QTimer>

namespace packethost::kiss {

class KissTcpSource : public KissSource {
    Q_OBJECT
public:
    explicit KissTcpSource(HostPort tnc, QObject* parent = nullptr);
    ~KissTcpSource() override;

    void start() override;
    // The longest wait for one attempt to connect (default 10 s).
    void setConnectTimeout(int ms) { connectTimer_.setInterval(ms); }
    bool isConnected() const { return connected_; }

private:
    void attempt() override;
    void onConnected();
    void onError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void onConnectTimeout();

    HostPort tnc_;
    QTimer connectTimer_;
    QTcpSocket socket_;
    int failures_ = 0;
    bool connected_ = false;
};

} // namespace packethost::kiss
