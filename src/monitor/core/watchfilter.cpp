#include "monitor/core/watchfilter.h"

#include "monitor/core/viewcap.h"
#include "monitor/core/watchfilter_blocks.h"
#include "monitor/core/watchscreen.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace monitor {
namespace {
constexpr char CR = '\r';
constexpr char LF = '\n';

bool isSpecial(char c) {
    return c == CR || c == LF || c == '\0';
}

#if defined(__SSE2__)
// One bit for each CR, LF or NUL among 16 bytes.
unsigned specials(__m128i v) {
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(CR)), _mm_cmpeq_epi8(v, _mm_set1_epi8(LF))),
        _mm_cmpeq_epi8(v, _mm_setzero_si128()));
    return unsigned(_mm_movemask_epi8(hit));
}
#endif

const char* skipNuls(const char* p, const char* end) {
    while (p != end && *p == '\0')
        ++p;
    return p;
}

inline void setLastChar(LineEndState& st, char c) {
    if (st.LastChar.size() != 1)
        st.LastChar = QByteArray(1, c);
    else if (st.LastChar.at(0) != c)
        st.LastChar[0] = c; // no new allocation per arrival
}

using lineends::Pass;

// Just after a CR: CR LF (NULs between) stays one pair, anything else gets an
// LF of its own, and so does a CR at the very end.
void completeCr(Pass& s) {
    const char* q = skipNuls(s.p, s.end);
    *s.out++ = LF;
    if (q == s.end)
        s.endsOnCr = true;
    else if (*q == LF)
        ++q;
    s.p = q;
}

// Copies the bytes up to the next CR, LF or NUL (or the end), in blocks of
// 32 or 16 bytes where it can.
void copyToSpecial(Pass& s) {
#if defined(__SSE2__)
    for (;;) {
        unsigned mask;
        int n;
        if (s.end - s.p >= 32) {
            // Two blocks a round: a typical line is over 16 bytes long.
            const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.p));
            const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.p + 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(s.out), v0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(s.out + 16), v1);
            mask = specials(v0) | (specials(v1) << 16);
            n = mask ? __builtin_ctz(mask) : 32;
        } else if (s.end - s.p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(s.out), v);
            mask = specials(v);
            n = mask ? __builtin_ctz(mask) : 16;
        } else {
            break;
        }
        s.p += n;
        s.out += n;
        if (mask)
            return;
    }
#endif
    while (s.p != s.end && !isSpecial(*s.p))
        *s.out++ = *s.p++;
}

// The CR, LF or NUL at s.p: a NUL is dropped and every line end becomes
// CR LF. Mixed CR, LF and CR LF are common, so this is kept free of branches
// that depend on which one it is.
void takeSpecial(Pass& s) {
    const char c = *s.p;
    if (c == '\0') {
        ++s.p;
        return;
    }
    const bool cr = c == CR;
    const char next = s.end - s.p >= 2 ? s.p[1] : '\0';
    if (cr & (next == '\0')) [[unlikely]] {
        *s.out++ = CR;
        ++s.p;
        completeCr(s); // NULs or the end follow
        return;
    }
    std::memcpy(s.out, "\r\n", 2);
    s.out += 2;
    s.p += 1 + int(cr & (next == LF));
}

// The LF that completes a CR at the end of the previous arrival (NULs before
// it) is dropped: returns where it was, or nullptr, and moves p past it.
const char* dropPendingLf(const char*& p, const char* end, LineEndState& st) {
    if (!st.SkipNextLf)
        return nullptr;
    p = skipNuls(p, end);
    if (p == end)
        return nullptr;
    st.SkipNextLf = false;
    return *p == LF ? p++ : nullptr;
}

// The state for the next arrival: after a CR at the very end, an LF that may
// still come is to be dropped; otherwise the last character processed, if
// any, NULs and the dropped LF not counting.
inline void keepLineEndState(const char* begin, const char* end, const char* droppedLf,
                             bool endsOnCr, LineEndState& st) {
    if (endsOnCr) {
        setLastChar(st, LF);
        st.SkipNextLf = true;
        return;
    }
    const char* last = end;
    while (last != begin && last[-1] == '\0')
        --last;
    if (last != begin && last - 1 != droppedLf) {
        setLastChar(st, last[-1]);
        st.SkipNextLf = false;
    }
}

