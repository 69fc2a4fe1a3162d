// Whole-callsign matching for the watch filter: one pass over the arrival
// that tests only the places where the callsign's first and last characters
// both fit, 16 bytes at a time, so a miss costs about what memmem costs.
#include "monitor/core/watchfilter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace monitor {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAlnum(char c) {
    return isDigit(c) || isLetter(c);
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
}

// The length of an SSID -0 to -15 at p (its '-' included), or 0 when none
// stands there. "-05" and "-16" are none: their digits run on.
qsizetype ssidAt(const char* p, const char* end) {
    if (end - p < 2 || p[0] != '-' || !isDigit(p[1]))
        return 0;
    if (p[1] == '1' && end - p >= 3 && p[2] >= '0' && p[2] <= '5')
        return 3;
    return 2;
}

// Folds what the candidate scan compares: letters of the needle are matched
// in both cases by setting bit 5 of the text byte, other bytes exactly. Bytes
// that fold onto a letter by accident are sorted out by the full check.
struct Probe {
    unsigned char value;
    unsigned char fold;
    explicit Probe(char c)
        : value(static_cast<unsigned char>(lower(c))), fold(isLetter(c) ? 0x20 : 0x00) {}
    bool fits(char c) const { return (static_cast<unsigned char>(c) | fold) == value; }
};

// The length of the whole callsign at p in [begin, end), its SSID included,
// or 0 when it does not stand whole there.
qsizetype wholeLength(const char* begin, const char* end, const char* p, QByteArrayView call,
                      bool hasSsid) {
    const qsizetype n = call.size();
    if (end - p < n || (p != begin && isAlnum(p[-1])))
        return 0;
    for (qsizetype i = 0; i < n; ++i)
        if (lower(p[i]) != lower(call[i]))
            return 0;
    // A digipeater's '*' after it is no letter or digit either.
    const char* q = p + n;
    if (!hasSsid)
        q += ssidAt(q, end);
    return q == end || !isAlnum(*q) ? q - p : 0;
}

class Matcher {
public:
    Matcher(QByteArrayView text, QByteArrayView callsign)
        : begin_(text.data()), end_(text.data() + text.size()), needle_(callsign.data()),
          length_(callsign.size()), hasSsid_(callsign.contains('-')), first_(callsign.front()),
          last_(callsign.back()) {}

    // The next whole callsign that starts at or after from, or nullptr.
    const char* next(const char* from) const {
        if (length_ == 0 || end_ - from < length_)
            return nullptr;
        // Every start at which the whole callsign still fits.
        const char* p = from;
        const char* const lastStart = end_ - length_;
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        using V = unsigned char __attribute__((vector_size(16)));
        const V firstValue = V{} + first_.value, firstFold = V{} + first_.fold;
        const V lastValue = V{} + last_.value, lastFold = V{} + last_.fold;
        while (lastStart - p >= 16) {
            V a, b;
            std::memcpy(&a, p, 16);
            std::memcpy(&b, p + length_ - 1, 16);
            const V hit = V((a | firstFold) == firstValue) & V((b | lastFold) == lastValue);
            std::uint64_t half[2];
            std::memcpy(half, &hit, 16);
            // One bit per fitting byte, at the bottom of its byte.
            for (int h = 0; h < 2; ++h)
                for (std::uint64_t m = half[h] & 0x0101010101010101u; m; m &= m - 1)
                    if (const char* at = p + h * 8 + __builtin_ctzll(m) / 8; wholeAt(at))
                        return at;
            p += 16;
        }
#endif
        for (; p <= lastStart; ++p)
            if (first_.fits(*p) && last_.fits(p[length_ - 1]) && wholeAt(p))
                return p;
        return nullptr;
    }

    // The length of the whole callsign at p, its SSID included.
    qsizetype lengthAt(const char* p) const {
        return hasSsid_ ? length_ : length_ + ssidAt(p + length_, end_);
    }

private:
    bool wholeAt(const char* p) const {
        return wholeLength(begin_, end_, p, QByteArrayView(needle_, length_), hasSsid_) != 0;
    }

    const char* begin_;
    const char* end_;
    const char* needle_;
    qsizetype length_;
    bool hasSsid_;
    Probe first_;
    Probe last_;
};

