#pragma once
// A TCP client that keeps its peer: it tries again until the peer listens,
// and connects again whenever the connection is lost. The pause between
// attempts follows a RetrySchedule (2 s doubling to 60 s by default, or a
// fixed one); each connection and loss has a status line, and so do the
// failed attempts that the schedule tells, e.g.
//   AGW: no TNC at 127.0.0.1:8000 (Connection refused); trying again in 2 s (attempt 1)
#include "common/hostport.h"
#include "common/monitorsource.h"
#include "common/retryschedule.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

namespace packethost {

class ReconnectingSocket : public QObject {
    Q_OBJECT
public:
    // prefix starts each status line ("AGW"); peerNoun names the peer ("TNC").
    ReconnectingSocket(HostPort peer, QString prefix, QString peerNoun, QObject* parent = nullptr);
    ~ReconnectingSocket() override;

    void start();
    // A fixed pause between attempts; each failed one is told.
    void setRetryInterval(int ms) { schedule_.setWaits(ms, ms); }
    // A pause that starts at firstMs and doubles after each failure, to maxMs
    // (default 2 s to 60 s).
    void setBackoff(int firstMs, int maxMs) { schedule_.setWaits(firstMs, maxMs); }
    // How long a connection must live for the pause to start over (60 s).
    void setSoundAfter(int ms) { schedule_.setSoundAfter(ms); }
    // The longest wait for one attempt to connect (default 10 s).
    void setConnectTimeout(int ms) { connectTimer_.setInterval(ms); }
    // The pause goes back to its first value (the peer has proved sound).
    void resetBackoff() { schedule_.reset(); }
    // Ends a connection that the protocol above finds broken; it is
    // reported as lost for that reason and tried again.
    void drop(const QString& why);

    bool isConnected() const { return connected_; }
    QTcpSocket& socket() { return socket_; }
    QString peerText() const { return hostPortText(peer_); }
    // The prefix and the peer: "KISS localhost:8001".
    QString name() const { return prefix_ + u' ' + peerText(); }

signals:
    void connected();
    void received(const QByteArray& bytes);
    // The connection is gone (a new attempt is due).
    void lost();
    void status(const QString& message);
    // The peer's state for the source's status (MonitorSource::setState):
    // connecting at start, up, lost at each loss and each failed attempt
    // that has its status line.
    void stateChanged(SourceState state, const QString& text);

private:
    void attempt();
    void retryLater(const RetrySchedule::Next& next, const QString& message,
                    const QString& stateText);
    void onConnected();
    void onError();
    void onDisconnected();
    void onConnectTimeout();
    void say(const QString& message);

    HostPort peer_;
    QString prefix_;
    QString peerNoun_;
    QTcpSocket socket_;
    QTimer connectTimer_;
    QTimer retryTimer_;
    RetrySchedule schedule_;
    QElapsedTimer clock_;
    int failures_ = 0;
    bool connected_ = false;
    QString dropReason_;
};

} // namespace packethost
