/*
 * Joins new output to a view's text, cutting the front once the cap is passed, and shifts marked
 * ranges to match; they stay aligned only if dropped equals the bytes that cut removed.
 */
#include "monitor/core/viewcap.h"

namespace monitor {

QByteArray appendCapped(const QByteArray& view, const QByteArray& out) {
    const qsizetype total = view.size() + out.size();
    if (!exceedsCap(total))
        return view + out;
    if (out.size() >= kViewKeep)
        return out.right(kViewKeep);
    // One copy of each part, into room for the appends that follow until the
    // cap is met again.
    const qsizetype fromView = kViewKeep - out.size();
    QByteArray kept;
    kept.reserve(kViewCap);
    // Never starts before the view: the total exceeds kViewCap, so the view holds more than
    // fromView bytes. With 14000 + 2000, its last 6000 stay.
    kept.append(view.constData() + view.size() - fromView, fromView);
    kept.append(out);
    return kept;
}

QList<ByteRange> appendCappedRanges(const QList<ByteRange>& view, qsizetype viewLength,
                                    const QList<ByteRange>& out, qsizetype dropped) {
    QList<ByteRange> kept;
    auto keep = [&](ByteRange r, qsizetype shift) {
        r.start += shift - dropped;
        // With 8000 dropped, a run at 7995 of length 10 becomes 0, length 5; one wholly cut ends
        // with length 0 or less.
        if (r.start < 0) {
            r.length += r.start;
            r.start = 0;
        }
        if (r.length > 0)
            kept.append(r);
    };
    for (const ByteRange& r : view)
        keep(r, 0);
    for (const ByteRange& r : out)
        keep(r, viewLength);
    return kept;
}

} // namespace monitor
