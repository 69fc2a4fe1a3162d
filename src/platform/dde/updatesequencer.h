#pragma once
// Puts the numbered updates of one advise loop back in order. QtDBus can hand
// the first signals of a connection over late and out of order when only
// blocking calls have run on it, so the client never trusts arrival order:
// each update carries its loop's sequence number (1, 2, ...), and an update
// is released only when every earlier one has been.
//
// A missing number is not waited for without end: once the first update
// behind it has waited kGapWaitMs, or the held updates pass kMaxHeld or
// kMaxHeldBytes, the gap is given up and counted as missed, and the held
// updates go on in order.
#include <QByteArray>
#include <map>
#include <optional>

namespace platform::dde {

class UpdateSequencer {
public:
    static constexpr std::size_t kMaxHeld = 100000;
    // Bytes of held updates (each counted with kEntryCost more). One update
    // is always held, however large.
    static constexpr std::size_t kMaxHeldBytes = 16 * 1024 * 1024;
    static constexpr std::size_t kEntryCost = 64;
    static constexpr qint64 kGapWaitMs = 2000;

    // Takes one update that came at nowMs (any monotonic clock);
    // duplicates and updates already released are dropped. Returns how many
    // numbers were given up to keep within the bounds.
    quint64 accept(quint64 sequence, const QByteArray& data, qint64 nowMs = 0);
    // The next update in order, if it is here.
    std::optional<QByteArray> takeNext();

    // When updates wait behind a gap: the time at which it is given up.
    std::optional<qint64> gapDeadline() const;
    // Gives up the gap if its time has come; returns the numbers given up.
    quint64 giveUpExpiredGap(qint64 nowMs);

    std::size_t held() const { return held_.size(); }
    std::size_t heldBytes() const { return heldBytes_; }
    quint64 next() const { return next_; }

private:
    struct Held {
        QByteArray data;
        qint64 arrivedMs;
    };
    quint64 skipGap();

    quint64 next_ = 1;
    std::size_t heldBytes_ = 0;
    std::map<quint64, Held> held_;
};

} // namespace platform::dde
