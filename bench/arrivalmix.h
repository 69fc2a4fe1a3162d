#pragma once
// Arrival mixes shared by the in-process benchmarks: repeatable monitor-like
// text, and a memmem search for the watched text over the same bytes as the
// cost of reading them.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <QByteArray>
#include <QList>
#include <cstring>
#include <pcre2.h>
#include <random>

namespace bench {

inline const QByteArray kWatch("Q0XYZ");
// Eight callsigns, kWatch among them; the others are not in the mixes, and
// five share their first letter (two their first two) with the mixes'.
inline const QByteArray kWatchList("Q0XYZ K1ZZ, W2AB-7 Q7RST Q8UVW-9 N0CALL Q5KLM QNMAIL");

// Arrivals of a few hundred bytes: monitor header lines and their text with
// CR, LF and CR LF line ends mixed; one in hitEvery holds the watched text,
// as a word of its own, so that it stands there as a whole callsign too.
inline QList<QByteArray> typicalArrivals(int count, int hitEvery) {
    static const char* const kLines[] = {
        "fm Q1ABC-9 to APRS via WIDE1-1*,WIDE2-1 ctl UI^ pid F0",
        "!4903.50N/07201.75W-PHG2360 Mobile on the road",
        "fm Q5BBS to Q2DEF-1 ctl I31^ pid F0",
        "[QBBS-2.1-BFHM$]",
        "Hello Q2DEF-1, welcome to the Q5BBS mailbox.",
        "fm Q3NOD-2 to ID ctl UI^ pid F0",
        "Q3NOD-2/R NODE ALIAS:QNODE",
        "@221854z4903.50N/07201.75W_090/004g010t048r000p000h54b10160"};
    static const char* const kEnds[] = {"\r", "\n", "\r\n"};
    std::mt19937 rng(20261222);
    QList<QByteArray> out;
    for (int i = 0; i < count; ++i) {
        QByteArray a;
        const int target = 100 + int(rng() % 500);
        while (a.size() < target) {
            a += kLines[rng() % std::size(kLines)];
            a += kEnds[rng() % std::size(kEnds)];
        }
        if (hitEvery > 0 && i % hitEvery == 0)
            a.insert(qsizetype(rng() % a.size()), ' ' + kWatch + ' ');
        out.append(a);
    }
    return out;
}

// One arrival of at least bytes bytes of monitor lines; with a hit, the
// watched text is at its very end, so the search reads it all.
inline QByteArray largeArrival(qsizetype bytes, bool hit) {
    const QByteArray line("fm Q1ABC-9 to APRS via WIDE1-1* ctl UI^ pid F0\r"
                          "!4903.50N/07201.75W-Test beacon\n");
    QByteArray a;
    a.reserve(bytes + line.size() + kWatch.size() + 1);
    while (a.size() < bytes)
        a += line;
    if (hit)
        a += kWatch + '\r';
    return a;
}

inline qsizetype totalBytes(const QList<QByteArray>& arrivals) {
    qsizetype n = 0;
    for (const auto& a : arrivals)
        n += a.size();
    return n;
}

// The baseline: a search for the same watched text as the filter's, so a
// miss reads every byte once on both sides, and a hit stops where it is.
inline bool searchWatched(const QByteArray& a) {
    return memmem(a.constData(), size_t(a.size()), kWatch.constData(), size_t(kWatch.size())) !=
           nullptr;
}

// PCRE2's JIT alone, compiled as pattern mode compiles it: the baseline of
// pattern mode.
class JitPattern {
public:
    explicit JitPattern(const QByteArray& pattern) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
        pcre2_set_newline(cc, PCRE2_NEWLINE_ANYCRLF);
        code_ = pcre2_compile(
            reinterpret_cast<PCRE2_SPTR>(pattern.constData()), PCRE2_SIZE(pattern.size()),
            PCRE2_MULTILINE | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP, &error, &offset, cc);
        pcre2_compile_context_free(cc);
        pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
        data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    }
    ~JitPattern() {
        pcre2_match_data_free(data_);
        pcre2_code_free(code_);
    }
    bool match(const QByteArray& a) const {
        return pcre2_jit_match(code_, reinterpret_cast<PCRE2_SPTR>(a.constData()),
                               PCRE2_SIZE(a.size()), 0, 0, data_, nullptr) >= 0;
    }

private:
    pcre2_code* code_ = nullptr;
    pcre2_match_data* data_ = nullptr;
};

} // namespace bench
