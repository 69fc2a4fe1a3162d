#include "platform/dde/readpacer.h"

#include <algorithm>

namespace platform::dde {

qint64 ReadPacer::read(qint64 nowMs, int count, qint64 bytes) {
    count = std::max(count, 1);
    const double sample = lastReadMs_ ? double(nowMs - *lastReadMs_) / count : 2.0 * kQuietGapMs;
    lastReadMs_ = nowMs;
    // A quiet spell ends a busy one at once, and a busy one begins at once;
    // within one the gap is smoothed.
    const bool quiet = sample >= kQuietGapMs || gapMs_ >= kQuietGapMs;
    gapMs_ = quiet ? sample : 0.5 * gapMs_ + 0.5 * sample;
    if (gapMs_ >= kQuietGapMs || gapMs_ < kFastGapMs || bytes > kBusyBytes)
        return 0;
    return std::clamp<qint64>(qint64(kBatch * gapMs_), 0, kMaxRestMs);
}

} // namespace platform::dde
