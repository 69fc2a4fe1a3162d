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
#include <QByteArray>
#include <QString>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace platform::dde {

struct BacklogEntry {
    enum Kind { Update, ServerLeft };
    Kind kind = Update;
    QString item;
    quint64 sequence = 0;
    QByteArray data;
};

class UpdateBacklog {
public:
    static constexpr std::size_t kMaxBytes = 32 * 1024 * 1024;
    static constexpr std::size_t kEntryCost = 64;

    // Called by tell(), from the pushing thread, so the taker knows to come.
    void setWake(std::function<void()> wake);

    // False when the backlog is full; the entry is left as it was.
    bool push(BacklogEntry&& entry);
    // Entries wait that the taker has not been told of.
    bool untold() const;
    // Tells the taker (the wake function) if untold(); true if it did.
    bool tell();
    // Up to maxCount entries, oldest first. refill is set when a push was
    // refused and there is room again: the caller tells the receiver.
    std::vector<BacklogEntry> take(std::size_t maxCount, bool* refill);

    std::size_t bytes() const;
    std::size_t size() const;

private:
    static std::size_t cost(const BacklogEntry& e) {
        return std::size_t(e.data.size()) + std::size_t(e.item.size()) * 2 + kEntryCost;
    }

    mutable std::mutex mutex_;
    std::deque<BacklogEntry> entries_;
    std::size_t bytes_ = 0;
    bool refused_ = false;
    bool wakePending_ = false;
    std::function<void()> wake_;
};

} // namespace platform::dde
