#pragma once
// The built-in demo traffic as a source: at a human pace, or at a fixed rate.
#include "common/monitorsource.h"
#include "packethost/demotraffic.h"

namespace packethost {

class Pacer;

class DemoSource : public MonitorSource {
    Q_OBJECT
public:
    // rate: updates per second, 0 as fast as possible, below 0 a human pace.
    DemoSource(double rate, quint32 seed, QObject* parent = nullptr);
    void start() override;

private:
    DemoTraffic traffic_;
    double rate_;
    Pacer* pacer_;
};

} // namespace packethost
