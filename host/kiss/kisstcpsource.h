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
    // Pause between attempts (default 2 s) and the longest wait for one
    // attempt to connect (default 10 s).
    void setRetryInterval(int ms) { retryMs_ = ms; }
    void setConnectTimeout(int ms) { connectTimer_.setInterval(ms); }
    bool isConnected() const { return connected_; }

private:
    void attempt();
    void onConnected();
    void onError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void onConnectTimeout();
    void retryLater(const QString& message);
    QString seconds() const;

    HostPort tnc_;
    QTimer retryTimer_;
    QTimer connectTimer_;
    QTcpSocket socket_;
    int retryMs_ = 2000;
    int failures_ = 0;
    bool connected_ = false;
};

} // namespace packethost::kiss
