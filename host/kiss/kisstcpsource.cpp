#include "kiss/kisstcpsource.h"

namespace packethost::kiss {

KissTcpSource::KissTcpSource(HostPort tnc, QObject* parent)
    : KissSource(parent), tnc_(std::move(tnc)) {
    connectTimer_.setSingleShot(true);
    connectTimer_.setInterval(10000);
    connect(&connectTimer_, &QTimer::timeout, this, &KissTcpSource::onConnectTimeout);
    connect(&socket_, &QTcpSocket::connected, this, &KissTcpSource::onConnected);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &KissTcpSource::onError);
    connect(&socket_, &QTcpSocket::disconnected, this, &KissTcpSource::onDisconnected);
    connect(&socket_, &QTcpSocket::readyRead, this, [this] { receiveBytes(socket_.readAll()); });
}

// Closing the socket on the way out must not report a lost TNC.
KissTcpSource::~KissTcpSource() {
    socket_.disconnect(this);
}

void KissTcpSource::start() {
    emit status(QStringLiteral("KISS: connecting to %1").arg(hostPortText(tnc_)));
    attempt();
}

void KissTcpSource::attempt() {
    restartStream();
    connectTimer_.start();
    socket_.connectToHost(tnc_.host, tnc_.port);
}

void KissTcpSource::onConnected() {
    connectTimer_.stop();
    connected_ = true;
    failures_ = 0;
    emit status(QStringLiteral("KISS: connected to %1").arg(hostPortText(tnc_)));
}

void KissTcpSource::onError(QAbstractSocket::SocketError) {
    // A connection that ends is handled once, by onDisconnected.
    if (connected_ || retryPending())
        return;
    connectTimer_.stop();
    ++failures_;
    retryLater(QStringLiteral("no TNC at %1 (%2); trying again in %3 (attempt %4)")
                   .arg(hostPortText(tnc_), socket_.errorString(), retryText())
                   .arg(failures_));
    socket_.abort();
}

void KissTcpSource::onDisconnected() {
    if (!connected_)
        return;
    connected_ = false;
    if (socket_.isOpen())
        receiveBytes(socket_.readAll());
    restartStream();
    const QString why = socket_.error() == QAbstractSocket::UnknownSocketError
                            ? QStringLiteral("closed")
                            : socket_.errorString();
    retryLater(QStringLiteral("lost the TNC at %1 (%2); reconnecting in %3")
                   .arg(hostPortText(tnc_), why, retryText()));
}

void KissTcpSource::onConnectTimeout() {
    if (connected_)
        return;
    ++failures_;
    retryLater(QStringLiteral("no answer from %1; trying again in %2 (attempt %3)")
                   .arg(hostPortText(tnc_), retryText())
                   .arg(failures_));
    socket_.abort(); // any error it reports is ignored while a retry is due
}

} // namespace packethost::kiss
