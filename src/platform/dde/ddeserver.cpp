/*
 * Serves topics as D-Bus virtual objects on a private session-bus connection and pushes published
 * texts to the clients advised on them. Calls enter through TopicObject into handleCall(), which
 * keeps per topic who has initiated and which loops exist. publish() stores the value and passes
 * it to send(), which numbers it per loop and asks the client's DeliveryWindow whether it may go
 * out. Ping answers come back through pingAnswered() to free window space, and checkHold() and
 * checkDrained() then re-derive the overall state. addTopic() must come before start(), which
 * registers one object per topic known at that moment.
 */
#include "platform/dde/ddeserver.h"

#include "platform/dde/ddewire.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QTimer>
#include <atomic>

namespace platform::dde {
namespace {
// Gives each server in the process its own connection name, since connectToBus() hands back the
// existing connection when a name is already in use. The increment comes first, so the first
// server gets the suffix 1.
std::atomic<int> g_connectionCount{0};
const QString kInterfaceName = QLatin1String(kInterface);
const QString kPeerInterface = QStringLiteral("org.freedesktop.DBus.Peer");
// A client that does not answer a ping in this time is pinged again.
constexpr int kPingTimeoutMs = 20000;
} // namespace

// One topic's object path; every call goes to the server.
class DdeServer::TopicObject : public QDBusVirtualObject {
public:
    TopicObject(DdeServer* server, QString topic) : server_(server), topic_(std::move(topic)) {}
    QString introspect(const QString&) const override { return interfaceXml(); }
    bool handleMessage(const QDBusMessage& msg, const QDBusConnection&) override {
        // Returning false tells QtDBus that the call was not handled here, and it then answers by
        // itself.
        return server_->handleCall(topic_, msg);
    }

private:
    // Not owned. The server owns this object through objects_, so the pointer stays valid for the
    // object's whole life.
    DdeServer* server_;
    QString topic_;
};

// QDBusConnection has no default constructor, so bus_ begins as an unconnected placeholder that
// start() replaces.
DdeServer::DdeServer(const QString& application, QObject* parent)
    : QObject(parent), application_(application),
      connectionName_(QStringLiteral("skimbrel-dde-server-%1").arg(++g_connectionCount)),
      bus_(QString()) {}

DdeServer::~DdeServer() {
    if (!started_)
        return;
    // The paths are unregistered before the members are destroyed, because QtDBus holds raw
    // pointers to the objects in objects_.
    for (auto it = topics_.cbegin(); it != topics_.cend(); ++it)
        bus_.unregisterObject(objectPathFor(it.key()));
    QDBusConnection::disconnectFromBus(connectionName_);
}

// Calling this again for the same topic replaces its item list but keeps its values, loops and
// clients.
void DdeServer::addTopic(const QString& topic, const QStringList& items) {
    topics_[topic].items = items;
}

bool DdeServer::start(NameRequest request, QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString name = busNameFor(application_);
    if (name.isEmpty())
        return fail(
            QStringLiteral("the application name \"%1\" gives no bus name").arg(application_));
    bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
    if (!bus_.isConnected())
        return fail(QStringLiteral("no session bus: ") + bus_.lastError().message());
    // Set as soon as the connection is open, not when start() succeeds, so the destructor also
    // cleans up after a failure further down.
    started_ = true;
    // Bounds the blocking calls made through this interface, such as registerService() and
    // isServiceRegistered().
    bus_.interface()->setTimeout(kCallTimeoutMs);

    // The objects exist before the name, so the first caller finds them.
    for (auto it = topics_.cbegin(); it != topics_.cend(); ++it) {
        const QString path = objectPathFor(it.key());
        auto object = std::make_unique<TopicObject>(this, it.key());
        if (path.isEmpty() ||
            !bus_.registerVirtualObject(path, object.get(), QDBusConnection::SingleNode))
            return fail(QStringLiteral("cannot serve the topic \"%1\"").arg(it.key()));
        // The objects live on the heap, so the addresses given to QtDBus stay the same when the
        // vector grows.
        objects_.push_back(std::move(object));
    }

    watcher_ = new QDBusServiceWatcher(this);
    watcher_->setConnection(bus_);
    watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &DdeServer::forgetClient);

    // Connected before the name is requested, so a loss that follows at once is still noticed.
    bus_.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameLost"), this,
                 SLOT(onNameLost(QString)));
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus_.interface()->registerService(
            name,
            request.replaceExisting ? QDBusConnectionInterface::ReplaceExistingService
                                    : QDBusConnectionInterface::DontQueueService,
            request.allowReplacement ? QDBusConnectionInterface::AllowReplacement
                                     : QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid())
        return fail(
            QStringLiteral("cannot take the bus name %1: %2").arg(name, reply.error().message()));
    // A valid reply only means that the bus answered; it can still have refused the name because
    // someone else owns it.
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return fail(QStringLiteral("the bus name %1 is owned by another program").arg(name));
    return true;
}

