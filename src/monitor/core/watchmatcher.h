#pragma once
// The watched text made ready for its mode once, when the watch is set: a
// callsign list parsed, a pattern compiled. Every arrival is then searched
// with what was made ready.
#include "monitor/core/byterange.h"
#include "monitor/core/watchcallsigns.h"
#include "monitor/core/watchpattern.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace monitor {

// How the watched text is looked for in an arrival.
enum class WatchMatch {
    Exact,    // anywhere, byte for byte
    Callsign, // as whole callsigns, see containsCallsign and ParseCallsignList
    Pattern,  // a regular expression, see WatchPattern
};

class WatchMatcher {
public:
    // Empty when text can be watched in mode; otherwise why not, one line.
    QString prepare(WatchMatch mode, const QByteArray& text);
    bool isReady() const { return ready_; }
    // Asked for every arrival, with the caller's text mostly the very one
    // prepared (shared data): that answers without a compare.
    bool isFor(WatchMatch mode, const QByteArray& text) const {
        return prepared_ && mode == mode_ && text.size() == text_.size() &&
               (text.constData() == text_.constData() || text == text_);
    }

    // Pattern mode, the costliest per arrival, goes straight to the pattern.
    MatchResult find(QByteArrayView arrival) const {
        if (ready_ && mode_ == WatchMatch::Pattern)
            return pattern_.find(arrival);
        return findPlain(arrival);
    }
    // Every match that starts at or after from, sorted and joined where they
    // overlap (mergedRanges). The bytes before from still count as context
    // (a callsign's boundary, a lookbehind).
    MatchResult findAll(QByteArrayView arrival, QList<ByteRange>& found, qsizetype from = 0) const;

private:
    MatchResult findPlain(QByteArrayView arrival) const; // exact and callsign mode
    WatchMatch mode_ = WatchMatch::Exact;
    QByteArray text_;
    bool prepared_ = false;
    bool ready_ = false;
    CallsignSet calls_;
    WatchPattern pattern_;
};

} // namespace monitor
