#pragma once
// A run of bytes inside a text: where it starts (from 0) and how long it is.
#include <QList>
#include <QtGlobal>

namespace monitor {

struct ByteRange {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype end() const { return start + length; }
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// Sorted by start, with overlapping or touching runs joined and empty ones
// dropped.
QList<ByteRange> mergedRanges(QList<ByteRange> ranges);

} // namespace monitor
