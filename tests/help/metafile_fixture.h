#pragma once
// Small placeable metafiles for the player's tests, written with the same
// writer that draws the help picture, and helpers to damage them.
#include "mkhelppic/wmfwriter.h"

#include <QByteArray>
#include <functional>

namespace fixture {

inline QByteArray bytes(const std::vector<std::uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

// A 100 x 100 picture at 100 units per inch, its contents drawn by `draw`.
inline QByteArray picture(const std::function<void(mkhelppic::WmfWriter&)>& draw) {
    mkhelppic::WmfWriter w(100, 100, 100);
    draw(w);
    return bytes(w.finish());
}

inline void setU16(QByteArray& d, qsizetype at, quint16 v) {
    d[at] = char(v & 0xFF);
    d[at + 1] = char(v >> 8);
}
inline void setU32(QByteArray& d, qsizetype at, quint32 v) {
    setU16(d, at, quint16(v & 0xFFFF));
    setU16(d, at + 2, quint16(v >> 16));
}
// Makes the placeable header's checksum right again after an edit.
inline void fixChecksum(QByteArray& d) {
    quint16 sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= quint16(quint8(d[2 * i]) | (quint8(d[2 * i + 1]) << 8));
    setU16(d, 20, sum);
}

// Offset of the first record, after both headers.
constexpr qsizetype kFirstRecord = 22 + 18;

} // namespace fixture
