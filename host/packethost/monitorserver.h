#pragma once
// packet-host's DDE face: the host link's application, topic, two monitor
// items and status item (platform/dde/ddewire.h). The port item's text, the
// update with the port character in front, is made only when a client is
// advised on it (or asks for it). The status item carries the source's
// state, one line, on each change of it; a client advised on it gets the
// current line at once.
//
// The host also answers Status on its own interface at kHostPath: what
// `packet-host --status` prints.
#include "platform/dde/ddeserver.h"

#include <QObject>
#include <QSet>
#include <functional>

namespace packethost {

inline constexpr char kPortChar = '1';

inline constexpr char kHostPath[] = "/org/skimbrel/PacketHost";
inline constexpr char kHostInterface[] = "org.skimbrel.PacketHost";

class MonitorServer : public QObject {
    Q_OBJECT
public:
    // What Status answers first, made when asked: the lines that describe
    // the source(s).
    using SourceReport = std::function<QStringList()>;

    explicit MonitorServer(QObject* parent = nullptr);

    // Fails when there is no session bus or another host owns the name (and
    // may not be replaced, or replace is false). A host always lets a later
    // one with --replace take its place.
    bool start(bool replace, QString* error);
    // portChar goes in front of the update on labMonDDE.
    void publish(const QByteArray& monitorText, char portChar = kPortChar);
    // The status item's new line ("up KISS localhost:8001: connected").
    void setStatus(const QString& line);
    void setSourceReport(SourceReport report) { report_ = std::move(report); }
    void flush(int timeoutMs = -1) { server_.flush(timeoutMs); }
    // The end of serving: tells what each client that is cut off has
    // missed, waits up to waitMs for the others to take what is on its way
    // to them, tells what some have not, and then calls done.
    void finish(int waitMs, const std::function<void()>& done);
    // Tells what each client that is cut off has missed, at once.
    void tellLosses() { server_.tellLosses(); }
    QString busName() const { return server_.busName(); }

    // Status's answer: the report for a person, and the state word.
    QString statusReport() const;
    QString stateWord() const;

signals:
    // A client began a hot loop on one of the items.
    void clientAdvised();
    // No client has room for more: a source that can wait should (true),
    // until one has again (false).
    void holdChanged(bool hold);
    // A line for the operator's terminal.
    void status(const QString& line);
    // A host started with --replace has taken the name.
    void replaced();

private:
    platform::dde::DdeServer server_;
    QString statusLine_;
    SourceReport report_;
    QSet<QString> behind_; // clients that miss updates at the moment
    QObject* hostObject_ = nullptr;
};

} // namespace packethost
