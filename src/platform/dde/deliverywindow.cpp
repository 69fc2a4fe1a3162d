#include "platform/dde/deliverywindow.h"

#include <algorithm>

namespace platform::dde {

DeliveryWindow::Step DeliveryWindow::offer(quint64 bytes) {
    if (behind_) {
        ++missed_;
        return {false, false, false};
    }
    // Past the window, before this update: so one update of any size goes
    // to a client that is keeping up.
    if (inFlight() > kMaxInFlight) {
        behind_ = true;
        missed_ = 1;
        // It is back once a ping after the last update it got is answered.
        return {false, pingedAt_ != sent_ || pings_ == 0, true};
    }
    sent_ += bytes;
    ++updatesSent_;
    return {true, sent_ - pingedAt_ >= kPingEvery, false};
}

quint64 DeliveryWindow::pingSent() {
    pingedAt_ = sent_;
    ++pings_;
    marks_.emplace_back(sent_, updatesSent_);
    return sent_;
}

bool DeliveryWindow::answered(quint64 mark) {
    pings_ = std::max(0, pings_ - 1);
    taken_ = std::max(taken_, mark);
    // Those of lost pings go too: a later answer vouches for them.
    while (!marks_.empty() && marks_.front().first <= taken_) {
        updatesTaken_ = std::max(updatesTaken_, marks_.front().second);
        marks_.pop_front();
    }
    if (!behind_ || taken_ != sent_)
        return false;
    behind_ = false;
    return true;
}

bool DeliveryWindow::unanswered() {
    pings_ = std::max(0, pings_ - 1);
    // Pings time out in the order they went: none left means the last is lost too.
    return (behind_ || inFlight() > kMaxInFlight) && pings_ == 0;
}

} // namespace platform::dde
