#pragma once
// Callsigns in the watch filter: their form, a list of them, and whole
// callsign matching (watchfilter_callsign.cpp).
#include "monitor/core/byterange.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>

namespace monitor {

// True when text has the form of a callsign or node alias: 1 to 9 ASCII
// letters and digits, then an optional -N with N from 0 to 15 (no leading
// zero).
bool isCallsignForm(QByteArrayView text);

// Whether text holds callsign (which must have that form) as a whole
// callsign: not preceded by a letter or digit, and not followed by one.
// Letters compare without regard to case. A callsign without an SSID also
// stands with any SSID -0 to -15 after it; one with an SSID only with that
// one. Either may carry a digipeater's '*' at its end.
bool containsCallsign(QByteArrayView text, QByteArrayView callsign);
// Every place where callsign stands whole in text, as containsCallsign finds
// it, with the SSID it stands with (not the digipeater's '*').
void findCallsigns(QByteArrayView text, QByteArrayView callsign, QList<ByteRange>& found);

// Several callsigns looked for in one pass over the text, each under the
// rules of containsCallsign: 16 bytes at a time, a place is checked only
// where the first three characters of some callsign in the set all fit.
class CallsignSet {
public:
    explicit CallsignSet(const QList<QByteArray>& calls = {});
    bool containsAny(QByteArrayView text) const;
    // Every place where one of them stands whole, as findCallsigns finds it.
    void findAll(QByteArrayView text, QList<ByteRange>& found) const;

private:
    // Calls f(place, length) for each whole callsign found until f is true.
    template <class F> bool scan(QByteArrayView text, F f) const;
    template <class F>
    bool check(const char* begin, const char* end, const char* p, unsigned buckets, F& f) const;

    QList<QByteArray> calls_;
    QList<bool> hasSsid_;
    // Bucket bits (callsign i in bucket i % 8) for each byte's low and high
    // nibble, at each of the first three places.
    unsigned char lo_[3][16] = {};
    unsigned char hi_[3][16] = {};
};

// A callsign watch names up to this many callsigns or node aliases.
constexpr int kMaxCallsigns = 16;
// The callsigns of a list separated by spaces or commas (runs of them count
// as one), each in the callsign form, duplicates (in any case) once. Nothing
// when an entry is not in the form (then *bad is that entry), when the text
// names none, or more than kMaxCallsigns (then *bad is empty).
std::optional<QList<QByteArray>> ParseCallsignList(QByteArrayView text, QByteArray* bad = nullptr);

} // namespace monitor
