/*
 * Accepts loopback connections and keeps one heap-allocated Client for each open one in clients_,
 * which the keepalive timer, send() and the relay all walk. Bytes go from the socket into
 * readFrom(), which cuts them into lines, and on to line(), which handles the login first and data
 * afterwards. The chosen behaviour is tested at each stage to leave out or cut short a reply. A
 * Client is freed as soon as its socket disconnects, so code that may close a socket must not use
 * the Client afterwards.
 */
#include "tests/host/aprsisserver.h"

#include <QTcpSocket>

namespace kisstest {

int aprsIsPasscode(const QByteArray& call) {
    const QByteArray base =
        call.left(call.indexOf('-') < 0 ? call.size() : call.indexOf('-')).toUpper().left(10);
    // XORs the letters in pairs, the first of each into the high byte and the second into the low;
    // an odd last letter has the high byte alone. N0CALL goes 0x73e2, 0x3dd2, 0x7e93, 0x32df,
    // which is 13023. The final mask keeps the result within 15 bits.
    int hash = 0x73e2;
    for (qsizetype i = 0; i < base.size(); i += 2) {
        hash ^= quint8(base[i]) << 8;
        if (i + 1 < base.size())
            hash ^= quint8(base[i + 1]);
    }
    return hash & 0x7fff;
}

AprsIsServer::AprsIsServer(Behaviour behaviour, QObject* parent)
    : QObject(parent), behaviour_(behaviour) {
    keepalive_.setInterval(20000);
    connect(&keepalive_, &QTimer::timeout, this, [this] {
        if (behaviour_ == Behaviour::NeverGreets)
            return;
        for (Client* c : clients_)
            c->socket->write("# testserver 1.0 keepalive\r\n");
    });
    connect(&server_, &QTcpServer::newConnection, this, &AprsIsServer::accept);
}

AprsIsServer::~AprsIsServer() {
    for (Client* c : clients_) {
        // Deleting an open socket emits disconnected, and that handler would remove and delete the
        // same client in the middle of this loop.
        c->socket->disconnect(this);
        delete c->socket;
        delete c;
    }
}

bool AprsIsServer::listen(quint16 port) {
    keepalive_.start();
    // Port 0 lets the system choose a free port, which port() then reports.
    return server_.listen(QHostAddress::LocalHost, port);
}

void AprsIsServer::send(const QByteArray& line) {
    for (Client* c : clients_)
        if (c->loggedIn)
            c->socket->write(line + "\r\n");
}

int AprsIsServer::loggedIn(bool verified) const {
    int n = 0;
    for (const Client* c : clients_)
        n += c->loggedIn && c->verified == verified;
    return n;
}

void AprsIsServer::accept() {
    // One newConnection signal can stand for several waiting connections, so take them until none
    // is left.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections_;
        if (behaviour_ == Behaviour::DropsAtOnce) {
            socket->disconnectFromHost();
            socket->deleteLater();
            continue;
        }
        auto* client = new Client;
        client->socket = socket;
        clients_.append(client);
        connect(socket, &QTcpSocket::readyRead, this, [this, client] { readFrom(*client); });
        connect(socket, &QTcpSocket::disconnected, this, [this, client] {
            clients_.removeOne(client);
            // The socket is still emitting this signal, so its deletion has to wait for the event
            // loop. The client goes at once.
            client->socket->deleteLater();
            delete client;
        });
        if (behaviour_ == Behaviour::Normal || behaviour_ == Behaviour::DropsAfterLogin)
            socket->write("# testserver 1.0\r\n");
        else if (behaviour_ == Behaviour::KeepalivesOnly)
            socket->write("# testserver 1.0 keepalive\r\n");
    }
}

void AprsIsServer::readFrom(Client& client) {
    // TCP keeps no line boundaries: an unfinished line stays in pending until the rest arrives.
    client.pending += client.socket->readAll();
    for (qsizetype end; (end = client.pending.indexOf('\n')) >= 0;) {
        QByteArray text = client.pending.left(end);
        client.pending.remove(0, end + 1);
        if (text.endsWith('\r'))
            text.chop(1);
        line(client, text);
        // Handling the line may have closed the socket, and the disconnected handler then deleted
        // the client. Only its address is compared here, and nothing in it is touched.
        if (!clients_.contains(&client))
            return;
    }
}

void AprsIsServer::line(Client& client, const QByteArray& text) {
    if (behaviour_ == Behaviour::NeverGreets || behaviour_ == Behaviour::KeepalivesOnly)
        return;
    if (!client.loggedIn && text.startsWith("user ")) {
        logins_.append(text);
        const QList<QByteArray> words = text.split(' ');
        const QByteArray call = words.value(1);
        const qsizetype pass = words.indexOf("pass");
        bool ok = false;
        // A missing or non-numeric passcode leaves ok false. A passcode of -1 parses, but never
        // matches a 15-bit value, so that client is logged in unverified.
        const int passcode = pass > 0 ? words.value(pass + 1).toInt(&ok) : -1;
        client.loggedIn = true;
        client.verified = ok && passcode == aprsIsPasscode(call);
        client.socket->write("# logresp " + call + (client.verified ? " verified" : " unverified") +
                             ", server TESTSRV\r\n");
        if (behaviour_ == Behaviour::DropsAfterLogin) {
            // Pushes the logresp out before the connection closes.
            client.socket->flush();
            client.socket->disconnectFromHost();
        }
        return;
    }
    if (!client.loggedIn || !client.verified || text.startsWith('#') || text.isEmpty())
        return;
    uploads_.append(text);
    // The sender gets no echo, while unverified clients still receive the line.
    for (Client* other : clients_)
        if (other != &client && other->loggedIn)
            other->socket->write(text + "\r\n");
}

} // namespace kisstest
