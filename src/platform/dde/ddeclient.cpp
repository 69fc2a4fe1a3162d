#include "platform/dde/ddeclient.h"

#include "platform/dde/ddewire.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <atomic>

namespace platform::dde {
namespace {
std::atomic<int> g_connectionCount{0};
const QString kInterfaceName = QLatin1String(kInterface);

bool fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}
} // namespace

DdeClient::DdeClient(QObject* parent)
    : QObject(parent),
      connectionName_(QStringLiteral("skimbrel-dde-client-%1").arg(++g_connectionCount)),
      bus_(QString()) {}

DdeClient::~DdeClient() {
    terminate();
    if (bus_.isConnected())
        QDBusConnection::disconnectFromBus(connectionName_);
}

bool DdeClient::call(const QString& method, const QVariantList& args, QString* error) {
    // Initiate goes to the application's name; everything after it to the
    // server that answered, even if the name changes hands.
    QDBusMessage msg = QDBusMessage::createMethodCall(server_, path_, kInterfaceName, method);
    msg.setAutoStartService(false);
    msg.setArguments(args);
    const QDBusMessage reply = bus_.call(msg, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    return fail(error,
                QStringLiteral("%1: %2 (%3)").arg(method, reply.errorMessage(), reply.errorName()));
}

bool DdeClient::initiate(const QString& application, const QString& topic, QString* error) {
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

    QDBusMessage msg =
        QDBusMessage::createMethodCall(name, path_, kInterfaceName, QStringLiteral("Initiate"));
    msg.setAutoStartService(false);
    const QDBusMessage reply = bus_.call(msg, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return fail(
            error,
            QStringLiteral("Initiate: %1 (%2)").arg(reply.errorMessage(), reply.errorName()));
    server_ = reply.service();
    if (!server_.startsWith(QLatin1Char(':')))
        return fail(error, QStringLiteral("Initiate: the answer has no unique sender"));

    // Signals from anyone else do not reach onData; it checks again.
    if (!bus_.connect(server_, path_, kInterfaceName, QLatin1String(kDataSignal), this,
                      SLOT(onData(QDBusMessage))))
        return fail(error, QStringLiteral("cannot receive data: ") + bus_.lastError().message());
    watcher_ =
        new QDBusServiceWatcher(server_, bus_, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &DdeClient::serverLeft);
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
    if (call(QStringLiteral("Advise"), {item, QString::fromLatin1(kFormatText)}, error))
        return true;
    loops_.remove(item);
    return false;
}

void DdeClient::terminate() {
    if (!linked_)
        return;
    linked_ = false;
    loops_.clear();
    if (serverGone_)
        return;
    // A courtesy: the server forgets us anyway when the connection closes.
    QDBusMessage msg =
        QDBusMessage::createMethodCall(server_, path_, kInterfaceName, QStringLiteral("Terminate"));
    msg.setAutoStartService(false);
    bus_.call(msg, QDBus::NoBlock);
}

void DdeClient::serverLeft() {
    if (!linked_ || serverGone_)
        return;
    // Unique names are never given out again, so whatever still comes from
    // this one was sent before it left: it is still delivered.
    serverGone_ = true;
    emit terminated();
}

void DdeClient::onData(const QDBusMessage& msg) {
    if (!linked_ || msg.service() != server_ || msg.path() != path_ ||
        msg.interface() != kInterfaceName || msg.member() != QLatin1String(kDataSignal) ||
        msg.signature() != QLatin1String("sayt"))
        return;
    const QVariantList args = msg.arguments();
    const QString item = args.at(0).toString();
    auto loop = loops_.find(item);
    if (loop == loops_.end())
        return;
    const quint64 sequence = args.at(2).toULongLong();
    if (sequence > loop->next())
        ++reordered_;
    loop->accept(sequence, args.at(1).toByteArray());
    release();
}

void DdeClient::release() {
    // A receiver may let events run (and so reach onData again); the outer
    // call keeps releasing, so the order holds.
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

} // namespace platform::dde
