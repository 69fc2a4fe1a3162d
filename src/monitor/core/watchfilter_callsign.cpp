// Whole-callsign matching for the watch filter: one pass over the arrival
// that tests only the places where the callsign's first and last characters
// both fit, 16 bytes at a time, so a miss costs about what memmem costs.
#include "monitor/core/watchfilter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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
        if (p != begin_ && isAlnum(p[-1]))
            return false;
        for (qsizetype i = 0; i < length_; ++i)
            if (lower(p[i]) != lower(needle_[i]))
                return false;
        // A digipeater's '*' after it is no letter or digit either.
        const char* q = p + length_;
        if (!hasSsid_)
            q += ssidAt(q, end_);
        return q == end_ || !isAlnum(*q);
    }

    const char* begin_;
    const char* end_;
    const char* needle_;
    qsizetype length_;
    bool hasSsid_;
    Probe first_;
    Probe last_;
};

} // namespace

bool IsCallsignForm(QByteArrayView text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* call = p;
    while (p != end && isAlnum(*p))
        ++p;
    if (p - call < 1 || p - call > 9)
        return false;
    return p == end || ssidAt(p, end) == end - p;
}

bool ContainsCallsign(QByteArrayView text, QByteArrayView callsign) {
    return !callsign.isEmpty() && Matcher(text, callsign).next(text.data()) != nullptr;
}

void FindCallsigns(QByteArrayView text, QByteArrayView callsign, QList<ByteRange>& found) {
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
        if (!IsCallsignForm(call)) {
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
