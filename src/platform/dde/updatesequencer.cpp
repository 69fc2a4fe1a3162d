#include "platform/dde/updatesequencer.h"

namespace platform::dde {

void UpdateSequencer::accept(quint64 sequence, const QByteArray& data) {
    if (sequence < next_)
        return;
    held_.emplace(sequence, data);
    if (held_.size() > kMaxHeld)
        next_ = held_.begin()->first;
}

std::optional<QByteArray> UpdateSequencer::takeNext() {
    auto first = held_.begin();
    if (first == held_.end() || first->first != next_)
        return std::nullopt;
    QByteArray data = std::move(first->second);
    held_.erase(first);
    ++next_;
    return data;
}

} // namespace platform::dde
