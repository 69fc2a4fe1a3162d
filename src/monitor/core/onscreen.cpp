#include "monitor/core/onscreen.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

namespace monitor {
namespace {

// Half-open spans, so that adjoining screens leave no gap between them.
struct Span {
    std::int64_t lo, hi;
};

Span xs(const QRect& r) {
    return {r.x(), std::int64_t(r.x()) + r.width()};
}
Span ys(const QRect& r) {
    return {r.y(), std::int64_t(r.y()) + r.height()};
}

std::int64_t overlap(Span a, Span b) {
    return std::max<std::int64_t>(0, std::min(a.hi, b.hi) - std::max(a.lo, b.lo));
}

std::int64_t gap(Span a, Span b) {
    return std::max<std::int64_t>({0, b.lo - a.hi, a.lo - b.hi});
}

// The rectangle itself, at least one pixel each way.
QRect probe(const QRect& r) {
    return QRect(r.topLeft(), QSize(std::max(1, r.width()), std::max(1, r.height())));
}

// Moves span s (its length kept, unless longer than room) into room.
std::pair<int, int> fit(Span s, Span room) {
    const std::int64_t length = std::min(s.hi - s.lo, room.hi - room.lo);
    const std::int64_t lo = std::clamp(s.lo, room.lo, room.hi - length);
    return {int(lo), int(length)};
}

} // namespace

bool liesWithin(const QRect& rect, const std::vector<QRect>& areas) {
    const QRect r = probe(rect);
    const Span rx = xs(r), ry = ys(r);
    // Cut the rectangle into vertical strips at every area edge; within a
    // strip each area covers all of it or none of it.
    std::set<std::int64_t> cuts{rx.lo, rx.hi};
    for (const QRect& a : areas) {
        if (a.isEmpty())
            continue;
        for (const std::int64_t x : {xs(a).lo, xs(a).hi})
            if (x > rx.lo && x < rx.hi)
                cuts.insert(x);
    }
    for (auto it = cuts.begin(); std::next(it) != cuts.end(); ++it) {
        const Span strip{*it, *std::next(it)};
        std::vector<Span> covered;
        for (const QRect& a : areas)
            if (!a.isEmpty() && overlap(strip, xs(a)) == strip.hi - strip.lo)
                covered.push_back(ys(a));
        std::sort(covered.begin(), covered.end(), [](Span a, Span b) { return a.lo < b.lo; });
        std::int64_t reached = ry.lo;
        for (const Span c : covered)
            if (c.lo <= reached)
                reached = std::max(reached, c.hi);
        if (reached < ry.hi)
            return false;
    }
    return true;
}

int nearestArea(const QRect& rect, const std::vector<QRect>& areas) {
    const QRect r = probe(rect);
    int best = -1;
    std::int64_t bestOverlap = 0;
    double bestGap = 0;
    for (int i = 0; i < int(areas.size()); ++i) {
        const QRect& a = areas[std::size_t(i)];
        if (a.isEmpty())
            continue;
        const std::int64_t o = overlap(xs(r), xs(a)) * overlap(ys(r), ys(a));
        const double gx = double(gap(xs(r), xs(a))), gy = double(gap(ys(r), ys(a)));
        const double g = gx * gx + gy * gy;
        if (best < 0 || o > bestOverlap || (o == 0 && bestOverlap == 0 && g < bestGap)) {
            best = i;
            bestOverlap = o;
            bestGap = g;
        }
    }
    return best;
}

QRect keepOnScreen(const QRect& rect, const std::vector<QRect>& areas) {
    const int nearest = nearestArea(rect, areas);
    if (nearest < 0 || liesWithin(rect, areas))
        return rect;
    const QRect& room = areas[std::size_t(nearest)];
    const QRect r = probe(rect);
    const auto [left, width] = fit(xs(r), xs(room));
    const auto [top, height] = fit(ys(r), ys(room));
    // An empty rectangle keeps its own size: there is nothing to shrink.
    return QRect(left, top, rect.width() > 0 ? width : rect.width(),
                 rect.height() > 0 ? height : rect.height());
}

} // namespace monitor
