#include "platform/dde/readpacer.h"

#include <algorithm>

namespace platform::dde {

qint64 ReadPacer::read(qint64 nowMs, int count, qint64 bytes) {
    count = std::max(count, 1);
    const double sample = lastReadMs_ ? double(nowMs - *lastReadMs_) / count : 2.0 * kQuietGapMs;
    lastReadMs_ = nowMs;
    // A busy spell begins with updates closer than kQuietGapMs and ends
    // with a clearly longer gap: updates that come near the edge, of which
    // a rest gathers a few, keep it going.
    if (!busy_) {
        if (sample >= kQuietGapMs) {
            gapMs_ = sample;
            return 0;
        }
        busy_ = true;
        gapMs_ = sample;
    } else if (sample >= 1.5 * kQuietGapMs) {
        busy_ = false;
        gapMs_ = sample;
        return 0;
    } else {
        // Slowly: one late update in a fast stream (its writer was held up)
        // must not make the stream wait.
        gapMs_ += (sample - gapMs_) / 8;
    }
    if (gapMs_ < kFastGapMs || bytes > kBusyBytes)
        return 0;
    return std::clamp<qint64>(qint64(kBatch * gapMs_), 0, kMaxRestMs);
}

} // namespace platform::dde