// The bus reports each name that this connection loses, so others are filtered out here.
void DdeServer::onNameLost(const QString& name) {
    if (name == busNameFor(application_))
        emit nameLost();
}

QString DdeServer::busName() const {
    return busNameFor(application_);
}

QString DdeServer::uniqueName() const {
    return started_ ? bus_.baseService() : QString();
}

void DdeServer::replyError(const QDBusMessage& msg, const char* name, const QString& text) {
    bus_.send(msg.createErrorReply(QLatin1String(name), text));
}

// Returns true when a reply, possibly an error, has been sent, and false to leave the call to
// QtDBus. For item calls the checks run in the order signature, conversation, item, format, and
// the first that fails decides the error: a client that never called Initiate gets
// kErrorNotInitiated even if the item is unknown as well.
bool DdeServer::handleCall(const QString& topicName, const QDBusMessage& msg) {
    if (msg.type() != QDBusMessage::MethodCallMessage)
        return false;
    if (!msg.interface().isEmpty() && msg.interface() != kInterfaceName)
        return false; // introspection and peer calls are answered by QtDBus
    auto found = topics_.find(topicName);
    if (found == topics_.end())
        return false;
    Topic& topic = *found;
    // For a received message this is the sender's unique bus name. It is the key for the client in
    // the topic's sets as well as in windows_ and missed_.
    const QString client = msg.service();
    const QString member = msg.member();
    const QVariantList args = msg.arguments();

    if (member == QLatin1String(kMethodInitiate) || member == QLatin1String(kMethodTerminate)) {
        if (!args.isEmpty()) {
            replyError(msg, "org.freedesktop.DBus.Error.InvalidArgs",
                       QStringLiteral("no arguments"));
            return true;
        }
        if (member == QLatin1String(kMethodInitiate)) {
            // Inserted before watchClient(), which may find the client already gone and call
            // forgetClient(); that has to find this entry to remove it.
            topic.clients.insert(client);
            watchClient(client);
        } else {
            // Ends the conversation on this topic only. The client's window stays, as bytes
            // already sent to it are still on their way.
            terminate(topic, client);
        }
        bus_.send(msg.createReply());
        return true;
    }

    const bool itemCall = member == QLatin1String(kMethodAdvise) ||
                          member == QLatin1String(kMethodUnadvise) ||
                          member == QLatin1String(kMethodRequest);
    if (!itemCall) {
        replyError(msg, "org.freedesktop.DBus.Error.UnknownMethod",
                   QStringLiteral("no method %1 in %2").arg(member, kInterfaceName));
        return true;
    }
    // Once this holds there are exactly two string arguments, which the at(0) and at(1) below
    // depend on.
    if (msg.signature() != QLatin1String("ss")) {
        replyError(msg, "org.freedesktop.DBus.Error.InvalidArgs",
                   QStringLiteral("%1 takes (item, format) as two strings").arg(member));
        return true;
    }
    const QString item = args.at(0).toString();
    const QString format = args.at(1).toString();
    if (!topic.clients.contains(client)) {
        replyError(msg, kErrorNotInitiated, QStringLiteral("call Initiate first"));
        return true;
    }
    if (!topic.items.contains(item)) {
        replyError(msg, kErrorUnknownItem, QStringLiteral("no item \"%1\"").arg(item));
        return true;
    }
    if (format != QLatin1String(kFormatText)) {
        replyError(msg, kErrorUnknownFormat, QStringLiteral("only %1").arg(kFormatText));
        return true;
    }

    if (member == QLatin1String(kMethodRequest)) {
        // A postponed text is made at the first Request, stored, and its maker dropped, so further
        // Requests reuse the stored text. An item that was never published answers with an empty
        // array.
        if (auto unmade = topic.unmade.find(item); unmade != topic.unmade.end()) {
            topic.values.insert(item, fit(topicName, item, (*unmade)()));
            topic.unmade.erase(unmade);
        }
        bus_.send(msg.createReply(QVariant::fromValue(topic.values.value(item))));
    } else if (member == QLatin1String(kMethodAdvise)) {
        auto& loops = topic.loops[item];
        // A repeated Advise keeps the running number, so the client doesn't see the sequence
        // restart. A new loop starts at 0, which makes its first update number 1.
        if (!loops.contains(client))
            loops.insert(client, 0);
        bus_.send(msg.createReply());
        emit advised(client, topicName, item);
        checkHold();
    } else {
        if (topic.loops[item].remove(client) == 0) {
            replyError(msg, kErrorNotAdvised, QStringLiteral("no advise loop on \"%1\"").arg(item));
        } else {
            bus_.send(msg.createReply());
            // Without the loop, the updates it missed can no longer be followed by a later one
            // that shows the gap, so they are reported now.
            tellLoss(client, item);
            checkHold();
        }
    }
    return true;
}

