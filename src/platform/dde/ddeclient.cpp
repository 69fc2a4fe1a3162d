#include "platform/dde/ddeclient.h"

#include "platform/dde/datareceiver.h"
#include "platform/dde/ddewire.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEvent>
#include <QThread>
#include <atomic>
#include <dlfcn.h>

namespace platform::dde {
namespace {
std::atomic<int> g_connectionCount{0};
const QString kInterfaceName = QLatin1String(kInterface);
const QEvent::Type kWakeEvent = QEvent::Type(QEvent::registerEventType());

// Updates handed on per turn of the event loop, so the window still paints
// and takes input while it works through a backlog.
constexpr std::size_t kBatch = 512;
// Received messages that libdbus keeps alive before it stops reading the
// connection (its default is 63 MB). They are alive only while the backlog
// is full, so this bounds what waits behind it.
constexpr long kMaxLiveReceivedBytes = 4 * 1024 * 1024;

bool fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

// libdbus is in the process through QtDBus; its one setter is looked up
// rather than linked, so no development package is needed.
void limitLiveReceived(const QDBusConnection& bus) {
    using Setter = void (*)(void*, long);
    static const auto setter =
        reinterpret_cast<Setter>(::dlsym(RTLD_DEFAULT, "dbus_connection_set_max_received_size"));
    if (setter && bus.internalPointer())
        setter(bus.internalPointer(), kMaxLiveReceivedBytes);
}
} // namespace

DdeClient::DdeClient(QObject* parent)
    : QObject(parent),
      connectionName_(QStringLiteral("skimbrel-dde-client-%1").arg(++g_connectionCount)),
      bus_(QString()), backlog_(std::make_shared<UpdateBacklog>()) {
    clock_.start();
    gapTimer_.setSingleShot(true);
    connect(&gapTimer_, &QTimer::timeout, this, &DdeClient::giveUpGaps);
}

DdeClient::~DdeClient() {
    backlog_->setWake({});
    terminate();
    if (receiver_) {
        disconnectReceiver();
        // QtDBus forgets a receiver when it is destroyed through a blocking
        // call to its own thread, which is where this one dies; it was
        // forgotten above already.
        QObject::disconnect(receiver_, &QObject::destroyed, nullptr, nullptr);
        receiver_->deleteLater();
    }
    if (bus_.isConnected())
        QDBusConnection::disconnectFromBus(connectionName_);
}

void DdeClient::disconnectReceiver() {
    bus_.disconnect(server_, path_, kInterfaceName, QLatin1String(kDataSignal), receiver_,
                    SLOT(onData(QDBusMessage)));
    bus_.disconnect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"),
                    {server_}, QString(), receiver_, SLOT(onOwnerChanged(QDBusMessage)));
}

QDBusMessage DdeClient::message(const QString& method, const QVariantList& args) const {
    // Initiate goes to the application's name; everything after it to the
    // server that answered, even if the name changes hands.
    QDBusMessage msg = QDBusMessage::createMethodCall(server_, path_, kInterfaceName, method);
    msg.setAutoStartService(false);
    msg.setArguments(args);
    return msg;
}

bool DdeClient::answered(const QDBusMessage& reply, const QString& method, QString* error) {
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    return fail(error,
                QStringLiteral("%1: %2 (%3)").arg(method, reply.errorMessage(), reply.errorName()));
}

bool DdeClient::call(const QString& method, const QVariantList& args, QString* error) {
    return answered(bus_.call(message(method, args), QDBus::Block, kCallTimeoutMs), method, error);
}

bool DdeClient::connectBus(const QString& application, const QString& topic,
                           QDBusMessage* initiate, QString* error) {
    if (linked_ || !server_.isEmpty())
        return fail(error, QStringLiteral("a conversation was opened already"));
    const QString name = busNameFor(application);
    path_ = objectPathFor(topic);
    if (name.isEmpty() || path_.isEmpty())
        return fail(error, QStringLiteral("no application or topic"));
    bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
    if (!bus_.isConnected())
        return fail(error, QStringLiteral("no session bus: ") + bus_.lastError().message());
    bus_.interface()->setTimeout(kCallTimeoutMs);
    limitLiveReceived(bus_);
    *initiate =
        QDBusMessage::createMethodCall(name, path_, kInterfaceName, QLatin1String(kMethodInitiate));
    // The bus may start an installed host for the name (its service file);
    // with none installed it answers ServiceUnknown at once. Later calls go
    // to the unique name, which no bus starts anything for.
    initiate->setAutoStartService(true);
    return true;
}

