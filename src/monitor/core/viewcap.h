#pragma once
// The cap that bounds each monitor view.
#include "monitor/core/byterange.h"

#include <QByteArray>

namespace monitor {

constexpr int kViewCap = 15000; // a view longer than this is cut back
constexpr int kViewKeep = 8000; // to its last this many characters
// An output at least this long leaves any view holding its tail alone,
// whatever the view held before.
constexpr qsizetype kOutputReplacingView = kViewCap + 1;

// The view's text after appending out and applying the cap. A view of
// exactly kViewCap characters is kept whole.
QByteArray appendCapped(const QByteArray& view, const QByteArray& out);
// The places of runs in a view of viewLength bytes and in out (from out's
// start), once out is appended and the first dropped bytes cut away: a run
// the cut reaches keeps the part that is left.
QList<ByteRange> appendCappedRanges(const QList<ByteRange>& view, qsizetype viewLength,
                                    const QList<ByteRange>& out, qsizetype dropped);
inline bool exceedsCap(qsizetype length) {
    return length > kViewCap;
}

} // namespace monitor
