/*
 * Emits generated frames as monitor updates, from a callback that returns the wait before its next
 * call.
 */
#include "packethost/demosource.h"

#include "packethost/pacer.h"

namespace packethost {

DemoSource::DemoSource(double rate, quint32 seed, QObject* parent)
    : MonitorSource(parent), traffic_(seed), rate_(rate) {
    setName(QStringLiteral("demo traffic"));
    pacer_ = new Pacer(
        [this]() -> std::optional<int> {
            const DemoTraffic::Frame frame = traffic_.next();
            emit update(frame.text);
            // Below 0 each frame brings its own pause; otherwise the rate sets the interval.
            return rate_ < 0 ? frame.pauseMs : Pacer::intervalFor(rate_);
        },
        this);
}

void DemoSource::start() {
    setState(SourceState::Up, QStringLiteral("sending"));
    pacer_->start();
}

} // namespace packethost
