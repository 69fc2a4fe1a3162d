/*
 * Moves a server's updates out of D-Bus messages into a bounded backlog and carries method calls
 * the other way, in one poll loop. Other threads hand closures over through a locked queue and an
 * eventfd; the loop runs them, reads and dispatches the socket, expires overdue calls, tells the
 * taker and sleeps until the nearest deadline. Signals enter through a libdbus filter, and what
 * the backlog refuses waits in a queue that stops further dispatch until it is empty. Connecting
 * has to succeed before anything is posted, since it creates the eventfd and the thread.
 */
#include "platform/dde/conversationbus.h"

#include "platform/dde/ddewire.h"

#include <algorithm>
#include <dbus/dbus.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::dde {
namespace {

const char kBusName[] = "org.freedesktop.DBus";
const char kNoReply[] = "org.freedesktop.DBus.Error.NoReply";
// Received messages that libdbus keeps before it stops reading the
// connection (its default is 63 MB); each dies at once here, so this only
// bounds a single huge one in the making.
constexpr long kMaxLiveReceivedBytes = 4 * 1024 * 1024;

QByteArray utf8(const QString& s) {
    return s.toUtf8();
}

// Copies what callers need out of the message, so the reply outlives it; the caller keeps its
// reference to m. Null stands for a call that was never answered and becomes a NoReply error. Only
// the first argument is looked at: the text of an error, or a boolean for flag, which otherwise
// stays unset.
ConversationBus::Reply replyOf(DBusMessage* m) {
    ConversationBus::Reply r;
    if (!m) {
        r.errorName = QLatin1String(kNoReply);
        r.errorMessage = QStringLiteral("no answer");
        return r;
    }
    if (const char* sender = dbus_message_get_sender(m))
        r.sender = QString::fromUtf8(sender);
    DBusMessageIter it;
    const bool hasArgs = dbus_message_iter_init(m, &it);
    if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_ERROR) {
        r.errorName = QString::fromUtf8(dbus_message_get_error_name(m));
        if (hasArgs && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) {
            const char* text = nullptr;
            dbus_message_iter_get_basic(&it, &text);
            r.errorMessage = QString::fromUtf8(text);
        }
        return r;
    }
    r.ok = true;
    if (hasArgs && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_BOOLEAN) {
        dbus_bool_t b = FALSE;
        dbus_message_iter_get_basic(&it, &b);
        r.flag = b != FALSE;
    }
    return r;
}

// Returns a message the caller must unref, or null when it cannot be built. In that case
// startCall() answers with an error, while send() drops the call silently.
DBusMessage* messageOf(const ConversationBus::Call& call) {
    DBusMessage* m = dbus_message_new_method_call(
        call.destination.isEmpty() ? nullptr : utf8(call.destination).constData(),
        utf8(call.path).constData(), utf8(call.interface).constData(),
        utf8(call.member).constData());
    if (!m)
        return nullptr;
    dbus_message_set_auto_start(m, call.autoStart);
    DBusMessageIter it;
    dbus_message_iter_init_append(m, &it);
    for (const QString& s : call.strings) {
        const QByteArray bytes = utf8(s);
        const char* text = bytes.constData();
        // libdbus takes only valid UTF-8 as a string argument, so it is checked before the append.
        if (!dbus_validate_utf8(text, nullptr) ||
            !dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &text)) {
            dbus_message_unref(m);
            return nullptr;
        }
    }
    if (call.number) {
        const dbus_uint32_t n = *call.number;
        dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &n);
    }
    return m;
}

