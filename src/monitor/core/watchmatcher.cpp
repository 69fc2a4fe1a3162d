/*
 * Turns a watched text and its mode into a ready search, then runs that search over arriving
 * bytes. prepare has to succeed first: it parses the callsign list or compiles the pattern and
 * sets ready_, and until then the searches answer Miss. Exact mode scans with findBytes, while the
 * other two modes hand the arrival to calls_ or pattern_. When ranges are wanted, the modes
 * collect them in arrival offsets and mergedRanges puts them in order before they reach the
 * caller.
 */
#include "monitor/core/watchmatcher.h"

#include "monitor/core/watchcallsigns.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace monitor {
namespace {

const QString kCallsignRule = QStringLiteral(
    "1 to 9 letters and digits with an optional -N (N from 0 to 15), such as K1ZZ or K1ZZ-7");

bool hasSeparator(const QByteArray& text) {
    return text.contains(' ') || text.contains(',');
}

const char* searchBytes(const char* p, const char* end, const QByteArray& what) {
    // glibc's memmem reads far faster than QByteArray::indexOf on Qt 6.4.
    return static_cast<const char*>(
        memmem(p, size_t(end - p), what.constData(), size_t(what.size())));
}

// Returns a pointer into text, or nullptr; from must lie within 0 and text.size(), because it is
// added to the data pointer unchecked.
const char* findBytes(QByteArrayView text, qsizetype from, const QByteArray& what) {
    const char* p = text.data() + from;
    const char* const end = text.data() + text.size();
#if defined(__SSE2__)
    // 16 places at a time where the first and the last byte of what both
    // fit, each of those compared in full: memmem's set-up costs more than
    // a short arrival's whole scan. Text that offers many such places in
    // vain (more than one in eight bytes) goes to memmem for the rest, whose
    // cost stays linear in any text.
    const qsizetype n = what.size();
    // A single byte has no separate last byte, and n - 2 below would turn negative, so it goes
    // straight to memmem.
    if (n >= 2) {
        const __m128i first = _mm_set1_epi8(what[0]);
        const __m128i last = _mm_set1_epi8(what[n - 1]);
        const char* const start = p;
        qsizetype vain = 0;
        // The second load ends at p + n - 1 + 16, so that much must remain: with n = 4, at least
        // 19 bytes. The shorter tail is left to memmem.
        for (; end - p >= n - 1 + 16; p += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 1));
            unsigned mask = unsigned(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
            for (; mask; mask &= mask - 1) {
                const char* at = p + __builtin_ctz(mask);
                // First and last byte are known to fit, so only the n - 2 between them are
                // compared; for n = 2 that is none, and the place is a match.
                if (std::memcmp(at + 1, what.constData() + 1, size_t(n - 2)) == 0)
                    return at;
                ++vain;
            }
            // 800 bytes in, the scan gives up at the 165th vain place (64 + 100 exceeded). p still
            // points at this block, so memmem reads it again.
            if (vain > 64 + (p - start) / 8)
                break;
        }
    }
#endif
    return searchBytes(p, end, what);
}

QString callsignRefusal(const QByteArray& text) {
    QByteArray bad;
    if (ParseCallsignList(text, &bad))
        return {};
    // A failed parse that names no bad entry found either no entries or too many. A byte that is
    // no separator rules out the first, so " , " gets the general message below instead.
    if (bad.isEmpty() && hasSeparator(text) && text.count(' ') + text.count(',') < text.size())
        return QStringLiteral("--match callsign takes up to %1 callsigns or node aliases")
            .arg(kMaxCallsigns);
    if (bad.isEmpty() || bad == text)
        return QStringLiteral("--match callsign takes a callsign or node alias, ") + kCallsignRule;
    return QStringLiteral("'%1' is no callsign or node alias: --match callsign takes up to %2 "
                          "callsigns or node aliases separated by spaces or commas, each ")
               .arg(QString::fromLatin1(bad))
               .arg(kMaxCallsigns) +
           kCallsignRule;
}

} // namespace