QByteArray DdeServer::fit(const QString& topic, const QString& item, const QByteArray& data) {
    if (data.size() <= kMaxDataBytes)
        return data;
    // The newest text is at the end, as in the host's own monitor.
    emit cut(topic, item, data.size());
    return data.right(kMaxDataBytes);
}

// The value is stored even when nobody is advised, so that Request and sendCurrent() can use it.
// Dropping the postponed maker matters: left in place, it would overwrite this newer text at the
// next Request. Before start(), or for an unknown topic, nothing happens.
void DdeServer::publish(const QString& topicName, const QString& item, const QByteArray& data) {
    auto found = topics_.find(topicName);
    if (found == topics_.end() || !started_)
        return;
    const QByteArray text = fit(topicName, item, data);
    found->values.insert(item, text);
    found->unmade.remove(item);
    auto loops = found->loops.find(item);
    if (loops != found->loops.end() && !loops->isEmpty())
        send(topicName, item, text, *loops);
}

// With a loop on the item the text is made at once and goes through the other overload. Otherwise
// the old value is dropped and only the latest maker is kept. It may run much later, from a
// Request or sendCurrent(), so whatever it captures must still be valid then.
void DdeServer::publish(const QString& topicName, const QString& item,
                        const std::function<QByteArray()>& make) {
    auto found = topics_.find(topicName);
    if (found == topics_.end() || !started_)
        return;
    auto loops = found->loops.find(item);
    if (loops != found->loops.end() && !loops->isEmpty()) {
        publish(topicName, item, make());
        return;
    }
    found->values.remove(item);
    found->unmade.insert(item, make);
}

// Offers one update to every loop in the map and advances the numbers in place, so the caller's
// map holds the new ones afterwards. The window is charged by text size, and each client is judged
// separately: one that is cut off doesn't stop the others.
void DdeServer::send(const QString& topicName, const QString& item, const QByteArray& data,
                     QMap<QString, quint64>& loops) {
    const QString path = objectPathFor(topicName);
    const quint64 cost = quint64(data.size());
    quint64 sent = 0;
    for (auto it = loops.begin(); it != loops.end(); ++it) {
        // A missed update still takes its number, so the client sees the gap.
        const quint64 sequence = ++it.value();
        const QString& client = it.key();
        const DeliveryWindow::Step step = windows_[client].offer(cost);
        if (step.fellBehind)
            emit fellBehind(client);
        if (step.send) {
            QDBusMessage signal = QDBusMessage::createTargetedSignal(client, path, kInterfaceName,
                                                                     QLatin1String(kDataSignal));
            signal << item << data << qulonglong(sequence);
            bus_.send(signal);
            // Counted once per receiver: a text of 1000 bytes sent to three clients adds 3000 to
            // what the daemon has to read.
            sent += cost;
        } else
            noteMissed(client, item, sequence);
        // The ping follows the update, so its answer also covers the update just sent.
        if (step.ping)
            ping(client);
    }
    paceToBus(sent);
    checkHold();
}

// Extends the last range when the number follows on directly, and opens a new one otherwise.
// Missing 5, 6, 7 and then 9 gives {5,7} and {9,9}, so a long outage takes a single entry.
void DdeServer::noteMissed(const QString& client, const QString& item, quint64 sequence) {
    Serials& serials = missed_[client][item];
    if (!serials.isEmpty() && serials.last().second + 1 == sequence)
        serials.last().second = sequence;
    else
        serials.append({sequence, sequence});
}

// Takes the ranges out before reporting, so each loss is told once. A client left without items is
// erased too, because pingAnswered() treats an entry in missed_ as a loss still untold. For {5,7}
// and {9,9} the count is 3 + 1 = 4.
void DdeServer::tellLoss(const QString& client, const QString& item) {
    auto found = missed_.find(client);
    if (found == missed_.end())
        return;
    const Serials serials = found->take(item);
    if (found->isEmpty())
        missed_.erase(found);
    quint64 count = 0;
    for (const auto& [first, last] : serials)
        count += last - first + 1;
    if (count > 0)
        emit lost(client, item, count, serials);
}

