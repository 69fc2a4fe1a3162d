#include "platform/dde/updatebacklog.h"

namespace platform::dde {

void UpdateBacklog::setWake(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

bool UpdateBacklog::push(BacklogEntry&& entry) {
    std::lock_guard lock(mutex_);
    const std::size_t c = cost(entry);
    if (!entries_.empty() && bytes_ + c > kMaxBytes) {
        refused_ = true;
        return false;
    }
    entries_.push_back(std::move(entry));
    bytes_ += c;
    return true;
}

bool UpdateBacklog::untold() const {
    std::lock_guard lock(mutex_);
    return !entries_.empty() && !wakePending_;
}

bool UpdateBacklog::tell() {
    std::lock_guard lock(mutex_);
    if (entries_.empty() || wakePending_)
        return false;
    wakePending_ = true;
    if (wake_)
        wake_(); // under the lock: setWake({}) cannot race with it
    return true;
}

std::vector<BacklogEntry> UpdateBacklog::take(std::size_t maxCount, bool* refill) {
    std::lock_guard lock(mutex_);
    std::vector<BacklogEntry> out;
    out.reserve(std::min(maxCount, entries_.size()));
    while (!entries_.empty() && out.size() < maxCount) {
        bytes_ -= cost(entries_.front());
        out.push_back(std::move(entries_.front()));
        entries_.pop_front();
    }
    // The taker comes back by itself for what is left; for what comes into
    // an empty backlog it is told again.
    wakePending_ = !entries_.empty();
    const bool wantRefill = refused_ && bytes_ <= kMaxBytes / 2;
    if (wantRefill)
        refused_ = false;
    if (refill)
        *refill = wantRefill;
    return out;
}

std::size_t UpdateBacklog::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::size_t UpdateBacklog::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

} // namespace platform::dde