// The first place from p on, among those whose 18 bytes lie before end, at
// which the bucket bits of the first three bytes' nibbles leave some bit
// standing (in *buckets); or the first place it did not look at, with
// *buckets 0.
#if defined(__x86_64__) && defined(__GNUC__)
// The nibble look-ups take SSSE3's byte shuffle; most x86-64 machines since
// 2006 have it, and the others take the plain loop. Aligned so that its
// loop's place in the cache lines, and so its speed, does not depend on
// where the linker puts it.
__attribute__((target("ssse3"), aligned(64))) const char*
nextCandidate(const char* p, const char* end, const unsigned char (&lo)[3][16],
              const unsigned char (&hi)[3][16], unsigned* buckets) {
    const __m128i low = _mm_set1_epi8(0x0F);
    __m128i l[3], h[3];
    for (int k = 0; k < 3; ++k) {
        l[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo[k]));
        h[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi[k]));
    }
    for (; end - p >= 18; p += 16) {
        __m128i all = _mm_set1_epi8(char(0xFF));
        for (int k = 0; k < 3; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
            all = _mm_and_si128(
                all,
                _mm_and_si128(_mm_shuffle_epi8(l[k], _mm_and_si128(v, low)),
                              _mm_shuffle_epi8(h[k], _mm_and_si128(_mm_srli_epi16(v, 4), low))));
        }
        const unsigned mask =
            unsigned(~_mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_setzero_si128()))) & 0xFFFFu;
        if (mask) {
            alignas(16) unsigned char bits[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(bits), all);
            const int j = __builtin_ctz(mask);
            *buckets = bits[j];
            return p + j;
        }
    }
    *buckets = 0;
    return p;
}
bool haveNextCandidate() {
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}
#elif defined(__aarch64__)
const char* nextCandidate(const char* p, const char* end, const unsigned char (&lo)[3][16],
                          const unsigned char (&hi)[3][16], unsigned* buckets) {
    uint8x16_t l[3], h[3];
    for (int k = 0; k < 3; ++k) {
        l[k] = vld1q_u8(lo[k]);
        h[k] = vld1q_u8(hi[k]);
    }
    for (; end - p >= 18; p += 16) {
        uint8x16_t all = vdupq_n_u8(0xFF);
        for (int k = 0; k < 3; ++k) {
            const uint8x16_t v = vld1q_u8(reinterpret_cast<const uint8_t*>(p + k));
            all = vandq_u8(all, vandq_u8(vqtbl1q_u8(l[k], vandq_u8(v, vdupq_n_u8(0x0F))),
                                         vqtbl1q_u8(h[k], vshrq_n_u8(v, 4))));
        }
        if (vmaxvq_u8(all) == 0)
            continue;
        alignas(16) unsigned char bits[16];
        vst1q_u8(bits, all);
        for (int j = 0; j < 16; ++j)
            if (bits[j]) {
                *buckets = bits[j];
                return p + j;
            }
    }
    *buckets = 0;
    return p;
}
bool haveNextCandidate() {
    return true;
}
#else
const char* nextCandidate(const char* p, const char*, const unsigned char (&)[3][16],
                          const unsigned char (&)[3][16], unsigned* buckets) {
    *buckets = 0;
    return p;
}
bool haveNextCandidate() {
    return false;
}
#endif

} // namespace

CallsignSet::CallsignSet(const QList<QByteArray>& calls) : calls_(calls) {
    for (int i = 0; i < calls_.size(); ++i) {
        hasSsid_.append(calls_[i].contains('-'));
        const unsigned char bit = static_cast<unsigned char>(1u << (i % 8));
        for (int k = 0; k < 3; ++k) {
            if (k >= calls_[i].size()) { // shorter: any byte fits here
                for (int n = 0; n < 16; ++n) {
                    lo_[k][n] |= bit;
                    hi_[k][n] |= bit;
                }
                continue;
            }
            const auto c = static_cast<unsigned char>(calls_[i][k]);
            lo_[k][c & 0x0F] |= bit;
            hi_[k][c >> 4] |= bit;
            if (isLetter(char(c)))
                hi_[k][(c ^ 0x20) >> 4] |= bit; // the other case
        }
    }
}

