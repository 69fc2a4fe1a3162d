#pragma once
// The watch filter: decides whether one arrival of host text is shown, and
// cleans it into CR LF text for the views.
#include "monitor/core/byterange.h"
#include "monitor/core/watchcallsigns.h"
#include "monitor/core/watchmatcher.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace monitor {

// Line-end normaliser state; it lives as long as the process and survives
// Set, Clear and arrivals that are not shown.
struct LineEndState {
    QByteArray LastChar; // 0 or 1 characters
    bool SkipNextLf = false;
};

// One pass over text: NULs removed, every line end made CR LF, a CR at the
// end completed at once (and the LF that may follow it dropped later).
QByteArray normaliseLineEnds(QByteArrayView text, LineEndState& state);
// The same pass when only the last tailNeeded bytes of its result matter: a
// longer result may come back as a tail of at least tailNeeded bytes, for
// which only about that much of the end of text is read. The state is left
// exactly as the whole pass leaves it. tailNeeded 0: the whole result.
QByteArray normaliseLineEndsTail(QByteArrayView text, LineEndState& state, qsizetype tailNeeded);

// The block code the line-end pass runs: the fastest the CPU has, chosen at
// start. A test sets a slower one to run its cases through that as well; one
// the CPU lacks is refused (false).
enum class LineEndCode { Bytes, Ssse3, Avx512 };
LineEndCode lineEndCode();
bool setLineEndCode(LineEndCode code);

class WatchFilter {
public:
    // The text to append to both views, or nullptr when the arrival is not
    // shown (no watch, no match, or nothing left after the mode drop). It is
    // the filter's own and stands until the next call; a copy the caller
    // keeps stays as it is (the next output then goes elsewhere).
    // With tailNeeded > 0 only the last tailNeeded bytes of the text matter
    // to the caller: a longer text may be returned as a tail of at least
    // that many bytes. The state is left as the whole text leaves it.
    const QByteArray* FilterArrival(const QByteArray& arrival, const QByteArray& watchText,
                                    const QString& monitorDdeMode, qsizetype tailNeeded = 0);

    // Exact unless set otherwise; the watched text must then have the form
    // the mode asks for (ParseCallsignList, a pattern that compiles).
    void setMatch(WatchMatch match) { match_ = match; }
    WatchMatch match() const { return match_; }

    // Makes the watched text ready for the mode (a new watch): empty when it
    // can be watched, otherwise why not, in one line. FilterArrival makes a
    // text ready itself when it meets one it has not seen.
    QString prepareWatch(const QByteArray& watchText);
    // True once per watch, the first time a pattern's limits ended a search
    // that had found nothing (that arrival counted as no match).
    bool takeLimitNotice();

    // With highlight on, each shown output comes with the places of the
    // matches inside it (highlights()), in the bytes returned.
    void setHighlight(bool on) { highlight_ = on; }
    bool highlight() const { return highlight_; }
    const QList<ByteRange>& highlights() const { return highlights_; }

    const LineEndState& state() const { return state_; }
    LineEndState& state() { return state_; }

private:
    // The places of the matches in the output just written (highlights()).
    void markMatches(QByteArrayView a, QByteArrayView searched, qsizetype shift,
                     const LineEndState& before);

    LineEndState state_;
    WatchMatch match_ = WatchMatch::Exact;
    WatchMatcher matcher_;
    bool highlight_ = false;
    bool limitMet_ = false;
    bool limitTold_ = false;
    QList<ByteRange> highlights_;
    QByteArray buffer_; // the last output
};

} // namespace monitor