// The Data signal's arguments (item, text, sequence), read in place.
bool readData(DBusMessage* m, QByteArrayView* item, QByteArrayView* text, quint64* sequence) {
    DBusMessageIter it, bytes;
    // The signature check (string, byte array, uint64) is what allows the reads below to go
    // without type checks. The views set here point into the message, so they must be copied
    // before it is freed.
    if (!dbus_message_has_signature(m, "sayt") || !dbus_message_iter_init(m, &it))
        return false;
    const char* name = nullptr;
    dbus_message_iter_get_basic(&it, &name);
    *item = QByteArrayView(name, qsizetype(qstrlen(name)));
    dbus_message_iter_next(&it);
    dbus_message_iter_recurse(&it, &bytes);
    const char* data = nullptr;
    int n = 0;
    dbus_message_iter_get_fixed_array(&bytes, &data, &n);
    *text = QByteArrayView(data, n);
    dbus_message_iter_next(&it);
    dbus_uint64_t serial = 0;
    dbus_message_iter_get_basic(&it, &serial);
    *sequence = serial;
    return true;
}

} // namespace

// libdbus calls back through plain C function pointers; these pass the call on to the object given
// as user data. A message that is not taken is left to libdbus's other handlers.
struct ConversationHooks {
    static DBusHandlerResult filter(DBusConnection*, DBusMessage* m, void* self) {
        return static_cast<ConversationBus*>(self)->handleSignal(m)
                   ? DBUS_HANDLER_RESULT_HANDLED
                   : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    static void pendingDone(DBusPendingCall* p, void* self) {
        static_cast<ConversationBus*>(self)->pendingDone(p);
    }
};

ConversationBus::ConversationBus(std::shared_ptr<UpdateBacklog> backlog)
    : backlog_(std::move(backlog)) {
    clock_.start();
}

ConversationBus::~ConversationBus() {
    if (thread_.joinable()) {
        // Stopping is itself a task, so the flag is touched only on the connection's thread, and
        // tasks posted earlier, such as a last send(), still run before the loop ends.
        post([this] { stopping_ = true; });
        thread_.join();
    }
    // The thread has ended, so its state may be used here without a lock. Calls still open are
    // cancelled and their done functions never run.
    for (Pending& p : pending_) {
        dbus_pending_call_cancel(p.call);
        dbus_pending_call_unref(p.call);
    }
    if (connection_) {
        dbus_connection_remove_filter(connection_, &ConversationHooks::filter, this);
        // A private connection must be closed by its owner before the last reference is dropped.
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
    }
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

bool ConversationBus::connect(QString* error) {
    DBusError e;
    dbus_error_init(&e);
    connection_ = dbus_bus_get_private(DBUS_BUS_SESSION, &e);
    if (!connection_) {
        if (error)
            *error = QStringLiteral("no session bus: ") + QString::fromUtf8(e.message);
        dbus_error_free(&e);
        return false;
    }
    // For a bus connection libdbus would otherwise end the whole process when the bus goes away.
    dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    dbus_connection_set_max_received_size(connection_, kMaxLiveReceivedBytes);
    uniqueName_ = QString::fromUtf8(dbus_bus_get_unique_name(connection_));
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // On failure the connection and eventfd stay set for the destructor to release; no thread runs
    // yet, so it does not try to join one.
    if (!dbus_connection_get_socket(connection_, &fd_) || wakeFd_ < 0 ||
        !dbus_connection_add_filter(connection_, &ConversationHooks::filter, this, nullptr)) {
        if (error)
            *error = QStringLiteral("no session bus: cannot watch the connection");
        return false;
    }
    // Started last: the connection, both descriptors, the filter and the unique name are set
    // before the thread can see them, and are not changed while it runs.
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "skimbrel-dde");
        run();
    });
    return true;
}

void ConversationBus::post(std::function<void()> task) {
    {
        std::lock_guard lock(tasksMutex_);
        tasks_.push_back(std::move(task));
    }
    // Written after the task is queued, so a woken loop finds it. Writes add up in the eventfd:
    // three posts before the loop looks cause one wake, and that pass runs all three tasks.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void ConversationBus::call(const Call& call, int timeoutMs, Done done) {
    post([this, call, timeoutMs, done = std::move(done)]() mutable {
        startCall(call, timeoutMs, std::move(done));
    });
}

