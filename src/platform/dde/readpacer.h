#pragma once
// When the thread that reads a conversation's socket next reads it. Waking
// up is what an update costs at a channel's rate, not its bytes, so in a
// busy spell the socket is left unread for a while after each read and
// what came meanwhile is read, and handed on, in one go: about kBatch
// updates per wake. Updates slower than one per kQuietGapMs are each read
// at once, as is the first one after a quiet spell (a gap of half as much
// again); no update waits more
// than kMaxRestMs. Updates faster than one per kFastGapMs are read at once
// too: a wake is then shared by many anyway, and the views' frame is the
// only wait they see. Bytes that come faster than a wake costs (more than
// kBusyBytes at a read) are read on at once.
#include <QtGlobal>
#include <optional>

namespace platform::dde {

class ReadPacer {
public:
    static constexpr qint64 kQuietGapMs = 10;
    static constexpr double kFastGapMs = 2.5;
    static constexpr int kBatch = 8;
    static constexpr qint64 kMaxRestMs = 40;
    static constexpr qint64 kBusyBytes = 64 * 1024;

    // count updates (at least one) of so many bytes were read at nowMs (any
    // monotonic clock). Returns how long to leave the socket unread from now.
    qint64 read(qint64 nowMs, int count, qint64 bytes = 0);
    // The time between updates, as seen lately.
    double gapMs() const { return gapMs_; }

private:
    std::optional<qint64> lastReadMs_;
    double gapMs_ = 2.0 * kQuietGapMs;
    bool busy_ = false;
};

} // namespace platform::dde
