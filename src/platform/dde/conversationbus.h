#pragma once
// One conversation's own connection to the session bus, through libdbus
// alone, read by a thread of its own that does nothing else.
//
// At a channel's rate nearly every update is a miss, so what it costs is
// waking up for it. This thread takes each update out of its message at
// once (no QDBusMessage, no QVariant, no event per message) into the
// UpdateBacklog, and tells the thread that takes from the backlog once per
// read, if the read brought an update that thread wants now (the backlog's
// screen). In a busy spell it leaves the socket unread for a while after each
// read (ReadPacer), so that both threads wake once per batch of updates,
// not once per update; a quiet channel's updates are each read at once.
//
// Every libdbus call on the connection runs on this thread once it has
// started. Method calls are made from any thread; their answers come back
// on this thread. When the backlog is full, this thread stops reading: the
// bus daemon and the server hold the rest (the server's DeliveryWindow).
#include "platform/dde/readpacer.h"
#include "platform/dde/updatebacklog.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct DBusConnection;
struct DBusMessage;
struct DBusPendingCall;

namespace platform::dde {

class ConversationBus {
public:
    struct Call {
        QString destination;
        QString path;
        QString interface;
        QString member;
        QStringList strings;           // the arguments, in order: strings,
        std::optional<quint32> number; // then one uint32 if set
        bool autoStart = false;        // let the bus start the destination
    };
    struct Reply {
        bool ok = false;
        QString errorName;
        QString errorMessage;
        QString sender;           // the unique name that answered
        std::optional<bool> flag; // a boolean answer
    };
    // Runs on the connection's thread.
    using Done = std::function<void(const Reply&)>;

    explicit ConversationBus(std::shared_ptr<UpdateBacklog> backlog);
    ~ConversationBus(); // what was sent goes out first

    // Connects to the session bus and starts the thread.
    bool connect(QString* error);
    QString uniqueName() const { return uniqueName_; }

    // A call that waits at most timeoutMs for its answer; done gets it.
    void call(const Call& call, int timeoutMs, Done done);
    // The same, waiting for the answer here.
    Reply callAndWait(const Call& call, int timeoutMs);
    // A call whose answer nobody waits for.
    void send(const Call& call);
    // From now on, Data signals from server at path, and the server's
    // leaving the bus, go into the backlog, in the order they came.
    void receiveFrom(const QString& server, const QString& path);
    // The taker has made room in the backlog.
    void refill();
    // Updates put into the backlog so far.
    quint64 receivedCount() const { return received_.load(std::memory_order_acquire); }

private:
    struct Pending {
        DBusPendingCall* call = nullptr;
        qint64 deadline = 0;
        Done done;
    };
    friend struct ConversationHooks;   // libdbus's callbacks
    bool handleSignal(DBusMessage* m); // true: taken
    void pendingDone(DBusPendingCall* p);
    void post(std::function<void()> task);
    void run();
    void runTasks();
    void pushWaiting();
    void dispatch();
    bool offer(BacklogEntry&& entry);
    void startCall(const Call& call, int timeoutMs, Done done);
    void expirePending(qint64 now);
    void tellTaker(qint64 now, int read);
    int pollTimeout(qint64 now) const;

    std::shared_ptr<UpdateBacklog> backlog_;
    DBusConnection* connection_ = nullptr;
    QString uniqueName_;
    int fd_ = -1;     // the connection's socket
    int wakeFd_ = -1; // an eventfd: tasks are waiting
    std::thread thread_;

    std::mutex tasksMutex_;
    std::vector<std::function<void()>> tasks_;
    bool stopping_ = false;

    // The thread's own state.
    QElapsedTimer clock_;
    QByteArray server_;
    QByteArray path_;
    bool gone_ = false;
    bool disconnected_ = false;
    std::deque<BacklogEntry> waiting_; // refused by a full backlog
    std::vector<Pending> pending_;
    ReadPacer pacer_;
    std::optional<qint64> restUntil_; // the socket waits till then (tellTaker)
    int readSinceTold_ = 0;           // updates put into the backlog since
    qint64 readBytesSinceTold_ = 0;   // and their bytes
    QByteArray lastItem_;             // the item of the last update, and as text
    QString lastItemText_;
    std::atomic<quint64> received_{0};
};

} // namespace platform::dde