// Must not be called on the connection's thread, for instance from a done function: that thread
// would be blocked while it alone can bring the answer.
ConversationBus::Reply ConversationBus::callAndWait(const Call& call, int timeoutMs) {
    struct Answer {
        std::mutex mutex;
        std::condition_variable cv;
        std::optional<Reply> reply;
    };
    // Shared with the callback, because an answer may still arrive after the wait below has given
    // up and this frame is gone.
    auto answer = std::make_shared<Answer>();
    this->call(call, timeoutMs, [answer](const Reply& r) {
        std::lock_guard lock(answer->mutex);
        answer->reply = r;
        answer->cv.notify_all();
    });
    std::unique_lock lock(answer->mutex);
    // The thread gives up at timeoutMs itself; this is only a backstop.
    answer->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs + 5000),
                        [&] { return answer->reply.has_value(); });
    return answer->reply.value_or(replyOf(nullptr));
}

void ConversationBus::send(const Call& call) {
    post([this, call] {
        if (DBusMessage* m = messageOf(call)) {
            dbus_message_set_no_reply(m, TRUE);
            dbus_connection_send(connection_, m, nullptr);
            dbus_message_unref(m);
        }
    });
}

void ConversationBus::receiveFrom(const QString& server, const QString& path) {
    post([this, server = utf8(server), path = utf8(path)] {
        server_ = server;
        path_ = path;
        // Sent before any later call, so the bus has it before it answers.
        const QByteArray rule = "type='signal',sender='" + QByteArray(kBusName) + "',interface='" +
                                kBusName + "',member='NameOwnerChanged',arg0='" + server + "'";
        dbus_bus_add_match(connection_, rule.constData(), nullptr); // no error: no waiting
    });
}

void ConversationBus::refill() {
    post([] {}); // the loop moves what waits on
}

void ConversationBus::startCall(const Call& call, int timeoutMs, Done done) {
    DBusMessage* m = messageOf(call);
    DBusPendingCall* p = nullptr;
    // libdbus can report success and still give no pending call when the connection is closed,
    // hence the test of p. Its own timeout is switched off; expirePending() enforces the deadline
    // instead.
    if (!m || !dbus_connection_send_with_reply(connection_, m, &p, DBUS_TIMEOUT_INFINITE) || !p) {
        if (m)
            dbus_message_unref(m);
        Reply r;
        r.errorName = QStringLiteral("org.freedesktop.DBus.Error.Disconnected");
        r.errorMessage = QStringLiteral("cannot send %1").arg(call.member);
        done(r);
        return;
    }
    dbus_message_unref(m);
    // No answer can slip in before the notify is set, as replies are dispatched on this same
    // thread. The entry owns the reference to p.
    pending_.push_back({p, clock_.elapsed() + timeoutMs, std::move(done)});
    dbus_pending_call_set_notify(p, &ConversationHooks::pendingDone, this, nullptr);
}

void ConversationBus::pendingDone(DBusPendingCall* p) {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->call != p)
            continue;
        // The entry is removed before done runs, so that expirePending() cannot answer the same
        // call a second time.
        Done done = std::move(it->done);
        pending_.erase(it);
        DBusMessage* reply = dbus_pending_call_steal_reply(p);
        dbus_pending_call_unref(p);
        done(replyOf(reply));
        if (reply)
            dbus_message_unref(reply);
        return;
    }
}

// The index stays put after an erase, because the next entry moves into its place. With deadlines
// 100, 90 and 300 at time 200, the first two are both removed at index 0 and the third is kept.
void ConversationBus::expirePending(qint64 now) {
    for (std::size_t i = 0; i < pending_.size();) {
        if (pending_[i].deadline > now) {
            ++i;
            continue;
        }
        Pending p = std::move(pending_[i]);
        pending_.erase(pending_.begin() + qsizetype(i));
        dbus_pending_call_cancel(p.call);
        dbus_pending_call_unref(p.call);
        Reply r;
        r.errorName = QLatin1String(kNoReply);
        r.errorMessage = QStringLiteral("no answer in time");
        p.done(r);
    }
}

