#pragma once
// Arrival mixes shared by the in-process benchmarks: repeatable monitor-like
// text, and a memmem search for the watched text over the same bytes as the
// cost of reading them.
#include <QByteArray>
#include <QList>
#include <cstring>
#include <random>

namespace bench {

inline const QByteArray kWatch("Q0XYZ");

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

} // namespace bench
