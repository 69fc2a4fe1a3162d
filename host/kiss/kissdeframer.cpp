/*
 * Cuts a KISS byte stream into items with a state machine that takes one byte at a time. The state
 * and the partial frame are kept between calls to feed, so a frame, or even an escape pair, may be
 * split over several reads. A FEND goes to endFrame, which reports the frame or the reason it was
 * dropped and opens the next one.
 */
#include "kiss/kissdeframer.h"

namespace packethost::kiss {

namespace {
constexpr char kFend = '\xc0';
constexpr char kFesc = '\xdb';
constexpr char kTfend = '\xdc';
constexpr char kTfesc = '\xdd';
KissDeframer::Item problem(KissDeframer::Problem p) {
    return {p, 0, 0, {}};
}
} // namespace

KissDeframer::KissDeframer(qsizetype maxLength) : maxLength_(maxLength) {}

QList<KissDeframer::Item> KissDeframer::feed(QByteArrayView bytes) {
    QList<Item> items;
    for (const char c : bytes) {
        // A FEND ends the frame in whatever state it arrives, so one damaged frame cannot swallow
        // the next.
        if (c == kFend) {
            endFrame(items);
            continue;
        }
        switch (state_) {
        case State::BeforeFirstFend:
            beforeFirst_ = true;
            break;
        case State::Discarding:
            break;
        case State::Escaped:
            if (c != kTfend && c != kTfesc) {
                state_ = State::Discarding;
                discardReason_ = Problem::BadEscape;
                break;
            }
            state_ = State::InFrame;
            frame_ += c == kTfend ? kFend : kFesc;
            break;
        case State::InFrame:
            if (c == kFesc)
                state_ = State::Escaped;
            else
                frame_ += c;
            break;
        }
        // The port/command byte is not counted against maxLength.
        if (state_ != State::Discarding && frame_.size() > maxLength_ + 1) {
            state_ = State::Discarding;
            discardReason_ = Problem::Oversize;
        }
        // Dropping the bytes at once keeps a frame that never ends from using memory; its one item
        // follows at the next FEND.
        if (state_ == State::Discarding)
            frame_.clear();
    }
    return items;
}

void KissDeframer::endFrame(QList<Item>& items) {
    switch (state_) {
    case State::BeforeFirstFend:
        if (beforeFirst_)
            items.append(problem(Problem::Truncated));
        beforeFirst_ = false;
        break;
    case State::Discarding:
        items.append(problem(discardReason_));
        break;
    case State::Escaped: // FESC FEND: the TNC abandoned the frame
        items.append(problem(Problem::BadEscape));
        break;
    case State::InFrame:
        if (!frame_.isEmpty()) {
            const auto type = static_cast<quint8>(frame_[0]);
            // A first byte of 0x10 gives port 1 and command 0, a data frame.
            items.append({Problem::None, type >> 4, type & 0x0f, frame_.mid(1)});
        }
        break;
    }
    frame_.clear();
    state_ = State::InFrame;
}

KissDeframer::Problem KissDeframer::reset() {
    // InFrame with nothing collected is the idle state between frames and not a loss. Escaped and
    // Discarding count even with an empty frame_, as a frame had begun.
    const bool cutOff = beforeFirst_ ||
                        (state_ != State::BeforeFirstFend && state_ != State::InFrame) ||
                        !frame_.isEmpty();
    frame_.clear();
    beforeFirst_ = false;
    state_ = State::BeforeFirstFend;
    return cutOff ? Problem::Truncated : Problem::None;
}

const char* describe(KissDeframer::Problem problem) {
    switch (problem) {
    case KissDeframer::Problem::None:
        return "no problem";
    case KissDeframer::Problem::BadEscape:
        return "bad KISS escape";
    case KissDeframer::Problem::Oversize:
        return "oversize";
    case KissDeframer::Problem::Truncated:
        return "truncated";
    }
    return "unknown problem";
}

} // namespace packethost::kiss
