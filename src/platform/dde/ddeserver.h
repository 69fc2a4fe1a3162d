#pragma once
// The server side of our DDE layer: offers one application with its topics
// and named text items, accepts hot advise loops from any number of clients
// and sends every published update to each client advised on the item, as a
// targeted signal numbered per loop. A client that leaves the bus is
// forgotten with all its loops.
//
// No client can make the server, or the bus daemon, hold more than
// DeliveryWindow::kMaxInFlight bytes for it: one that falls that far behind
// misses updates until it has taken what was sent (deliverywindow.h). The
// server itself holds at most kMaxQueued bytes that the daemon has not
// taken yet: publishing waits for the daemon past that. While no client
// advised has room for more, holdChanged(true) tells a publisher that can
// wait to do so: then the fastest client, and any as fast, misses nothing.
#include "platform/dde/deliverywindow.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

class QDBusMessage;
class QDBusServiceWatcher;

namespace platform::dde {

class DdeServer : public QObject {
    Q_OBJECT
public:
    static constexpr quint64 kMaxQueued = 16 * 1024 * 1024;

    explicit DdeServer(const QString& application, QObject* parent = nullptr);
    ~DdeServer() override;

    // Before start(): a topic and the items it serves.
    void addTopic(const QString& topic, const QStringList& items);
    // How start() asks for the name: whether a later server may take it
    // over (nameLost() then tells), and whether this one takes it from a
    // server that allows that.
    struct NameRequest {
        bool allowReplacement = false;
        bool replaceExisting = false;
    };
    // Opens a connection of its own to the session bus, registers the topics
    // and takes the application's bus name. Fails, with a reason, when there
    // is no bus or the name has an owner already (that may not be replaced).
    bool start(QString* error = nullptr) { return start(NameRequest(), error); }
    bool start(NameRequest request, QString* error);

    // Sends data to every client advised on the item; it is also the value
    // that Request answers with. A text longer than kMaxDataBytes is cut to
    // its last kMaxDataBytes, and cut() says so.
    void publish(const QString& topic, const QString& item, const QByteArray& data);
    // The same for a text that is made only when it is needed: now, when a
    // client is advised on the item, or else at the next Request.
    void publish(const QString& topic, const QString& item,
                 const std::function<QByteArray()>& make);
    // Sends the item's current value to one client's loop on it, as an
    // update of that loop alone (nothing when it has no loop there).
    void sendCurrent(const QString& client, const QString& topic, const QString& item);
    // Returns once every update published so far has reached the bus, or
    // when timeoutMs have passed.
    void flush(int timeoutMs = -1);

    // Serials in ranges, first to last.
    using Serials = QList<std::pair<quint64, quint64>>;

    // Tells (lost()) the updates each client that is cut off now has missed
    // so far, so that none is left untold at the end.
    void tellLosses();
    // Pings every client that has updates on their way, and emits drained()
    // once each client that is not cut off has taken them all, or after
    // timeoutMs. Then untaken() says what some have not.
    void drain(int timeoutMs);
    // Clients, with the count of updates sent that they have not been seen
    // to take.
    QList<std::pair<QString, quint64>> untaken() const;

    int adviseCount(const QString& topic, const QString& item) const;
    int clientCount() const;
    // The unique names of the clients with a conversation.
    QStringList clients() const;
    // The items a client has a hot loop on.
    QStringList advisedItems(const QString& client, const QString& topic) const;
    // The server's own connection, for objects that it does not serve itself.
    QDBusConnection connection() const { return bus_; }
    QString busName() const;
    QString uniqueName() const;

signals:
    // After the Advise reply was sent, so an update published from here on
    // reaches the new loop.
    void advised(const QString& client, const QString& topic, const QString& item);
    void clientLeft(const QString& client);
    // A text of `size` bytes was too long for the bus and was cut.
    void cut(const QString& topic, const QString& item, qsizetype size);
    // The client has too much on its way to it, and misses updates from now on.
    void fellBehind(const QString& client);
    // It has taken all that was sent to it, and gets updates again.
    void caughtUp(const QString& client, quint64 missed);
    // True: no advised client has room, and a publisher that can wait
    // should; false: one has room again.
    void holdChanged(bool hold);
    // Updates of the item that the client never got and will not get: it
    // unlinked while cut off, or tellLosses() was asked.
    void lost(const QString& client, const QString& item, quint64 count, const Serials& serials);
    void drained();
    // Another server has taken the application's name (it was allowed to).
    void nameLost();

private slots:
    void onNameLost(const QString& name);

private:
    class TopicObject;
    struct Topic {
        QStringList items;
        QHash<QString, QByteArray> values;
        QHash<QString, std::function<QByteArray()>> unmade; // values not made yet
        // item -> client -> sequence number of the last update sent
        QHash<QString, QMap<QString, quint64>> loops;
        QSet<QString> clients; // clients with a conversation on this topic
    };

    bool handleCall(const QString& topic, const QDBusMessage& msg);
    QByteArray fit(const QString& topic, const QString& item, const QByteArray& data);
    void send(const QString& topic, const QString& item, const QByteArray& data,
              QMap<QString, quint64>& loops);
    void replyError(const QDBusMessage& msg, const char* name, const QString& text);
    void ping(const QString& client);
    void pingAnswered(const QString& client, quint64 mark, bool lost);
    void paceToBus(quint64 bytes);
    void watchClient(const QString& client);
    void forgetClient(const QString& client);
    void terminate(Topic& t, const QString& client);
    void noteMissed(const QString& client, const QString& item, quint64 sequence);
    void tellLoss(const QString& client, const QString& item);
    void checkHold();
    void checkDrained();

    QString application_;
    QString connectionName_;
    QDBusConnection bus_;
    QMap<QString, Topic> topics_;
    std::vector<std::unique_ptr<TopicObject>> objects_;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool started_ = false;
    QHash<QString, DeliveryWindow> windows_; // per client
    // Per client and item: the serials missed since it was cut off, not told yet.
    QHash<QString, QMap<QString, Serials>> missed_;
    bool hold_ = false;
    bool draining_ = false;
    // What the daemon has yet to take from this connection.
    quint64 busSent_ = 0;
    quint64 busTaken_ = 0;
    quint64 busPingedAt_ = 0;
    std::deque<std::pair<quint64, QDBusPendingCall>> busPings_;
};

} // namespace platform::dde
