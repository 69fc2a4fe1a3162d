/*
 * Joins new output onto a view's text, dropping the oldest bytes once the cap is passed.
 */
#include "monitor/core/viewcap.h"

namespace monitor {

QByteArray AppendCapped(const QByteArray& view, const QByteArray& out) {
    const qsizetype total = view.size() + out.size();
    if (!ExceedsCap(total))
        return view + out;
    if (out.size() >= kViewKeep)
        return out.right(kViewKeep);
    // A view of 14000 bytes plus 2000 new ones exceeds 15000, so the view's last 6000 are kept
    // before the output.
    return view.right(kViewKeep - out.size()) + out;
}

} // namespace monitor
