#include "platform/dde/ddeclient.h"

#include "platform/dde/ddewire.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace platform::dde {
namespace {
const QString kInterfaceName = QLatin1String(kInterface);
const QString kBusName = QStringLiteral("org.freedesktop.DBus");
const QEvent::Type kWakeEvent = QEvent::Type(QEvent::registerEventType());

// Updates handed on per turn of the event loop, so the window still paints
// and takes input while it works through a backlog.
constexpr std::size_t kBatch = 512;

bool fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}
} // namespace

DdeClient::DdeClient(QObject* parent)
    : QObject(parent), backlog_(std::make_shared<UpdateBacklog>()) {
    clock_.start();
    gapTimer_.setSingleShot(true);
    connect(&gapTimer_, &QTimer::timeout, this, &DdeClient::giveUpGaps);
}

DdeClient::~DdeClient() {
    backlog_->setWake({});
    terminate();
    bus_.reset(); // Terminate goes out first
}

// Initiate goes to the application's name; everything after it to the
// server that answered, even if the name changes hands.
DdeClient::Call DdeClient::message(const QString& method, const QStringList& args) const {
    Call call{server_, path_, kInterfaceName, method, args, {}, false};
    return call;
}

DdeClient::Call DdeClient::busMessage(const QString& method, const QString& name) {
    return Call{kBusName, QStringLiteral("/org/freedesktop/DBus"), kBusName, method, {name}, {},
                false};
}

bool DdeClient::answered(const Reply& reply, const QString& method, QString* error) {
    if (reply.ok)
        return true;
    return fail(error,
                QStringLiteral("%1: %2 (%3)").arg(method, reply.errorMessage, reply.errorName));
}

bool DdeClient::connectBus(const QString& application, const QString& topic, Call* initiate,
                           QString* error) {
    if (linked_ || !server_.isEmpty() || bus_)
        return fail(error, QStringLiteral("a conversation was opened already"));
    const QString name = busNameFor(application);
    path_ = objectPathFor(topic);
    if (name.isEmpty() || path_.isEmpty())
        return fail(error, QStringLiteral("no application or topic"));
    bus_ = std::make_unique<ConversationBus>(backlog_);
    if (!bus_->connect(error)) {
        bus_.reset();
        return false;
    }
    *initiate = Call{name, path_, kInterfaceName, QLatin1String(kMethodInitiate), {}, {}, false};
    // The bus may start an installed host for the name (its service file);
    // with none installed it answers ServiceUnknown at once. Later calls go
    // to the unique name, which no bus starts anything for.
    initiate->autoStart = true;
    return true;
}

bool DdeClient::takeAnswer(const Reply& reply, QString* error) {
    if (!answered(reply, QLatin1String(kMethodInitiate), error))
        return false;
    server_ = reply.sender;
    if (!server_.startsWith(QLatin1Char(':')))
        return fail(error, QStringLiteral("Initiate: the answer has no unique sender"));
    // Signals from anyone else are not taken.
    backlog_->setWake([this] { QCoreApplication::postEvent(this, new QEvent(kWakeEvent)); });
    bus_->receiveFrom(server_, path_);
    return true;
}

// A host that the bus starts on demand may take longer to come up than a
// call may wait (a cold start at login on a small machine), so an unowned
// name is started first, within the bus's own limit. With no service
// installed for it the bus answers ServiceUnknown at once.
bool DdeClient::startHost(const QString& name, QString* error) {
    const Reply owned =
        bus_->callAndWait(busMessage(QStringLiteral("NameHasOwner"), name), kCallTimeoutMs);
    if (owned.ok && owned.flag.value_or(false))
        return true;
    Call start = busMessage(QStringLiteral("StartServiceByName"), name);
    start.number = 0u;
    return answered(bus_->callAndWait(start, kHostStartTimeoutMs), QLatin1String(kMethodInitiate),
                    error);
}

