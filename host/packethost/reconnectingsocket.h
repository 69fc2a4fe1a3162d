#pragma once
// A TCP client that keeps its peer: it tries again until the peer listens,
// and connects again whenever the connection is lost, with one status line
// for each attempt, connection and loss, e.g.
//   AGW: no TNC at 127.0.0.1:8000 (Connection refused); trying again in 2 s (attempt 3)
// The pause between attempts is fixed, or doubles up to a ceiling.
#include "kiss/hostport.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

namespace packethost {

class ReconnectingSocket : public QObject {
    Q_OBJECT
public:
    // prefix starts each status line ("AGW"); peerNoun names the peer ("TNC").
    ReconnectingSocket(kiss::HostPort peer, QString prefix, QString peerNoun,
                       QObject* parent = nullptr);
    ~ReconnectingSocket() override;

    void start();
    // A fixed pause between attempts (default 2 s).
    void setRetryInterval(int ms) { firstRetryMs_ = maxRetryMs_ = retryMs_ = ms; }
    // A pause that starts at firstMs and doubles after each failure, to maxMs.
    void setBackoff(int firstMs, int maxMs);
    // The longest wait for one attempt to connect (default 10 s).
    void setConnectTimeout(int ms) { connectTimer_.setInterval(ms); }
    // The pause goes back to its first value (the peer has proved sound).
    void resetBackoff() { retryMs_ = firstRetryMs_; }
    // Ends a connection that the protocol above finds broken; it is
    // reported as lost for that reason and tried again.
    void drop(const QString& why);

    bool isConnected() const { return connected_; }
    QTcpSocket& socket() { return socket_; }
    QString peerText() const { return kiss::hostPortText(peer_); }

signals:
    void connected();
    void received(const QByteArray& bytes);
    // The connection is gone (a new attempt is due).
    void lost();
    void status(const QString& message);

private:
    void attempt();
    void retryLater(const QString& message);
    QString retryText() const;
    void onConnected();
    void onError();
    void onDisconnected();
    void onConnectTimeout();
    void say(const QString& message);

    kiss::HostPort peer_;
    QString prefix_;
    QString peerNoun_;
    QTcpSocket socket_;
    QTimer connectTimer_;
    QTimer retryTimer_;
    int firstRetryMs_ = 2000;
    int maxRetryMs_ = 2000;
    int retryMs_ = 2000;
    int failures_ = 0;
    bool connected_ = false;
    QString dropReason_;
};

} // namespace packethost
