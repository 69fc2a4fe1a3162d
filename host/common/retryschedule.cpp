/*
 * Works out each wait and whether it is told; lost() and failed() both go through advance().
 */
#include "common/retryschedule.h"

#include <algorithm>

namespace packethost {

void RetrySchedule::setWaits(qint64 firstMs, qint64 maxMs) {
    firstMs_ = waitMs_ = std::max<qint64>(1, firstMs);
    maxMs_ = std::max(firstMs_, maxMs);
}

void RetrySchedule::connected(qint64 nowMs) {
    connectedAtMs_ = nowMs;
    toldSinceConnected_ = false;
}

RetrySchedule::Next RetrySchedule::advance(bool told) {
    // The present wait is returned and the doubled one kept: by default 2, 4, 8, 16, 32, then 60
    // s. Of these failures the first and sixth are told.
    const Next next{waitMs_, told};
    waitMs_ = std::min(maxMs_, waitMs_ * 2);
    toldSinceConnected_ = toldSinceConnected_ || told;
    return next;
}

RetrySchedule::Next RetrySchedule::lost(qint64 nowMs) {
    if (nowMs - connectedAtMs_ >= soundMs_)
        waitMs_ = firstMs_;
    return advance(true);
}

RetrySchedule::Next RetrySchedule::failed() {
    return advance(!toldSinceConnected_ || waitMs_ >= maxMs_);
}

} // namespace packethost