bool DdeClient::initiate(const QString& application, const QString& topic, QString* error) {
    Call msg;
    if (!connectBus(application, topic, &msg, error) || !startHost(msg.destination, error) ||
        !takeAnswer(bus_->callAndWait(msg, kCallTimeoutMs), error))
        return false;
    // A server that left before the watch began would never be reported.
    const Reply owned =
        bus_->callAndWait(busMessage(QStringLiteral("NameHasOwner"), server_), kCallTimeoutMs);
    if (!owned.ok || !owned.flag.value_or(false))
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
    if (answered(bus_->callAndWait(message(QLatin1String(kMethodAdvise),
                                           {item, QString::fromLatin1(kFormatText)}),
                                   kCallTimeoutMs),
                 QLatin1String(kMethodAdvise), error))
        return true;
    loops_.remove(item);
    return false;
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
    QPointer<DdeClient> self(this);
    bus_->call(message(QLatin1String(kMethodAdvise), {item, QString::fromLatin1(kFormatText)}),
               kCallTimeoutMs, [self, item](const Reply& reply) {
                   QMetaObject::invokeMethod(
                       self.data(),
                       [self, item, reply] {
                           if (!self)
                               return;
                           QString why;
                           const bool ok = answered(reply, QLatin1String(kMethodAdvise), &why);
                           if (!ok)
                               self->loops_.remove(item);
                           emit self->adviseAnswered(item, ok, why);
                       },
                       Qt::QueuedConnection);
               });
}

void DdeClient::open(const QString& application, const QString& topic, const QString& item) {
    Call msg;
    QString why;
    if (!connectBus(application, topic, &msg, &why)) {
        // Told from the event loop, as every other end of open() is.
        QMetaObject::invokeMethod(
            this, [this, why] { openFail(why); }, Qt::QueuedConnection);
        return;
    }
    openItem_ = item;
    holding_ = true;
    await(msg, &DdeClient::openInitiated);
}

void DdeClient::await(const Call& call, void (DdeClient::*next)(const Reply&)) {
    // The answer comes on the connection's thread; the step runs on this
    // object's, unless the object is gone by then.
    QPointer<DdeClient> self(this);
    bus_->call(call, kCallTimeoutMs, [self, next](const Reply& reply) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, next, reply] {
                if (self)
                    (self.data()->*next)(reply);
            },
            Qt::QueuedConnection);
    });
}

void DdeClient::openInitiated(const Reply& reply) {
    QString why;
    if (!takeAnswer(reply, &why)) {
        openFail(why);
        return;
    }
    // A server that left before the watch began would never be reported.
    await(busMessage(QStringLiteral("NameHasOwner"), server_), &DdeClient::openServerChecked);
}

void DdeClient::openServerChecked(const Reply& reply) {
    if (!reply.ok || !reply.flag.value_or(false)) {
        openFail(QStringLiteral("the server left"));
        return;
    }
    linked_ = true;
    loops_.insert(openItem_, UpdateSequencer());
    await(message(QLatin1String(kMethodAdvise), {openItem_, QString::fromLatin1(kFormatText)}),
          &DdeClient::openAdvised);
}

void DdeClient::openAdvised(const Reply& reply) {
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
    if (bus_)
        bus_->send(message(QLatin1String(kMethodTerminate)));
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
    drainBatch(kBatch);
    if (!isLinked())
        return;
    if (backlog_->size() > 0)
        QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
    armGapTimer();
}

void DdeClient::takeReceived() {
    if (draining_ || holding_ || !isLinked())
        return;
    // Only what is there now: what the bus thread adds meanwhile came after.
    for (std::size_t left = backlog_->size(); left > 0;) {
        const std::size_t n = std::min(left, kBatch);
        if (!drainBatch(n))
            break;
        left -= n;
    }
    if (!isLinked())
        return;
    // What came meanwhile waits, and its pusher counts on the taker to come
    // back by itself, as after any batch.
    if (backlog_->size() > 0)
        QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
    armGapTimer();
}

void DdeClient::setScreen(const QString& item, std::function<bool(QByteArrayView)> wanted) {
    backlog_->setScreen(
        wanted ? std::make_shared<const UpdateScreen>(UpdateScreen{item, std::move(wanted)})
               : nullptr);
}

bool DdeClient::drainBatch(std::size_t max) {
    draining_ = true;
    bool refill = false;
    std::vector<BacklogEntry> batch = backlog_->take(max, &refill);
    if (refill && bus_)
        bus_->refill();
    for (BacklogEntry& entry : batch) {
        if (!isLinked())
            break;
        if (entry.kind == BacklogEntry::ServerLeft) {
            draining_ = false;
            serverLeft();
            return false;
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
    return isLinked() && !batch.empty();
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
                // A copy: the receiver may change the loops, and so the key.
                // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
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