template <class F>
bool CallsignSet::check(const char* begin, const char* end, const char* p, unsigned buckets,
                        F& f) const {
    for (int i = 0; i < calls_.size(); ++i) {
        if (!(buckets & (1u << (i % 8))))
            continue;
        if (const qsizetype n = wholeLength(begin, end, p, calls_[i], hasSsid_[i]); n && f(p, n))
            return true;
    }
    return false;
}

template <class F> bool CallsignSet::scan(QByteArrayView text, F f) const {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    if (haveNextCandidate()) {
        for (;;) {
            unsigned buckets = 0;
            p = nextCandidate(p, end, lo_, hi_, &buckets);
            if (!buckets)
                break; // the rest is shorter than a block's reach
            if (check(begin, end, p, buckets, f))
                return true;
            ++p;
        }
        // The last bytes, padded with NULs to two blocks' reach; a place in
        // the padding is no place of the text.
        char tail[48] = {};
        const qsizetype left = end - p;
        std::memcpy(tail, p, size_t(left));
        for (const char* q = tail;;) {
            unsigned buckets = 0;
            q = nextCandidate(q, tail + 34, lo_, hi_, &buckets);
            if (!buckets || q - tail >= left)
                return false;
            if (check(begin, end, p + (q - tail), buckets, f))
                return true;
            ++q;
        }
    }
    // Without the block scan: the same look-ups one byte at a time.
    for (; p < end; ++p) {
        unsigned buckets = 0xFFu;
        for (int k = 0; k < 3 && p + k < end; ++k) {
            const auto c = static_cast<unsigned char>(p[k]);
            buckets &= lo_[k][c & 0x0F] & hi_[k][c >> 4];
        }
        if (buckets && check(begin, end, p, buckets, f))
            return true;
    }
    return false;
}

bool CallsignSet::containsAny(QByteArrayView text) const {
    if (calls_.size() == 1)
        return containsCallsign(text, calls_.front());
    return scan(text, [](const char*, qsizetype) { return true; });
}

void CallsignSet::findAll(QByteArrayView text, QList<ByteRange>& found) const {
    if (calls_.size() == 1) {
        findCallsigns(text, calls_.front(), found);
        return;
    }
    scan(text, [&](const char* p, qsizetype n) {
        found.append({p - text.data(), n});
        return false;
    });
}

bool isCallsignForm(QByteArrayView text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* call = p;
    while (p != end && isAlnum(*p))
        ++p;
    if (p - call < 1 || p - call > 9)
        return false;
    return p == end || ssidAt(p, end) == end - p;
}

bool containsCallsign(QByteArrayView text, QByteArrayView callsign) {
    return !callsign.isEmpty() && Matcher(text, callsign).next(text.data()) != nullptr;
}

void findCallsigns(QByteArrayView text, QByteArrayView callsign, QList<ByteRange>& found) {
    if (callsign.isEmpty())
        return;
    const Matcher m(text, callsign);
    for (const char* p = m.next(text.data()); p; p = m.next(p + m.lengthAt(p)))
        found.append({p - text.data(), m.lengthAt(p)});
}

std::optional<QList<QByteArray>> ParseCallsignList(QByteArrayView text, QByteArray* bad) {
    QList<QByteArray> calls;
    auto isSeparator = [](char c) { return c == ' ' || c == ','; };
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        if (isSeparator(*p)) {
            ++p;
            continue;
        }
        const char* q = p;
        while (q != end && !isSeparator(*q))
            ++q;
        const QByteArray call(p, q - p);
        p = q;
        if (!isCallsignForm(call)) {
            if (bad)
                *bad = call;
            return std::nullopt;
        }
        // Letters compare without regard to case, so K1ZZ and k1zz are one.
        const bool known = std::any_of(calls.cbegin(), calls.cend(), [&](const QByteArray& c) {
            return c.compare(call, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            calls.append(call);
    }
    if (bad)
        bad->clear();
    if (calls.isEmpty() || calls.size() > kMaxCallsigns)
        return std::nullopt;
    return calls;
}

} // namespace monitor
