#pragma once
// The watch filter: decides whether one arrival of host text is shown, and
// cleans it into CR LF text for the views.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace monitor {

// How the watched text is looked for in an arrival.
enum class WatchMatch {
    Exact,    // anywhere, byte for byte
    Callsign, // as a whole amateur callsign, see ContainsCallsign
};

// True when text has the form of a callsign or node alias: 1 to 9 ASCII
// letters and digits, then an optional -N with N from 0 to 15 (no leading
// zero).
bool IsCallsignForm(QByteArrayView text);

// Whether text holds callsign (which must have that form) as a whole
// callsign: not preceded by a letter or digit, and not followed by one.
// Letters compare without regard to case. A callsign without an SSID also
// stands with any SSID -0 to -15 after it; one with an SSID only with that
// one. Either may carry a digipeater's '*' at its end.
bool ContainsCallsign(QByteArrayView text, QByteArrayView callsign);

// Line-end normaliser state; it lives as long as the process and survives
// Set, Clear and arrivals that are not shown.
struct LineEndState {
    QByteArray LastChar; // 0 or 1 characters
    bool SkipNextLf = false;
};

// One pass over text: NULs removed, every line end made CR LF, a CR at the
// end completed at once (and the LF that may follow it dropped later).
QByteArray NormaliseLineEnds(QByteArrayView text, LineEndState& state);
// The same pass when only the last tailNeeded bytes of its result matter: a
// longer result may come back as a tail of at least tailNeeded bytes, for
// which only about that much of the end of text is read. The state is left
// exactly as the whole pass leaves it. tailNeeded 0: the whole result.
QByteArray NormaliseLineEndsTail(QByteArrayView text, LineEndState& state, qsizetype tailNeeded);

class WatchFilter {
public:
    // Returns the text to append to both views, or nothing when the arrival
    // is not shown (no watch, no match, or nothing left after the mode drop).
    // With tailNeeded > 0 only the last tailNeeded bytes of the text matter
    // to the caller: a longer text may be returned as a tail of at least
    // that many bytes. The state is left as the whole text leaves it.
    std::optional<QByteArray> FilterArrival(const QByteArray& arrival, const QByteArray& watchText,
                                            const QString& monitorDdeMode,
                                            qsizetype tailNeeded = 0);

    // Exact unless set otherwise; the watched text must then have the form
    // the mode asks for (IsCallsignForm).
    void setMatch(WatchMatch match) { match_ = match; }
    WatchMatch match() const { return match_; }

    const LineEndState& state() const { return state_; }
    LineEndState& state() { return state_; }

private:
    LineEndState state_;
    WatchMatch match_ = WatchMatch::Exact;
    QByteArray buffer_; // for the next output, once the caller has let go of the last
};

} // namespace monitor
