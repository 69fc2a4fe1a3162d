#pragma once
// Puts the numbered updates of one advise loop back in order. QtDBus can hand
// the first signals of a connection over late and out of order when only
// blocking calls have run on it, so the client never trusts arrival order:
// each update carries its loop's sequence number (1, 2, ...), and an update
// is released only when every earlier one has been.
#include <QByteArray>
#include <map>
#include <optional>

namespace platform::dde {

class UpdateSequencer {
public:
    // Updates held while an earlier one is missing. Past this the sender is
    // taken to have skipped the gap, and the oldest held update goes next.
    static constexpr std::size_t kMaxHeld = 100000;

    // Takes one update; duplicates and updates already released are dropped.
    void accept(quint64 sequence, const QByteArray& data);
    // The next update in order, if it is here.
    std::optional<QByteArray> takeNext();

    std::size_t held() const { return held_.size(); }
    quint64 next() const { return next_; }

private:
    quint64 next_ = 1;
    std::map<quint64, QByteArray> held_;
};

} // namespace platform::dde
