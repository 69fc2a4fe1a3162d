#pragma once
// The running packet-host: its source, the monitor items on the bus, the
// recording, and what ends it (the source's end, --count, a stop signal,
// the bus going away).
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

    // Opens the recording, builds the source and serves the items. Returns
    // 0 when the host runs (in the event loop), otherwise the exit code,
    // the reason told. serviceDefault: --service chose Dire Wolf's port,
    // named in the file at configPath.
    int start(const QString& configPath, bool serviceDefault);

private:
    void publish(QByteArray text);
    void sourceEnded();
    void stopOn(int signal);
    // Everything published is handed to the bus before the program leaves it.
    void finish();

    HostOptions options_;
    Recorder recorder_;
    MonitorServer server_;
    MonitorSource* source_ = nullptr;
    std::unique_ptr<BusGone> busGone_;
    std::unique_ptr<StopSignals> stopSignals_;
    qint64 sent_ = 0;
    bool ending_ = false;  // the host is on its way out: no more updates
    bool stopped_ = false; // a stop signal has been taken
};

// packet-host's whole run, from its arguments to its exit code.
int runPacketHost(const QStringList& arguments);

} // namespace packethost