bool DdeClient::takeAnswer(const QDBusMessage& reply, QString* error) {
    if (!answered(reply, QLatin1String(kMethodInitiate), error))
        return false;
    server_ = reply.service();
    if (!server_.startsWith(QLatin1Char(':')))
        return fail(error, QStringLiteral("Initiate: the answer has no unique sender"));

    // The bus interface object lives on QtDBus's own thread; the receiver
    // joins it there. Signals from anyone else do not reach it; it checks
    // again.
    receiver_ = new DataReceiver(backlog_, server_, path_);
    receiver_->moveToThread(bus_.interface()->thread());
    backlog_->setWake([this] { QCoreApplication::postEvent(this, new QEvent(kWakeEvent)); });
    if (!bus_.connect(server_, path_, kInterfaceName, QLatin1String(kDataSignal), receiver_,
                      SLOT(onData(QDBusMessage))) ||
        !bus_.connect(QStringLiteral("org.freedesktop.DBus"),
                      QStringLiteral("/org/freedesktop/DBus"),
                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"),
                      {server_}, QString(), receiver_, SLOT(onOwnerChanged(QDBusMessage))))
        return fail(error, QStringLiteral("cannot receive data: ") + bus_.lastError().message());
    return true;
}

// A host that the bus starts on demand may take longer to come up than a
// call may wait (a cold start at login on a small machine), so an unowned
// name is started first, within the bus's own limit. With no service
// installed for it the bus answers ServiceUnknown at once.
bool DdeClient::startHost(const QString& name, QString* error) {
    if (bus_.interface()->isServiceRegistered(name).value())
        return true;
    QDBusMessage start = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("StartServiceByName"));
    start << name << 0u;
    return answered(bus_.call(start, QDBus::Block, kHostStartTimeoutMs),
                    QLatin1String(kMethodInitiate), error);
}

bool DdeClient::initiate(const QString& application, const QString& topic, QString* error) {
    QDBusMessage msg;
    if (!connectBus(application, topic, &msg, error) || !startHost(msg.service(), error) ||
        !takeAnswer(bus_.call(msg, QDBus::Block, kCallTimeoutMs), error))
        return false;
    // A server that left before the watch began would never be reported.
    if (!bus_.interface()->isServiceRegistered(server_).value())
        return fail(error, QStringLiteral("the server left"));
    linked_ = true;
    return true;
}

bool DdeClient::advise(const QString& item, QString* error) {
    if (!isLinked())
        return fail(error, QStringLiteral("no conversation"));
    if (loops_.contains(item))
        return true;
    // The loop exists before the call: its first update may be handled as
    // soon as the server has answered.
    loops_.insert(item, UpdateSequencer());
    if (call(QLatin1String(kMethodAdvise), {item, QString::fromLatin1(kFormatText)}, error))
        return true;
    loops_.remove(item);
    return false;
}

void DdeClient::open(const QString& application, const QString& topic, const QString& item) {
    QDBusMessage msg;
    QString why;
    if (!connectBus(application, topic, &msg, &why)) {
        // Told from the event loop, as every other end of open() is.
        QMetaObject::invokeMethod(
            this, [this, why] { openFail(why); }, Qt::QueuedConnection);
        return;
    }
    openItem_ = item;
    holding_ = true;
    await(bus_.asyncCall(msg, kCallTimeoutMs), &DdeClient::openInitiated);
}

void DdeClient::adviseLater(const QString& item) {
    if (!isLinked() || loops_.contains(item)) {
        const bool ok = isLinked();
        QMetaObject::invokeMethod(
            this, [this, item, ok] { emit adviseAnswered(item, ok, QString()); },
            Qt::QueuedConnection);
        return;
    }
    // As in advise(): the loop exists before the server can answer.
    loops_.insert(item, UpdateSequencer());
    const QDBusMessage msg =
        message(QStringLiteral("Advise"), {item, QString::fromLatin1(kFormatText)});
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(msg, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, item](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                QString why;
                const bool ok = answered(w->reply(), QStringLiteral("Advise"), &why);
                if (!ok)
                    loops_.remove(item);
                emit adviseAnswered(item, ok, why);
            });
}

void DdeClient::await(const QDBusPendingCall& call,
                      void (DdeClient::*next)(const QDBusMessage&)) {
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, next](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                (this->*next)(w->reply());
            });
}