bool ConversationBus::handleSignal(DBusMessage* m) {
    if (dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_SIGNAL)
        return false;
    if (dbus_message_is_signal(m, DBUS_INTERFACE_LOCAL, "Disconnected")) {
        disconnected_ = true;
        return true;
    }
    // Nothing is taken before receiveFrom() has named the server. Nothing is taken after it has
    // left either, so ServerLeft is the last entry of the conversation.
    if (server_.isEmpty() || gone_)
        return false;
    const char* sender = dbus_message_get_sender(m);
    if (!sender)
        return false;
    if (dbus_message_is_signal(m, kInterface, kDataSignal)) {
        QByteArrayView item, text;
        quint64 sequence = 0;
        // Signals from anyone but the server are not data.
        if (server_ != sender || !dbus_message_has_path(m, path_.constData()) ||
            !readData(m, &item, &text, &sequence))
            return true;
        // Updates often repeat the item of the one before, so its text is decoded only when the
        // bytes differ.
        if (item != lastItem_) {
            lastItem_ = item.toByteArray();
            lastItemText_ = QString::fromUtf8(item);
        }
        offer({BacklogEntry::Update, lastItemText_, sequence, text.toByteArray()});
        return true;
    }
    if (dbus_message_is_signal(m, kBusName, "NameOwnerChanged") && qstrcmp(sender, kBusName) == 0) {
        // NameOwnerChanged(name, old, new) for the server's unique name: it
        // only ever goes away. It comes after every Data signal it sent.
        const char *name = nullptr, *before = nullptr, *after = nullptr;
        if (dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before,
                                  DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID) &&
            server_ == name && *after == '\0') {
            gone_ = true;
            offer({BacklogEntry::ServerLeft, {}, 0, {}});
        }
        return true;
    }
    return false;
}

// An entry the backlog refuses stays in waiting_, which makes dispatch() stop after the current
// message.
bool ConversationBus::offer(BacklogEntry&& entry) {
    // Behind what a full backlog refused, in order.
    waiting_.push_back(std::move(entry));
    pushWaiting();
    return waiting_.empty();
}

void ConversationBus::runTasks() {
    std::vector<std::function<void()>> tasks;
    {
        // The queue is swapped out so that tasks run without the lock: a task may run a done
        // function that posts again, which would otherwise deadlock. What is posted meanwhile runs
        // on the next pass.
        std::lock_guard lock(tasksMutex_);
        tasks.swap(tasks_);
    }
    for (auto& task : tasks)
        task();
}

void ConversationBus::pushWaiting() {
    // What a full backlog refused first, in order.
    while (!waiting_.empty()) {
        // Kind and size are noted before the push, since a successful push moves the entry away.
        // Only updates are counted as received, not the server's leaving.
        const bool update = waiting_.front().kind == BacklogEntry::Update;
        const qsizetype bytes = waiting_.front().data.size();
        if (!backlog_->push(std::move(waiting_.front()), clock_.elapsed()))
            return;
        readBytesSinceTold_ += bytes;
        if (update)
            received_.fetch_add(1, std::memory_order_release);
        waiting_.pop_front();
    }
}

void ConversationBus::dispatch() {
    // One message at a time, so that a full backlog stops it at once.
    while (waiting_.empty() &&
           dbus_connection_dispatch(connection_) == DBUS_DISPATCH_DATA_REMAINS) {
    }
}

