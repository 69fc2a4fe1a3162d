/*
 * Holds updates in a map sorted by sequence number and releases them while the lowest one equals
 * next_. After each accept() or giveUpExpiredGap() the caller runs takeNext() until it returns
 * nothing.
 */
#include "platform/dde/updatesequencer.h"

namespace platform::dde {

quint64 UpdateSequencer::accept(quint64 sequence, const QByteArray& data, qint64 nowMs) {
    if (sequence < next_)
        return 0;
    if (!held_.emplace(sequence, Held{data, nowMs}).second)
        return 0;
    heldBytes_ += std::size_t(data.size()) + kEntryCost;
    quint64 missed = 0;
    // Skipping frees no memory; it only makes the lowest update releasable, which ends the loop.
    // With next_ at 3 and 7 the lowest held, four numbers are missed.
    while (held_.size() > 1 && (held_.size() > kMaxHeld || heldBytes_ > kMaxHeldBytes) &&
           held_.begin()->first != next_)
        missed += skipGap();
    return missed;
}

std::optional<QByteArray> UpdateSequencer::takeNext() {
    auto first = held_.begin();
    if (first == held_.end() || first->first != next_)
        return std::nullopt;
    QByteArray data = std::move(first->second.data);
    heldBytes_ -= std::size_t(data.size()) + kEntryCost;
    held_.erase(first);
    ++next_;
    return data;
}

std::optional<qint64> UpdateSequencer::gapDeadline() const {
    if (held_.empty() || held_.begin()->first == next_)
        return std::nullopt;
    // Timed from the lowest number held, not the earliest arrival, so a lower one that comes later
    // moves the deadline back.
    return held_.begin()->second.arrivedMs + kGapWaitMs;
}

quint64 UpdateSequencer::giveUpExpiredGap(qint64 nowMs) {
    const auto deadline = gapDeadline();
    return deadline && nowMs >= *deadline ? skipGap() : 0;
}

quint64 UpdateSequencer::skipGap() {
    const quint64 first = held_.begin()->first;
    const quint64 missed = first - next_;
    next_ = first;
    return missed;
}

} // namespace platform::dde
