#pragma once
// The updates that have come off the bus and wait for the window, in the
// order the bus delivered them: a bounded queue between the thread that
// receives them and the one that shows them. Each entry is the update's
// bytes and its loop's number, nothing of the message it came in.
//
// It holds at most kMaxBytes (each entry counted with kEntryCost more), or
// one entry when that alone is larger. A push past that is refused, the
// receiver keeps the rest back (and so, in the end, the bus), and asks to be
// told when the taker has brought the backlog down to half.
//
// A screen (setScreen) lets the taker sleep through updates it has no use
// for yet: those of the screen's item that it refuses are not told of at
// once, but only with the next update that is, once kLazyBytes of them
// wait, or once the first has waited kLazyMs. The taker still takes every
// update, in order; a screen that is wrong costs only time.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::dde {

struct BacklogEntry {
    enum Kind { Update, ServerLeft };
    Kind kind = Update;
    QString item;
    quint64 sequence = 0;
    QByteArray data;
};

struct UpdateScreen {
    QString item;
    // True for an update the taker wants at once; called on the pushing
    // thread, outside the backlog's lock.
    std::function<bool(QByteArrayView data)> wanted;
};

class UpdateBacklog {
public:
    static constexpr std::size_t kMaxBytes = 32 * 1024 * 1024;
    static constexpr std::size_t kEntryCost = 64;
    static constexpr std::size_t kLazyBytes = 1024 * 1024;
    static constexpr qint64 kLazyMs = 1000;

    // Called by tell(), from the pushing thread, so the taker knows to come.
    void setWake(std::function<void()> wake);
    // From now on (none: every update is wanted). Updates already waiting
    // are told of at once: they were screened for the watch before.
    void setScreen(std::shared_ptr<const UpdateScreen> screen);

    // False when the backlog is full; the entry is left as it was. nowMs:
    // any monotonic clock, the same for push, tell and tellDeadline.
    bool push(BacklogEntry&& entry, qint64 nowMs = 0);
    // Entries wait that the taker has not been told of, and should be now.
    bool untold(qint64 nowMs = 0) const;
    // Tells the taker (the wake function) if untold(); true if it did.
    bool tell(qint64 nowMs = 0);
    // When the entries that wait untold are to be told of at the latest.
    std::optional<qint64> tellDeadline() const;
    // Up to maxCount entries, oldest first. refill is set when a push was
    // refused and there is room again: the caller tells the receiver.
    std::vector<BacklogEntry> take(std::size_t maxCount, bool* refill);

    std::size_t bytes() const;
    std::size_t size() const;

private:
    static std::size_t cost(const BacklogEntry& e) {
        return std::size_t(e.data.size()) + std::size_t(e.item.size()) * 2 + kEntryCost;
    }

    bool dueLocked(qint64 nowMs) const;

    mutable std::mutex mutex_;
    std::deque<BacklogEntry> entries_;
    std::size_t bytes_ = 0;
    bool refused_ = false;
    bool wakePending_ = false;
    std::function<void()> wake_;
    std::shared_ptr<const UpdateScreen> screen_;
    quint64 screenChanges_ = 0;
    // Since the taker last took: an entry it wants waits, and what waits
    // that it does not want yet (its bytes, since when).
    bool wantedWaits_ = false;
    std::size_t lazyBytes_ = 0;
    std::optional<qint64> lazySinceMs_;
};

} // namespace platform::dde
