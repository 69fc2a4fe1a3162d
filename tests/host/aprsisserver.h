#pragma once
// A small APRS-IS server for the tests, on 127.0.0.1: it greets, checks
// each login's passcode, answers with logresp, sends keepalives, and
// relays the data lines of verified clients (internet gateways such as
// Dire Wolf) to every other logged-in client. It can also misbehave as a
// test asks.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

namespace kisstest {

// The passcode that APRS-IS expects for a callsign (its SSID ignored).
int aprsIsPasscode(const QByteArray& call);

class AprsIsServer : public QObject {
    Q_OBJECT
public:
    enum class Behaviour {
        Normal,
        NeverGreets,    // takes the connection and says nothing, ever
        KeepalivesOnly, // a keepalive now and then, and nothing else: no logresp
        DropsAfterLogin,
        DropsAtOnce,
    };

    explicit AprsIsServer(Behaviour behaviour = Behaviour::Normal, QObject* parent = nullptr);
    ~AprsIsServer() override;

    bool listen(quint16 port = 0);
    quint16 port() const { return server_.serverPort(); }
    void setKeepaliveInterval(int ms) { keepalive_.setInterval(ms); }
    // A line from the rest of the network, to every logged-in client.
    void send(const QByteArray& line);

    int connections() const { return connections_; }
    // Every login line received, without its line end.
    const QList<QByteArray>& logins() const { return logins_; }
    // Data lines uploaded by verified clients.
    const QList<QByteArray>& uploads() const { return uploads_; }
    int loggedIn(bool verified) const;

private:
    struct Client {
        QTcpSocket* socket = nullptr;
        QByteArray pending;
        bool loggedIn = false;
        bool verified = false;
    };
    void accept();
    void readFrom(Client& client);
    void line(Client& client, const QByteArray& text);

    Behaviour behaviour_;
    QTcpServer server_;
    QTimer keepalive_;
    QList<Client*> clients_;
    int connections_ = 0;
    QList<QByteArray> logins_;
    QList<QByteArray> uploads_;
};

} // namespace kisstest
