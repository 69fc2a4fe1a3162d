/*
 * Passes updates between two threads under one mutex, with at most one wake outstanding. push()
 * queues an entry and notes whether it is wanted or can wait, but wakes nobody: the pushing thread
 * must follow it with tell(), and use tellDeadline() to time a later tell() for entries that can
 * wait. take() drains the queue and re-arms the wake once it is empty.
 */
#include "platform/dde/updatebacklog.h"

namespace platform::dde {

// The function runs with the mutex held, so it must not call back into the backlog: that would
// deadlock.
void UpdateBacklog::setWake(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

void UpdateBacklog::setScreen(std::shared_ptr<const UpdateScreen> screen) {
    std::lock_guard lock(mutex_);
    screen_ = std::move(screen);
    ++screenChanges_;
    if (!entries_.empty())
        wantedWaits_ = true;
    if (!entries_.empty() && !wakePending_) {
        wakePending_ = true;
        if (wake_)
            wake_();
    }
}

bool UpdateBacklog::push(BacklogEntry&& entry, qint64 nowMs) {
    std::shared_ptr<const UpdateScreen> screen;
    quint64 changes = 0;
    {
        std::lock_guard lock(mutex_);
        // Checked before the screen runs, to spare a search for an entry that would be refused
        // anyway.
        if (!entries_.empty() && bytes_ + cost(entry) > kMaxBytes) {
            refused_ = true;
            return false;
        }
        screen = screen_;
        changes = screenChanges_;
    }
    // Outside the lock: the taker is not held up by a long search.
    const bool wanted = !screen || entry.kind != BacklogEntry::Update ||
                        entry.item != screen->item || screen->wanted(entry.data);
    std::lock_guard lock(mutex_);
    const std::size_t c = cost(entry);
    // Checked again because another push may have filled the backlog while the lock was released.
    // The entry is moved only after this, which keeps a refused one intact for a retry.
    if (!entries_.empty() && bytes_ + c > kMaxBytes) {
        refused_ = true;
        return false;
    }
    entries_.push_back(std::move(entry));
    bytes_ += c;
    // Screened by a screen replaced meanwhile: as if wanted.
    if (wanted || changes != screenChanges_) {
        wantedWaits_ = true;
    } else {
        lazyBytes_ += c;
        // Set by the first such entry only, so later ones can't put the deadline off: one queued
        // at 5000 is due at 6000 whatever follows.
        if (!lazySinceMs_)
            lazySinceMs_ = nowMs;
    }
    return true;
}

bool UpdateBacklog::dueLocked(qint64 nowMs) const {
    if (entries_.empty() || wakePending_)
        return false;
    return wantedWaits_ || lazyBytes_ >= kLazyBytes ||
           (lazySinceMs_ && nowMs - *lazySinceMs_ >= kLazyMs);
}

bool UpdateBacklog::untold(qint64 nowMs) const {
    std::lock_guard lock(mutex_);
    return dueLocked(nowMs);
}

bool UpdateBacklog::tell(qint64 nowMs) {
    std::lock_guard lock(mutex_);
    if (!dueLocked(nowMs))
        return false;
    wakePending_ = true;
    if (wake_)
        wake_(); // under the lock: setWake({}) cannot race with it
    return true;
}

std::optional<qint64> UpdateBacklog::tellDeadline() const {
    std::lock_guard lock(mutex_);
    // With a wanted entry waiting there is no deadline to sleep until, because tell() is due at
    // once.
    if (entries_.empty() || wakePending_ || wantedWaits_ || !lazySinceMs_)
        return std::nullopt;
    return *lazySinceMs_ + kLazyMs;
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
    // After a partial take these stay as they are; wakePending_ is still set then, so nothing
    // reads them for a wake.
    if (entries_.empty()) {
        wantedWaits_ = false;
        lazyBytes_ = 0;
        lazySinceMs_.reset();
    }
    // Waiting for half avoids a refusal and a refill on every entry: with 20 MiB left nothing is
    // reported, with 16 MiB it is, once per spell of refusals.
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