// One pass, copying blocks and stopping only at CR, LF and NUL. A CR is
// completed at once by looking past NULs at what follows it, so the loop
// never carries a pending CR; out needs room for 2 * (end - begin) + 1.
// Returns the end of what it wrote. Inlined: on every shown arrival the
// calls cost about as much as the work around the block code.
inline __attribute__((always_inline)) char* normaliseInto(const char* begin, const char* end,
                                                          LineEndState& st, char* out) {
    Pass s{begin, end, out};
    const char* droppedLf = dropPendingLf(s.p, end, st);
    if (st.LastChar.size() == 1 && st.LastChar.at(0) == CR)
        completeCr(s);
    while (s.p != s.end) {
        lineends::takeBlocks(s);
        if (s.p == s.end)
            break; // the block code took it all, as it mostly does
        copyToSpecial(s);
        if (s.p == s.end)
            break;
        takeSpecial(s);
    }
    keepLineEndState(begin, end, droppedLf, s.endsOnCr, st);
    return s.out;
}

// The pass into out, which is used again where no copy of it is held and it
// is large enough, so that a shown arrival costs no allocation; one far
// larger than needed is let go, so that a huge output is not kept for long.
constexpr qsizetype kKeptBuffer = 64 * 1024;

inline __attribute__((always_inline)) void normalise(const char* p, const char* end,
                                                     LineEndState& st, QByteArray& out) {
    const qsizetype room = 2 * (end - p) + 1;
    if (!out.isDetached() || out.capacity() < room ||
        (out.capacity() > kKeptBuffer && room <= kKeptBuffer))
        out = QByteArray(room, Qt::Uninitialized);
    // The pass writes into the capacity the buffer holds, past its size, and
    // the size is then set in place: out is detached and has the room, so
    // that is all resize would do, at the cost of a call and its checks on
    // every shown arrival. The NUL after the text, as QByteArray keeps one.
    char* const base = out.data();
    char* const written = normaliseInto(p, end, st, base);
    out.data_ptr().size = written - base;
    *written = '\0';
}

// Where a tail of the input starts whose output alone is at least needed
// bytes long and follows at least two characters that are not NUL, so that
// the whole pass would have cleared SkipNextLf before it; or nullptr when the
// input is too short for that. Every non-NUL character emits at least one
// byte, so needed of them are enough.
const char* tailStart(const char* begin, const char* end, qsizetype needed) {
    if (end - begin < needed + 2)
        return nullptr;
    const char* p = end;
    for (qsizetype kept = 0; kept < needed; --p) {
        if (p == begin)
            return nullptr;
        if (p[-1] != '\0')
            ++kept;
    }
    int before = 0;
    for (const char* q = p; q != begin && before < 2; --q)
        if (q[-1] != '\0')
            ++before;
    return before == 2 ? p : nullptr;
}

// The state the whole pass is in when it reaches from, a place tailStart
// gave: the bytes a tail emits depend only on whether the character
// processed just before it was a CR; that one is the last non-NUL before it,
// and it was not the arrival's first (which alone may be a dropped LF).
LineEndState stateBefore(const char* from) {
    const char* prev = from;
    while (prev[-1] == '\0')
        --prev;
    return {QByteArray(1, prev[-1]), false};
}

// Most arrivals are far shorter than any tail asked for: they are passed
// whole without a call.
inline __attribute__((always_inline)) void normaliseTail(QByteArrayView text, LineEndState& st,
                                                         qsizetype tailNeeded, QByteArray& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* from = tailNeeded > 0 && end - begin >= tailNeeded + 2
                           ? tailStart(begin, end, tailNeeded)
                           : nullptr;
    if (!from)
        return normalise(begin, end, st, out);
    LineEndState tailState = stateBefore(from);
    normalise(from, end, tailState, out);
    st = tailState;
}

