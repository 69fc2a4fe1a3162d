/*
 * Holds a receive-only APRS-IS session and turns its data lines into monitor updates. Socket bytes
 * go through a line splitter; lines starting with # drive the login, the others are parsed and
 * sent on. Two flags track the greeting and the login, and start anew with the splitter on each
 * connection. A single-shot timer, restarted by each handled line, drops a silent link.
 */
#include "aprsis/aprsissource.h"

namespace packethost::aprsis {

namespace {
constexpr int kKeepaliveTimeoutMs = 60000;
constexpr int kFirstRetryMs = 2000;
constexpr int kMaxRetryMs = 60000;
// A longer line than servers send is skipped to its end.
constexpr qsizetype kMaxLine = kMaxLineBytes;
} // namespace

AprsIsSource::AprsIsSource(HostPort server, QByteArray login, QByteArray filter, QObject* parent)
    : MonitorSource(parent),
      link_(std::move(server), QStringLiteral("APRS-IS"), QStringLiteral("server")),
      login_(std::move(login)), filter_(std::move(filter)),
      splitter_(kMaxLine, LineSplitter::Overlong::Skip) {
    link_.setParent(this);
    link_.setBackoff(kFirstRetryMs, kMaxRetryMs);
    watchdog_.setSingleShot(true);
    watchdog_.setInterval(kKeepaliveTimeoutMs);
    connect(&watchdog_, &QTimer::timeout, this, [this] {
        link_.drop(QStringLiteral("no line for %1 s")
                       .arg(QString::number(watchdog_.interval() / 1000.0, 'g', 3)));
    });
    setName(link_.name());
    connect(&link_, &ReconnectingSocket::status, this, &MonitorSource::status);
    // Up once logged in, not at the connection: a server may greet and
    // then give nothing.
    connect(&link_, &ReconnectingSocket::stateChanged, this,
            [this](SourceState state, const QString& text) {
                // Up is set in serverLine() instead, when the login is answered.
                if (state != SourceState::Up)
                    setState(state, text);
            });
    connect(&link_, &ReconnectingSocket::connected, this, &AprsIsSource::onConnected);
    connect(&link_, &ReconnectingSocket::lost, this, &AprsIsSource::onLost);
    connect(&link_, &ReconnectingSocket::received, this, &AprsIsSource::receive);
}

void AprsIsSource::start() {
    link_.start();
}

void AprsIsSource::onConnected() {
    // A fresh splitter forgets a partial line or unfinished skip of the last connection; skipped_
    // keeps the running total.
    splitter_ = LineSplitter(kMaxLine, LineSplitter::Overlong::Skip);
    greeted_ = false;
    loggedIn_ = false;
    // Started before any line has come, so a server that never greets times out too.
    watchdog_.start();
}

void AprsIsSource::onLost() {
    watchdog_.stop();
    greeted_ = false;
    loggedIn_ = false;
}

void AprsIsSource::receive(const QByteArray& bytes) {
    // The splitter's count only rises during a feed, so the difference is the number of overlong
    // lines: from 3 to 5 gives two status messages.
    const quint64 overlongBefore = splitter_.skipped();
    const QList<QByteArray> lines = splitter_.feed(bytes);
    for (quint64 n = overlongBefore; n < splitter_.skipped(); ++n) {
        ++skipped_;
        emit status(QStringLiteral("APRS-IS: skipped a line longer than %1 bytes; %2 skipped "
                                   "so far")
                        .arg(kMaxLine)
                        .arg(skipped_));
    }
    for (const QByteArray& line : lines) {
        if (!link_.isConnected())
            return; // dropped on the way
        handle(line);
    }
}

void AprsIsSource::handle(const QByteArray& line) {
    // Empty and malformed lines count as signs of life too. Overlong ones never get here and do
    // not restart the timer.
    watchdog_.start();
    if (line.isEmpty())
        return;
    if (line.startsWith('#')) {
        serverLine(line);
        return;
    }
    const std::optional<Tnc2Line> tnc2 = parseTnc2(line);
    if (!tnc2) {
        ++skipped_;
        emit status(QStringLiteral("APRS-IS: skipped a line that is not TNC2 text; %1 skipped "
                                   "so far")
                        .arg(skipped_));
        return;
    }
    ++monitored_;
    emit update(monitorText(*tnc2));
}

// The greeting, the answer to the login, and keepalives: not monitor text.
void AprsIsSource::serverLine(const QByteArray& line) {
    const QString text = QString::fromLatin1(line.mid(1).trimmed());
    // The first # line of a connection is taken as the greeting whatever it says, and the login is
    // sent once in reply.
    if (!greeted_) {
        greeted_ = true;
        emit status(QStringLiteral("APRS-IS: the server says: %1").arg(text));
        link_.socket().write(loginLine(login_, SKIMBREL_VERSION, filter_));
        return;
    }
    if (!loggedIn_ && text.startsWith(QLatin1String("logresp "))) {
        loggedIn_ = true;
        // Resetting here rather than at the connection keeps the delays growing for a server that
        // accepts and then closes without an answer.
        link_.resetBackoff();
        emit status(QStringLiteral("APRS-IS: %1").arg(text));
        // mid(8) cuts "logresp " with its space: "logresp N0CALL unverified" shows as "logged in
        // (N0CALL unverified)".
        setState(SourceState::Up, QStringLiteral("logged in (%1)").arg(text.mid(8)));
    }
}

} // namespace packethost::aprsis
