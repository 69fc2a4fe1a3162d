/*
 * Keeps one TCP connection going with a socket and two single-shot timers. attempt() starts a
 * connection and its time limit, and ends in onConnected(), onError() or onConnectTimeout().
 * Failures and losses take their wait from the schedule and pass through retryLater(), whose timer
 * calls attempt() again. connected_ tells the handlers whether an event belongs to an attempt or
 * to a live connection.
 */
#include "common/reconnectingsocket.h"

namespace packethost {
namespace {
// Three significant digits without trailing zeros: 2000 gives "2 s", 1500 gives "1.5 s".
QString waitText(qint64 ms) {
    return QString::number(ms / 1000.0, 'g', 3) + QStringLiteral(" s");
}
} // namespace

ReconnectingSocket::ReconnectingSocket(HostPort peer, QString prefix, QString peerNoun,
                                       QObject* parent)
    : QObject(parent), peer_(std::move(peer)), prefix_(std::move(prefix)),
      peerNoun_(std::move(peerNoun)) {
    clock_.start();
    connectTimer_.setSingleShot(true);
    connectTimer_.setInterval(10000);
    retryTimer_.setSingleShot(true);
    connect(&connectTimer_, &QTimer::timeout, this, &ReconnectingSocket::onConnectTimeout);
    connect(&retryTimer_, &QTimer::timeout, this, &ReconnectingSocket::attempt);
    connect(&socket_, &QTcpSocket::connected, this, &ReconnectingSocket::onConnected);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &ReconnectingSocket::onError);
    connect(&socket_, &QTcpSocket::disconnected, this, &ReconnectingSocket::onDisconnected);
    connect(&socket_, &QTcpSocket::readyRead, this, [this] { emit received(socket_.readAll()); });
}

// Closing the socket on the way out must not report a lost peer.
ReconnectingSocket::~ReconnectingSocket() {
    socket_.disconnect(this);
}

void ReconnectingSocket::start() {
    say(QStringLiteral("connecting to %1").arg(peerText()));
    emit stateChanged(SourceState::Connecting, QStringLiteral("connecting"));
    attempt();
}

void ReconnectingSocket::say(const QString& message) {
    emit status(prefix_ + QStringLiteral(": ") + message);
}

void ReconnectingSocket::attempt() {
    // A reason left from an earlier drop() would otherwise be given for the next loss, and would
    // hold back its last bytes.
    dropReason_.clear();
    connectTimer_.start();
    socket_.connectToHost(peer_.host, peer_.port);
}

void ReconnectingSocket::retryLater(const RetrySchedule::Next& next, const QString& message,
                                    const QString& stateText) {
    // A silent try leaves the last told state and sentence standing; only the timer below runs for
    // it.
    if (next.told) {
        say(message);
        emit stateChanged(SourceState::Lost, stateText);
    }
    retryTimer_.start(int(next.waitMs));
}

void ReconnectingSocket::onConnected() {
    connectTimer_.stop();
    connected_ = true;
    // The attempt numbers in the status lines count from the last connection, so the first failure
    // after a loss is attempt 1.
    failures_ = 0;
    schedule_.connected(clock_.elapsed());
    say(QStringLiteral("connected to %1").arg(peerText()));
    emit stateChanged(SourceState::Up, QStringLiteral("connected"));
    emit connected();
}

void ReconnectingSocket::onError() {
    // A connection that ends is handled once, by onDisconnected.
    if (connected_ || retryTimer_.isActive())
        return;
    // Left running, the timer could count this same attempt as failed a second time.
    connectTimer_.stop();
    ++failures_;
    const RetrySchedule::Next next = schedule_.failed();
    // The error string is read before abort() below, because closing the socket resets it. The
    // retry timer must also be running by then, since that is what makes this handler ignore
    // further errors.
    retryLater(next,
               QStringLiteral("no %1 at %2 (%3); trying again in %4 (attempt %5)")
                   .arg(peerNoun_, peerText(), socket_.errorString(), waitText(next.waitMs))
                   .arg(failures_),
               QStringLiteral("no %1 (%2); trying again in %3")
                   .arg(peerNoun_, socket_.errorString(), waitText(next.waitMs)));
    socket_.abort();
}

void ReconnectingSocket::drop(const QString& why) {
    if (!connected_)
        return;
    // Set before abort(), which emits disconnected() at once, so onDisconnected() runs before this
    // call returns.
    dropReason_ = why;
    socket_.abort(); // reported by onDisconnected
}

void ReconnectingSocket::onDisconnected() {
    if (!connected_)
        return;
    // Cleared first, so that a drop() called by a receiver of the signals below does nothing.
    connected_ = false;
    // Bytes that came in just before the peer closed are delivered ahead of lost(). After drop()
    // they are left out, since the protocol above has given up on the stream.
    if (dropReason_.isEmpty() && socket_.isOpen() && socket_.bytesAvailable() > 0)
        emit received(socket_.readAll());
    emit lost();
    QString why = dropReason_;
    // UnknownSocketError is the socket's value when no error was recorded, so the loss is then
    // simply called closed.
    if (why.isEmpty())
        why = socket_.error() == QAbstractSocket::UnknownSocketError ? QStringLiteral("closed")
                                                                     : socket_.errorString();
    const RetrySchedule::Next next = schedule_.lost(clock_.elapsed());
    retryLater(next,
               QStringLiteral("lost the %1 at %2 (%3); reconnecting in %4")
                   .arg(peerNoun_, peerText(), why, waitText(next.waitMs)),
               QStringLiteral("lost the %1 (%2); reconnecting in %3")
                   .arg(peerNoun_, why, waitText(next.waitMs)));
}

void ReconnectingSocket::onConnectTimeout() {
    if (connected_)
        return;
    // A timeout counts as a failed attempt just as an error does, and advances the same schedule.
    ++failures_;
    const RetrySchedule::Next next = schedule_.failed();
    retryLater(next,
               QStringLiteral("no answer from %1; trying again in %2 (attempt %3)")
                   .arg(peerText(), waitText(next.waitMs))
                   .arg(failures_),
               QStringLiteral("no answer; trying again in %1").arg(waitText(next.waitMs)));
    socket_.abort(); // any error it reports is ignored while a retry is due
}

} // namespace packethost