// The taker is told of every read that brought updates; then the socket
// may rest (ReadPacer).
void ConversationBus::tellTaker(qint64 now, int read) {
    // Called even when nothing was read, because pollTimeout() also wakes the loop for the
    // backlog's own tell deadline.
    backlog_->tell(now);
    if (read == 0)
        return;
    const qint64 rest = pacer_.read(now, read, readBytesSinceTold_);
    readBytesSinceTold_ = 0;
    // A socket that still holds data is behind: it is read on at once.
    pollfd socket = {fd_, POLLIN, 0};
    if (rest > 0 && ::poll(&socket, 1, 0) == 0)
        restUntil_ = now + rest;
}

// Gives the milliseconds until the earliest of the socket's rest, the backlog's tell deadline and
// the open calls' deadlines. At time 1000, with a rest until 1040 and a call due at 6000, it is
// 40; a deadline already past gives 0, and none at all gives -1, which sleeps until a descriptor
// wakes the loop.
int ConversationBus::pollTimeout(qint64 now) const {
    std::optional<qint64> due = restUntil_;
    if (const auto tell = backlog_->tellDeadline(); tell && (!due || *tell < *due))
        due = tell;
    for (const Pending& p : pending_)
        if (!due || p.deadline < *due)
            due = p.deadline;
    return due ? int(std::clamp<qint64>(*due - now, 0, 60000)) : -1;
}

void ConversationBus::run() {
    for (;;) {
        runTasks();
        if (stopping_)
            break;
        qint64 now = clock_.elapsed();
        if (restUntil_ && now >= *restUntil_)
            restUntil_.reset();
        // The difference from this count is what the pass put into the backlog, including entries
        // that had been waiting. Relaxed order is enough, as only this thread changes the counter.
        const quint64 before = received_.load(std::memory_order_relaxed);
        if (!disconnected_) {
            pushWaiting();
            const bool reading = !restUntil_ && waiting_.empty();
            // Reads what the socket holds (at most what libdbus takes at a
            // time) and writes what waits; never blocks. A call's answer
            // that comes while the socket rests is taken when the rest is
            // over.
            if (reading || dbus_connection_has_messages_to_send(connection_))
                dbus_connection_read_write(connection_, 0);
            if (reading)
                dispatch();
        }
        now = clock_.elapsed();
        // Comes after the dispatch, so an answer taken in this pass wins over a deadline that has
        // just run out.
        expirePending(now);
        const int read = int(received_.load(std::memory_order_relaxed) - before);
        const bool reading = !disconnected_ && !restUntil_ && waiting_.empty();
        // Data that libdbus has already read waits on no socket: it is read
        // on before the taker is told.
        const bool more = reading && dbus_connection_get_dispatch_status(connection_) ==
                                         DBUS_DISPATCH_DATA_REMAINS;
        // Adds up over passes while libdbus still holds messages: 3 updates and then 5 make one
        // telling, with a read of 8.
        readSinceTold_ += read;
        if (!more) {
            tellTaker(now, readSinceTold_);
            readSinceTold_ = 0;
        }
        // The socket is passed to poll only if something is asked of it. Poll reports a hang-up
        // even with no events requested, and that would keep the loop spinning during a rest or
        // after a disconnect.
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {fd_, 0, 0}};
        // Tested again because tellTaker() may just have started a rest.
        if (!disconnected_ && !restUntil_ && waiting_.empty())
            fds[1].events |= POLLIN;
        if (!disconnected_ && dbus_connection_has_messages_to_send(connection_))
            fds[1].events |= POLLOUT;
        ::poll(fds, fds[1].events ? 2 : 1, more ? 0 : pollTimeout(clock_.elapsed()));
        // Reading sets the eventfd back to zero before the next runTasks(). A post that comes
        // after this read leaves it readable again, so its wake is not lost.
        if (fds[0].revents & POLLIN) {
            uint64_t n = 0;
            [[maybe_unused]] const ssize_t r = ::read(wakeFd_, &n, sizeof n);
        }
    }
    // Blocks until the queued messages are written, so what the last tasks sent goes out before
    // the destructor closes the connection.
    if (!disconnected_)
        dbus_connection_flush(connection_);
}

} // namespace platform::dde
