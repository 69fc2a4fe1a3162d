#include "packethost/pacer.h"

#include <QElapsedTimer>
#include <cmath>

namespace packethost {
namespace {
constexpr int kBatch = 256;
// A batch of large updates ends early, so the bus is answered in time.
constexpr qint64 kBatchMs = 20;
} // namespace

Pacer::Pacer(Step step, QObject* parent) : QObject(parent), step_(std::move(step)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Pacer::run);
}

void Pacer::start() {
    paused_ = false;
    timer_.start(0);
}

// A wake-up that comes when no step has paused is ignored, so it cannot cut a timed wait short.
void Pacer::resume() {
    if (paused_)
        start();
}

void Pacer::setHeld(bool held) {
    held_ = held;
    if (!held_ && due_) {
        due_ = false;
        timer_.start(0);
    }
}

int Pacer::intervalFor(double rate) {
    if (rate <= 0)
        return 0;
    // A rate of 5000 gives 0.2 ms, which rounds to 0 and would mean no wait at all, hence the
    // minimum of 1.
    return std::max(1, int(std::lround(1000.0 / rate)));
}

void Pacer::run() {
    QElapsedTimer batch;
    batch.start();
    for (int i = 0; i < kBatch && !batch.hasExpired(kBatchMs); ++i) {
        // A step's update can fill the clients up, and so hold the next one.
        if (held_) {
            due_ = true;
            return;
        }
        const std::optional<int> wait = step_();
        if (!wait) {
            emit done();
            return;
        }
        if (*wait == kPaused) {
            paused_ = true;
            return;
        }
        if (*wait > 0) {
            timer_.start(*wait);
            return;
        }
    }
    timer_.start(0);
}

} // namespace packethost
