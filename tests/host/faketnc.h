#pragma once
// The TNC side of a KISS-over-TCP link, for the tests: listens on
// 127.0.0.1 and keeps its one client; it can go away and come back.
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace kisstest {

// A port that was free a moment ago, for a server that must come back on it.
inline quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

class FakeTnc {
public:
    explicit FakeTnc(int waitMs = 10000) : waitMs_(waitMs) {}
    ~FakeTnc() { goAway(); }

    bool listen(quint16 port) { return server.listen(QHostAddress::LocalHost, port); }
    // Runs the event loop meanwhile, so that the source can try again.
    bool waitForClient() {
        (void)QTest::qWaitFor([this] { return server.hasPendingConnections(); }, waitMs_);
        client = server.nextPendingConnection();
        return client != nullptr;
    }
    void send(const QByteArray& bytes) {
        client->write(bytes);
        client->flush();
    }
    void goAway() {
        server.close();
        if (client) {
            client->disconnectFromHost();
            if (client->state() != QAbstractSocket::UnconnectedState)
                client->waitForDisconnected(waitMs_);
            delete client;
            client = nullptr;
        }
    }

    QTcpServer server;
    QTcpSocket* client = nullptr;

private:
    int waitMs_;
};

} // namespace kisstest
