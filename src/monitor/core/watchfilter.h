#pragma once
// The watch filter: decides whether one arrival of host text is shown, and
// cleans it into CR LF text for the views.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace monitor {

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

    const LineEndState& state() const { return state_; }
    LineEndState& state() { return state_; }

private:
    LineEndState state_;
    QByteArray buffer_; // for the next output, once the caller has let go of the last
};

} // namespace monitor
