/*
 * Runs one AGW connection over a reconnecting socket and turns its raw frames into monitor
 * updates. Received bytes pass through the deframer and are sorted by frame kind; raw frames on
 * the wanted port are decoded and sent on with their radio port. The deframer's contents and the
 * port list flag belong to one connection, while the counters run on across connections.
 */
#include "agw/agwsource.h"

namespace packethost::agw {

namespace {
QByteArray request(char kind) {
    AgwFrame frame;
    frame.kind = kind;
    return encodeAgw(frame);
}
} // namespace

AgwSource::AgwSource(HostPort tnc, std::optional<int> port, QObject* parent)
    : MonitorSource(parent), link_(std::move(tnc), QStringLiteral("AGW"), QStringLiteral("TNC")),
      port_(port) {
    // As a child, the member moves along when this object changes threads. It is destroyed before
    // the QObject base, which therefore does not delete it again.
    link_.setParent(this);
    setName(link_.name());
    connect(&link_, &ReconnectingSocket::status, this, &MonitorSource::status);
    connect(&link_, &ReconnectingSocket::stateChanged, this, &AgwSource::setState);
    connect(&link_, &ReconnectingSocket::connected, this, &AgwSource::onConnected);
    connect(&link_, &ReconnectingSocket::lost, this, &AgwSource::onLost);
    connect(&link_, &ReconnectingSocket::received, this, &AgwSource::receive);
}

void AgwSource::start() {
    link_.start();
}

void AgwSource::onConnected() {
    deframer_.reset();
    // The TNC answers in order, so the port list also says that raw frames are on.
    link_.socket().write(request('R') + request('k') + request('G'));
}

void AgwSource::onLost() {
    portList_ = false;
    if (deframer_.reset())
        skip("cut off");
}

void AgwSource::receive(const QByteArray& bytes) {
    for (const AgwFrame& frame : deframer_.feed(bytes))
        handle(frame);
    // Frames completed before the bad header have been handled by now. The deframer gives nothing
    // more until reset(), which needs a new connection.
    if (deframer_.broken())
        link_.drop(QStringLiteral("a frame header announced more than %1 bytes; not AGW?")
                       .arg(kMaxDataLength));
}

void AgwSource::handle(const AgwFrame& frame) {
    switch (frame.kind) {
    case 'R':
        emit status(QStringLiteral("AGW: the TNC speaks version %1")
                        .arg(QLatin1String(versionText(frame.data))));
        return;
    case 'G': {
        portList_ = true;
        const QList<AgwPort> ports = parsePortList(frame.data);
        QStringList names;
        bool found = false;
        for (const AgwPort& p : ports) {
            names.append(
                QStringLiteral("Port%1 %2").arg(p.number).arg(QString::fromLatin1(p.description)));
            found = found || (port_ && p.number == *port_);
        }
        emit status(
            QStringLiteral("AGW: the TNC's ports: %1").arg(names.join(QStringLiteral("; "))));
        if (port_ && !found)
            emit status(QStringLiteral("AGW: the TNC's port list has no Port%1; nothing is "
                                       "monitored until it has")
                            .arg(*port_));
        return;
    }
    case 'K': {
        // Header ports count from 0 and the chosen port from 1, so Port3 matches frame.port 2.
        // Frames on other ports are not counted as skipped.
        if (port_ && frame.port + 1 != *port_)
            return;
        const RawMonitor raw = monitorRawFrame(frame);
        if (raw.skipped)
            skip(raw.skipped);
        // A KISS command other than data has neither reason nor text and ends here uncounted.
        if (!raw.text)
            return;
        ++monitored_;
        sendUpdate(*raw.text, frame.port);
        return;
    }
    default:
        return; // frames for other uses of the protocol
    }
}

void AgwSource::skip(const char* why) {
    ++skipped_;
    emit status(QStringLiteral("AGW: skipped a frame (%1); %2 skipped so far")
                    .arg(QLatin1String(why))
                    .arg(skipped_));
}

} // namespace packethost::agw