void DdeServer::tellLosses() {
    // Both loops run over copies of the keys, since tellLoss() removes entries from missed_ as it
    // goes.
    const QStringList clients = missed_.keys();
    for (const QString& client : clients)
        for (const QString& item : missed_.value(client).keys())
            tellLoss(client, item);
}

// Holds only when at least one loop exists and none of the advised clients has room; a single
// client with room is enough to keep publishing. A client without a window has been sent nothing
// yet and counts as having room. The signal goes out only when the result changes, so calling this
// too often costs time but causes no repeated signals.
void DdeServer::checkHold() {
    bool anyLoop = false;
    bool room = false;
    for (const Topic& topic : std::as_const(topics_))
        for (const auto& loops : topic.loops)
            for (auto it = loops.cbegin(); it != loops.cend() && !room; ++it) {
                anyLoop = true;
                auto window = windows_.constFind(it.key());
                room = window == windows_.cend() || window->hasRoom();
            }
    const bool hold = anyLoop && !room;
    if (hold != hold_) {
        hold_ = hold;
        emit holdChanged(hold);
    }
}

void DdeServer::drain(int timeoutMs) {
    draining_ = true;
    for (auto it = windows_.begin(); it != windows_.end(); ++it)
        if (it->inFlight() > 0 && !it->pinged())
            ping(it.key());
    // The time limit. If checkDrained() has finished first, draining_ is already false and the
    // signal isn't emitted again.
    QTimer::singleShot(timeoutMs, this, [this] {
        if (!draining_)
            return;
        draining_ = false;
        emit drained();
    });
    // Queued, so that drained() is never emitted from inside drain(), even when nothing is on its
    // way, and the caller can still connect or start waiting after the call.
    QMetaObject::invokeMethod(this, &DdeServer::checkDrained, Qt::QueuedConnection);
}

// Runs whenever a window may have emptied or gone, from pingAnswered() and forgetClient(). Clients
// that are cut off don't hold up the end.
void DdeServer::checkDrained() {
    if (!draining_)
        return;
    for (const DeliveryWindow& window : std::as_const(windows_))
        if (!window.behind() && window.inFlight() > 0)
            return;
    draining_ = false;
    emit drained();
}

// Skips clients that are cut off, as checkDrained() does; what those missed is told by
// tellLosses().
QList<std::pair<QString, quint64>> DdeServer::untaken() const {
    QList<std::pair<QString, quint64>> result;
    for (auto it = windows_.cbegin(); it != windows_.cend(); ++it)
        if (!it->behind() && it->unconfirmed() > 0)
            result.append({it.key(), it->unconfirmed()});
    return result;
}

// D-Bus keeps the order of messages from one sender to one receiver, so an answer shows that the
// client was sent everything before the ping. The mark travels with the call because more updates
// may go out before the answer arrives, and those are not confirmed by it.
void DdeServer::ping(const QString& client) {
    const quint64 mark = windows_[client].pingSent();
    const QDBusMessage msg = QDBusMessage::createMethodCall(client, QStringLiteral("/"),
                                                            kPeerInterface, QStringLiteral("Ping"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(msg, kPingTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, client, mark](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                // Any answer from the client, an error too, comes after what
                // was sent before the ping; only silence does not.
                const QDBusError::ErrorType error = call->error().type();
                pingAnswered(client, mark,
                             error == QDBusError::NoReply || error == QDBusError::Timeout);
            });
}

void DdeServer::pingAnswered(const QString& client, quint64 mark, bool lost) {
    // Looked up with find(), as operator[] would create a fresh window for a client already
    // forgotten.
    auto found = windows_.find(client);
    if (found == windows_.end())
        return; // it has left the bus
    if (lost) {
        // Silence confirms nothing, so the client is asked again for as long as its window still
        // awaits an answer.
        if (found->unanswered())
            ping(client);
    } else if (found->answered(mark)) {
        // What it missed is told here, unless tellLosses() told it already.
        if (missed_.remove(client) > 0)
            emit caughtUp(client, found->missed());
    }
    checkHold();
    checkDrained();
}

// The counters are running totals of text bytes: busSent_ is what was sent, busTaken_ what the
// daemon is known to have read, and each entry of busPings_ carries busSent_ as it stood when that
// ping left. With 20 MiB sent and 3 MiB taken, 17 MiB exceeds kMaxQueued, so it waits for the
// oldest ping; if that one stands for 6 MiB, 14 MiB remain and the loop ends.
void DdeServer::paceToBus(quint64 bytes) {
    // The daemon answering a ping has read everything sent before it. Past
    // kMaxQueued not yet read, wait for it, as a blocking write would.
    busSent_ += bytes;
    // Collects answers that are already there without blocking, oldest first, and stops at the
    // first ping still open.
    while (!busPings_.empty() && busPings_.front().second.isFinished()) {
        busTaken_ = busPings_.front().first;
        busPings_.pop_front();
    }
    if (busSent_ - busPingedAt_ >= DeliveryWindow::kPingEvery) {
        busPingedAt_ = busSent_;
        const QDBusMessage msg = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            kPeerInterface, QStringLiteral("Ping"));
        busPings_.emplace_back(busSent_, bus_.asyncCall(msg, kCallTimeoutMs));
    }
    while (!busPings_.empty() && busSent_ - busTaken_ > kMaxQueued) {
        busPings_.front().second.waitForFinished();
        busTaken_ = busPings_.front().first;
        busPings_.pop_front();
    }
}