// mode_ and text_ are kept even when the text is refused, so isFor still recognises it while
// isReady stays false.
QString WatchMatcher::prepare(WatchMatch mode, const QByteArray& text) {
    mode_ = mode;
    text_ = text;
    prepared_ = true;
    ready_ = false;
    calls_ = CallsignSet();
    pattern_ = WatchPattern();
    QString refusal;
    switch (mode) {
    case WatchMatch::Exact:
        break;
    case WatchMatch::Callsign:
        refusal = callsignRefusal(text);
        if (refusal.isEmpty())
            calls_ = CallsignSet(*ParseCallsignList(text));
        break;
    case WatchMatch::Pattern:
        if (const QString error = pattern_.compile(text); !error.isEmpty())
            refusal = QStringLiteral("--match pattern: ") + error;
        break;
    }
    // An empty text may bring no refusal but is never ready; the exact loop in findAll, which
    // advances by text_.size(), relies on that.
    ready_ = refusal.isEmpty() && !text.isEmpty();
    return refusal;
}

MatchResult WatchMatcher::findPlain(QByteArrayView arrival) const {
    if (!ready_)
        return MatchResult::Miss;
    bool hit = false;
    switch (mode_) {
    case WatchMatch::Exact:
        hit = findBytes(arrival, 0, text_) != nullptr;
        break;
    case WatchMatch::Callsign:
        hit = calls_.containsAny(arrival);
        break;
    case WatchMatch::Pattern:
        return pattern_.find(arrival);
    }
    return hit ? MatchResult::Hit : MatchResult::Miss;
}

// found is replaced, not added to, but stays untouched when nothing is ready.
MatchResult WatchMatcher::findAll(QByteArrayView arrival, QList<ByteRange>& found,
                                  qsizetype from) const {
    if (!ready_)
        return MatchResult::Miss;
    from = std::clamp<qsizetype>(from, 0, arrival.size());
    QList<ByteRange> all;
    MatchResult result = MatchResult::Miss;
    switch (mode_) {
    case WatchMatch::Exact:
        for (const char* p = findBytes(arrival, from, text_); p;
             p = findBytes(arrival, p - arrival.data() + text_.size(), text_))
            all.append({p - arrival.data(), text_.size()});
        break;
    case WatchMatch::Callsign: {
        // From the byte before from, which tells whether a callsign at from
        // stands whole; one that starts on it is left out.
        const qsizetype context = from > 0 ? from - 1 : 0;
        QList<ByteRange> some;
        calls_.findAll(arrival.sliced(context), some);
        // With from = 10 the slice begins at 9, so a start of 1 in it becomes 10 and is kept,
        // while a start of 0 becomes 9 and is dropped.
        for (ByteRange r : some) {
            r.start += context;
            if (r.start >= from)
                all.append(r);
        }
        break;
    }
    case WatchMatch::Pattern:
        result = pattern_.findAll(arrival, all, from);
        break;
    }
    // A pattern keeps its own result, since Limit, or a Hit made only of empty matches, cannot be
    // read from the list.
    if (mode_ != WatchMatch::Pattern)
        result = all.isEmpty() ? MatchResult::Miss : MatchResult::Hit;
    found = mergedRanges(std::move(all));
    return result;
}

QList<ByteRange> mergedRanges(QList<ByteRange> ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.start < b.start; });
    QList<ByteRange> out;
    for (const ByteRange& r : ranges) {
        if (r.length <= 0)
            continue;
        // Ranges that merely touch are joined too: starts 0 and 2, both of length 2, become one of
        // length 4. The max keeps a long range from shrinking when a shorter one lies inside it.
        if (!out.isEmpty() && r.start <= out.back().end())
            out.back().length = std::max(out.back().end(), r.end()) - out.back().start;
        else
            out.append(r);
    }
    return out;
}

} // namespace monitor
