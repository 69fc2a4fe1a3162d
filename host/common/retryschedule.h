#pragma once
// When a source that is away is tried again, and which tries say so. The
// wait starts at its first value, doubles after each try up to its ceiling,
// and starts again at the first once a connection has lived `soundMs`. A
// loss always has its status line; a failed try has one when it is the
// first since the source started or connected, or when the wait has reached
// its ceiling: below that the tries are silent. Times come from the caller,
// so a test gives its own clock.
#include <QtGlobal>

namespace packethost {

class RetrySchedule {
public:
    static constexpr qint64 kFirstMs = 2000;
    static constexpr qint64 kMaxMs = 60000;
    static constexpr qint64 kSoundMs = 60000;

    struct Next {
        qint64 waitMs; // before the next try
        bool told;     // this event has its status line
        bool operator==(const Next&) const = default;
    };

    void setWaits(qint64 firstMs, qint64 maxMs);
    void setSoundAfter(qint64 ms) { soundMs_ = ms; }
    // The wait goes back to its first value (the peer has proved sound).
    void reset() { waitMs_ = firstMs_; }

    void connected(qint64 nowMs);
    Next lost(qint64 nowMs);
    Next failed();

    qint64 firstMs() const { return firstMs_; }
    qint64 maxMs() const { return maxMs_; }

private:
    Next advance(bool told);

    qint64 firstMs_ = kFirstMs;
    qint64 maxMs_ = kMaxMs;
    qint64 soundMs_ = kSoundMs;
    qint64 waitMs_ = kFirstMs;
    qint64 connectedAtMs_ = 0;
    bool toldSinceConnected_ = false;
};

} // namespace packethost
