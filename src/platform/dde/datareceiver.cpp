/*
 * Filters the bus messages of one server and passes them, in order of arrival, to a bounded
 * backlog. Both signal slots end in offer(), which holds back what does not fit until refill() is
 * called. After the server has left, further signals are ignored, so its departure is the last
 * entry.
 */
#include "platform/dde/datareceiver.h"

#include "platform/dde/ddewire.h"

namespace platform::dde {
namespace {

bool isData(const QDBusMessage& msg, const QString& server, const QString& path) {
    // The signature check lets entryOf() read three arguments without checking their number or
    // types.
    return msg.service() == server && msg.path() == path &&
           msg.interface() == QLatin1String(kInterface) &&
           msg.member() == QLatin1String(kDataSignal) && msg.signature() == QLatin1String("sayt");
}

BacklogEntry entryOf(const QDBusMessage& msg) {
    if (msg.member() != QLatin1String(kDataSignal))
        return {BacklogEntry::ServerLeft, {}, 0, {}};
    const QVariantList args = msg.arguments();
    return {BacklogEntry::Update, args.at(0).toString(), args.at(2).toULongLong(),
            args.at(1).toByteArray()};
}

} // namespace

DataReceiver::DataReceiver(std::shared_ptr<UpdateBacklog> backlog, QString server, QString path)
    : backlog_(std::move(backlog)), server_(std::move(server)), path_(std::move(path)) {}

void DataReceiver::onData(const QDBusMessage& msg) {
    if (!gone_ && isData(msg, server_, path_))
        offer(entryOf(msg), msg);
}

void DataReceiver::onOwnerChanged(const QDBusMessage& msg) {
    // NameOwnerChanged(name, old, new) for the server's unique name: it
    // only ever goes away. It comes after every Data signal it sent.
    const QVariantList args = msg.arguments();
    if (gone_ || msg.service() != QLatin1String("org.freedesktop.DBus") || args.size() != 3 ||
        args.at(0).toString() != server_ || !args.at(2).toString().isEmpty())
        return;
    gone_ = true;
    offer(entryOf(msg), msg);
}

void DataReceiver::offer(BacklogEntry&& entry, const QDBusMessage& msg) {
    // While older messages wait, a new one queues behind them even if the backlog has room again;
    // otherwise it would overtake them.
    if (waiting_.empty() && backlog_->push(std::move(entry)))
        return;
    waiting_.push_back(msg);
}

void DataReceiver::refill() {
    while (!waiting_.empty() && backlog_->push(entryOf(waiting_.front())))
        waiting_.pop_front();
}

} // namespace platform::dde