// Blocks until the bus answers, or for kCallTimeoutMs when timeoutMs is negative. It says nothing
// about whether clients have taken their updates; drain() is for that.
void DdeServer::flush(int timeoutMs) {
    // Messages leave in order; the bus answering a later call means every
    // earlier one has been handed over.
    if (!started_)
        return;
    const QDBusMessage msg = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    bus_.call(msg, QDBus::Block, timeoutMs < 0 ? kCallTimeoutMs : timeoutMs);
}

void DdeServer::sendCurrent(const QString& client, const QString& topicName, const QString& item) {
    auto found = topics_.find(topicName);
    if (found == topics_.end() || !started_)
        return;
    auto loops = found->loops.find(item);
    if (loops == found->loops.end())
        return;
    auto loop = loops->find(client);
    if (loop == loops->end())
        return;
    // The text can still be unmade here: it was published while nobody was advised, and the loop
    // came afterwards.
    if (auto unmade = found->unmade.find(item); unmade != found->unmade.end()) {
        found->values.insert(item, fit(topicName, item, (*unmade)()));
        found->unmade.erase(unmade);
    }
    // A map with just this loop goes through send(), so window, numbering and missed updates work
    // as for any publish. The number must be copied back, or the next publish would use it again:
    // a loop at 4 sends 5 here, stores 5, and continues with 6.
    QMap<QString, quint64> one{{client, loop.value()}};
    send(topicName, item, found->values.value(item), one);
    loop.value() = one.first();
}

QStringList DdeServer::clients() const {
    return watcher_ ? watcher_->watchedServices() : QStringList();
}

// Follows the order given to addTopic(). An unknown topic gives an empty list.
QStringList DdeServer::advisedItems(const QString& client, const QString& topic) const {
    QStringList items;
    auto found = topics_.find(topic);
    if (found == topics_.end())
        return items;
    for (const QString& item : found->items)
        if (found->loops.value(item).contains(client))
            items.append(item);
    return items;
}

int DdeServer::adviseCount(const QString& topic, const QString& item) const {
    auto found = topics_.find(topic);
    return found == topics_.end() ? 0 : int(found->loops.value(item).size());
}

int DdeServer::clientCount() const {
    return watcher_ ? int(watcher_->watchedServices().size()) : 0;
}

// A client is watched once, however many topics it opens, and stays watched until forgetClient()
// removes it.
void DdeServer::watchClient(const QString& client) {
    if (watcher_->watchedServices().contains(client))
        return;
    watcher_->addWatchedService(client);
    // A client that left before the watch began would never be reported.
    if (!bus_.interface()->isServiceRegistered(client).value())
        forgetClient(client);
}

void DdeServer::terminate(Topic& topic, const QString& client) {
    topic.clients.remove(client);
    // Only the inner maps lose entries, so the iteration over the items stays valid. The loss is
    // told only where a loop really existed.
    for (auto loops = topic.loops.begin(); loops != topic.loops.end(); ++loops)
        if (loops->remove(client) > 0)
            tellLoss(client, loops.key());
    checkHold();
}

void DdeServer::forgetClient(const QString& client) {
    // Makes a second call for the same client do nothing, as both watchClient() and the watcher's
    // signal can lead here.
    if (!watcher_->removeWatchedService(client))
        return;
    // The loops go first, while missed_ still has the client's ranges, so terminate() can report
    // them through lost(). By the time clientLeft() is emitted, nothing of the client remains
    // here.
    for (Topic& topic : topics_)
        terminate(topic, client);
    windows_.remove(client);
    missed_.remove(client);
    emit clientLeft(client);
    checkHold();
    // The departed client may have been the last one that drain() was waiting for.
    checkDrained();
}

} // namespace platform::dde
