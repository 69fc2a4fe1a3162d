#pragma once
// A watched regular expression: PCRE2's 8-bit library and its JIT over the
// arrival's Windows-1252 bytes, without UTF. Compiled once; every search is
// bounded by PCRE2's match and depth limits, so that no pattern can hold the
// window up for long on any arrival.
#include "monitor/core/byterange.h"

#include <QByteArrayView>
#include <QString>
#include <memory>

namespace monitor {

enum class MatchResult {
    Miss,
    Hit,
    Limit, // a limit ended the search before it found anything: counts as a miss
};

class WatchPattern {
public:
    // Matching steps one search may take; a pathological pattern on a
    // megabyte of text stops within a few milliseconds.
    static constexpr unsigned kMatchLimit = 1'000'000;
    static constexpr unsigned kDepthLimit = 10'000;

    WatchPattern();
    ~WatchPattern();
    WatchPattern(WatchPattern&&) noexcept;
    WatchPattern& operator=(WatchPattern&&) noexcept;

    // Empty when the pattern compiled; otherwise PCRE2's message and the
    // offset in the pattern (in bytes from 0) where it gave up.
    QString compile(QByteArrayView pattern);
    bool isCompiled() const { return compiled_ != nullptr; }

    MatchResult find(QByteArrayView text) const;
    // Every match that starts at or after from, left to right, without
    // overlap (what comes before from is still seen by lookbehinds); empty
    // matches are not listed. A limit met after a match ends the list there.
    MatchResult findAll(QByteArrayView text, QList<ByteRange>& found, qsizetype from = 0) const;

private:
    struct Compiled;
    // PCRE2's answer for a search from start (compiled only).
    int run(QByteArrayView text, qsizetype start) const;
    // Where the next match at or after start lies; Miss or Limit otherwise.
    MatchResult search(QByteArrayView text, qsizetype start, ByteRange& match) const;
    std::unique_ptr<Compiled> compiled_;
};

} // namespace monitor
