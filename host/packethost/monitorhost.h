#pragma once
// The running packet-host: its sources, the monitor items on the bus, the
// recording, and what ends it (the last source's end, --count, a stop
// signal, the bus going away). Updates are published as they arrive, from
// whichever source. The port character on labMonDDE: with one source the
// TNC's port (port 0 is 1), 1 for a source without ports; with several,
// the source's place in the order given.
#include "packethost/hostoptions.h"
#include "packethost/monitorserver.h"
#include "packethost/recorder.h"

#include <QObject>
#include <memory>

namespace packethost {

class BusGone;
class MonitorSource;
class StopSignals;

class MonitorHost : public QObject {
    Q_OBJECT
public:
    explicit MonitorHost(HostOptions options, QObject* parent = nullptr);
    ~MonitorHost() override;

    // Opens the recording, builds the sources and serves the items. Returns
    // 0 when the host runs (in the event loop), otherwise the exit code,
    // the reason told. serviceDefault: --service chose Dire Wolf's port,
    // named in the file at configPath.
    int start(const QString& configPath, bool serviceDefault);

    // The port character for the radio port (from 0) of an update.
    static char portCharacter(int port);

private:
    struct Running {
        MonitorSource* source = nullptr;
        QString label;     // starts its status lines when there are several
        char portChar = 0; // 0: from the update's port
        bool ended = false;
    };
    bool buildSources(QString* error);
    // The status item's line and --status's report, of every source.
    QString statusLine() const;
    QStringList report() const;
    void connectSource(Running& running);
    void publish(const Running& from, QByteArray text);
    void sourceEnded(Running& running);
    void stopOn(int signal);
    void replaced();
    // Everything published is handed to the bus before the program leaves it.
    void finish();

    HostOptions options_;
    Recorder recorder_;
    MonitorServer server_;
    QList<Running> sources_;
    std::unique_ptr<BusGone> busGone_;
    std::unique_ptr<StopSignals> stopSignals_;
    qint64 sent_ = 0;
    bool ending_ = false;  // the host is on its way out: no more updates
    bool stopped_ = false; // a stop signal has been taken
};

// packet-host's whole run, from its arguments to its exit code.
int runPacketHost(const QStringList& arguments);

} // namespace packethost