void DdeClient::openInitiated(const QDBusMessage& reply) {
    QString why;
    if (!takeAnswer(reply, &why)) {
        openFail(why);
        return;
    }
    // A server that left before the watch began would never be reported.
    await(bus_.interface()->asyncCall(QStringLiteral("NameHasOwner"), server_),
          &DdeClient::openServerChecked);
}

void DdeClient::openServerChecked(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || !reply.arguments().value(0).toBool()) {
        openFail(QStringLiteral("the server left"));
        return;
    }
    linked_ = true;
    loops_.insert(openItem_, UpdateSequencer());
    await(bus_.asyncCall(
              message(QLatin1String(kMethodAdvise), {openItem_, QString::fromLatin1(kFormatText)}),
              kCallTimeoutMs),
          &DdeClient::openAdvised);
}

void DdeClient::openAdvised(const QDBusMessage& reply) {
    QString why;
    if (!answered(reply, QLatin1String(kMethodAdvise), &why)) {
        loops_.remove(openItem_);
        openFail(why);
        return;
    }
    holding_ = false;
    // What came meanwhile waits in the backlog.
    QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
    emit opened();
}

void DdeClient::openFail(const QString& why) {
    holding_ = false;
    terminate();
    emit openFailed(why);
}

void DdeClient::terminate() {
    if (!linked_)
        return;
    linked_ = false;
    loops_.clear();
    gapTimer_.stop();
    if (serverGone_)
        return;
    // A courtesy: the server forgets us anyway when the connection closes.
    QDBusMessage msg = QDBusMessage::createMethodCall(server_, path_, kInterfaceName,
                                                      QLatin1String(kMethodTerminate));
    msg.setAutoStartService(false);
    bus_.call(msg, QDBus::NoBlock);
}

bool DdeClient::event(QEvent* e) {
    if (e->type() != kWakeEvent)
        return QObject::event(e);
    drain();
    return true;
}

void DdeClient::serverLeft() {
    if (!linked_ || serverGone_)
        return;
    serverGone_ = true;
    gapTimer_.stop();
    emit terminated();
}

void DdeClient::drain() {
    // A receiver may let events run and so come back here; the outer call
    // goes on, so the order holds.
    if (draining_ || holding_)
        return;
    draining_ = true;
    bool refill = false;
    std::vector<BacklogEntry> batch = backlog_->take(kBatch, &refill);
    if (refill)
        QMetaObject::invokeMethod(receiver_, &DataReceiver::refill, Qt::QueuedConnection);
    for (BacklogEntry& entry : batch) {
        if (!isLinked())
            break;
        if (entry.kind == BacklogEntry::ServerLeft) {
            draining_ = false;
            serverLeft();
            return;
        }
        auto loop = loops_.find(entry.item);
        if (loop == loops_.end())
            continue;
        if (entry.sequence > loop->next())
            ++reordered_;
        reportMissed(entry.item, loop->accept(entry.sequence, entry.data, clock_.elapsed()));
        release();
    }
    draining_ = false;
    if (isLinked() && backlog_->size() > 0)
        QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
    armGapTimer();
}

void DdeClient::release() {
    if (releasing_)
        return;
    releasing_ = true;
    bool more = true;
    while (more && linked_) {
        more = false;
        for (auto it = loops_.begin(); it != loops_.end() && linked_; ++it) {
            if (auto text = it->takeNext()) {
                const QString item = it.key();
                emit data(item, *text);
                more = true;
                break; // the receiver may have changed the loops
            }
        }
    }
    releasing_ = false;
}

void DdeClient::giveUpGaps() {
    const qint64 now = clock_.elapsed();
    for (auto it = loops_.begin(); it != loops_.end(); ++it)
        reportMissed(it.key(), it->giveUpExpiredGap(now));
    release();
    armGapTimer();
}

void DdeClient::armGapTimer() {
    std::optional<qint64> first;
    for (const UpdateSequencer& loop : std::as_const(loops_))
        if (const auto deadline = loop.gapDeadline(); deadline && (!first || *deadline < *first))
            first = deadline;
    if (!first) {
        gapTimer_.stop();
        return;
    }
    if (!gapTimer_.isActive())
        gapTimer_.start(int(std::max<qint64>(0, *first - clock_.elapsed())));
}

void DdeClient::reportMissed(const QString& item, quint64 missed) {
    if (missed > 0)
        emit status(QStringLiteral("%1 update(s) of %2 never came; going on without them")
                        .arg(missed)
                        .arg(item));
}

} // namespace platform::dde
