#pragma once
// Takes a conversation's Data signals off the bus on QtDBus's own thread.
//
// libdbus stops reading a connection while the messages it has received
// and that are still alive pass a size limit, and reads again when enough
// of them are freed, by re-enabling its socket watch from the thread that
// frees them. QtDBus can only re-enable that watch from its own thread: a
// message freed on the window's thread (after a long queue of signals
// there) leaves the connection unread for good. So each update is taken out
// of its message here, at once, into the bounded UpdateBacklog, and the
// message dies on this thread. When the backlog is full the messages wait
// here, still alive, so libdbus stops reading and the bus daemon holds the
// rest; refill() moves them on, on this thread again.
#include "platform/dde/updatebacklog.h"

#include <QDBusMessage>
#include <QObject>
#include <deque>
#include <memory>

namespace platform::dde {

class DataReceiver : public QObject {
    Q_OBJECT
public:
    DataReceiver(std::shared_ptr<UpdateBacklog> backlog, QString server, QString path);

public slots:
    void onData(const QDBusMessage& msg);
    void onOwnerChanged(const QDBusMessage& msg);
    // Moves waiting messages into the backlog while it has room.
    void refill();

private:
    void offer(BacklogEntry&& entry, const QDBusMessage& msg);

    std::shared_ptr<UpdateBacklog> backlog_;
    const QString server_;
    const QString path_;
    std::deque<QDBusMessage> waiting_;
    bool gone_ = false;
};

} // namespace platform::dde