// Where the matches found in text (before the pass) stand in the pass's
// output, of which the caller keeps the last outSize bytes. The pass is run
// again piece by piece from the state it started in: it gives the same bytes
// in pieces as in one, and the pieces' lengths are the places.
QList<ByteRange> outputRanges(QByteArrayView text, LineEndState st, const QList<ByteRange>& found,
                              qsizetype outSize) {
    QByteArray scratch(2 * text.size() + 1, Qt::Uninitialized);
    const char* const begin = text.data();
    const char* at = begin;
    qsizetype outPos = 0;
    auto passTo = [&](const char* to) {
        if (to > at) {
            outPos += normaliseInto(at, to, st, scratch.data()) - scratch.constData();
            at = to;
        }
    };
    QList<ByteRange> placed;
    for (const ByteRange& r : found) {
        const qsizetype from = std::clamp<qsizetype>(r.start, at - begin, text.size());
        const qsizetype to = std::clamp(r.end(), from, text.size());
        passTo(begin + from);
        const qsizetype start = outPos;
        passTo(begin + to);
        if (outPos > start)
            placed.append({start, outPos - start});
    }
    passTo(begin + text.size());
    const qsizetype cut = outPos - outSize; // before the tail that was kept
    QList<ByteRange> out;
    for (ByteRange r : placed) {
        r.start -= cut;
        if (r.end() <= 0)
            continue;
        if (r.start < 0) {
            r.length += r.start;
            r.start = 0;
        }
        out.append(r);
    }
    return out;
}

} // namespace

QByteArray normaliseLineEnds(QByteArrayView text, LineEndState& st) {
    QByteArray out;
    normalise(text.data(), text.data() + text.size(), st, out);
    return out;
}

QByteArray normaliseLineEndsTail(QByteArrayView text, LineEndState& st, qsizetype tailNeeded) {
    QByteArray out;
    normaliseTail(text, st, tailNeeded, out);
    return out;
}

QString WatchFilter::prepareWatch(const QByteArray& watchText) {
    limitMet_ = false;
    limitTold_ = false;
    return matcher_.prepare(match_, watchText);
}

bool WatchFilter::takeLimitNotice() {
    if (!limitMet_ || limitTold_)
        return false;
    limitTold_ = true;
    return true;
}

const QByteArray* WatchFilter::FilterArrival(const QByteArray& arrival, const QByteArray& watchText,
                                             const QString& monitorDdeMode, qsizetype tailNeeded) {
    if (watchText.isEmpty())
        return nullptr;
    if (!matcher_.isFor(match_, watchText))
        prepareWatch(watchText);
    // On the text as it arrived (before NULs go).
    const bool dropFirst = hasPortCharacter(monitorDdeMode);
    const QByteArrayView searched = searchedPart(arrival, match_, dropFirst);
    const qsizetype searchFrom = arrival.size() - searched.size();
    const MatchResult result = matcher_.find(searched);
    highlights_.clear();
    if (result == MatchResult::Limit)
        limitMet_ = true;
    if (result != MatchResult::Hit)
        return nullptr;
    QByteArrayView a(arrival);
    if (dropFirst)
        a = a.sliced(1); // the host's port character
    if (a.isEmpty())
        return nullptr;
    if (!highlight_) {
        normaliseTail(a, state_, tailNeeded, buffer_);
        return &buffer_;
    }
    const LineEndState before = state_;
    normaliseTail(a, state_, tailNeeded, buffer_);
    markMatches(a, searched, searchFrom - (dropFirst ? 1 : 0), before);
    return &buffer_;
}

// Only what a view can keep is marked: the matches in the part of a whose
// output is the last kOutputReplacingView bytes, and those that begin a
// little before it, so that a huge arrival costs no more. a's place x is
// x - shift in searched (a match on the port character keeps no byte).
void WatchFilter::markMatches(QByteArrayView a, QByteArrayView searched, qsizetype shift,
                              const LineEndState& before) {
    const char* const begin = a.data();
    const char* const tail = tailStart(begin, a.data() + a.size(), kOutputReplacingView);
    const qsizetype t = tail ? tail - begin : 0;
    constexpr qsizetype kContext = 64;
    QList<ByteRange> found;
    matcher_.findAll(searched, found, t > 0 ? std::max<qsizetype>(0, t - kContext - shift) : 0);
    for (ByteRange& r : found)
        r.start += shift - t; // into the places of the tail
    highlights_ =
        outputRanges(a.sliced(t), tail ? stateBefore(tail) : before, found, buffer_.size());
}

} // namespace monitor
