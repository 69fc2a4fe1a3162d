#pragma once
// The cap that bounds each monitor view.
#include <QByteArray>

namespace monitor {

constexpr int kViewCap = 15000; // a view longer than this is cut back
constexpr int kViewKeep = 8000; // to its last this many characters
// An output at least this long leaves any view holding its tail alone,
// whatever the view held before.
constexpr qsizetype kOutputReplacingView = kViewCap + 1;

// The view's text after appending out and applying the cap. A view of
// exactly kViewCap characters is kept whole.
QByteArray AppendCapped(const QByteArray& view, const QByteArray& out);
inline bool ExceedsCap(qsizetype length) {
    return length > kViewCap;
}

} // namespace monitor
