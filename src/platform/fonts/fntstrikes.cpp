/*
 * Finds the raster fonts inside a Windows .fon file and unpacks them into one-bit images.
 * fntResources walks the module's resource table for the byte range of each font, readFnt parses
 * one such range on its own, and readFntStrikes keeps the results that have glyphs. Multi-byte
 * numbers are little-endian, and the small readers give 0 for bytes outside the data. A strike
 * without glyphs is the sign of a rejected font throughout.
 */
#include "platform/fonts/fntstrikes.h"

namespace platform {
namespace {

constexpr unsigned kRtFont = 0x8008;
constexpr qint64 kV2Header = 118;
constexpr qint64 kV3Header = 148;
// Far beyond any screen font; bounds the work a damaged header can ask for.
constexpr int kMaxCell = 512;

unsigned u8(const QByteArray& b, qint64 at) {
    return at >= 0 && at < b.size() ? quint8(b[at]) : 0;
}
unsigned u16(const QByteArray& b, qint64 at) {
    return u8(b, at) | u8(b, at + 1) << 8;
}
quint32 u32(const QByteArray& b, qint64 at) {
    return u16(b, at) | quint32(u16(b, at + 2)) << 16;
}

// FNT keeps a glyph as columns of bytes, 8 pixels wide and the cell high,
// left column first; the leftmost pixel is the byte's top bit.
QImage glyphAt(const QByteArray& fnt, qint64 at, int width, int height) {
    // A glyph 10 wide and 13 high takes 2 columns, 26 bytes. Its pixel at x 9, y 3 is in byte 13 +
    // 3 = 16, under mask 0x40.
    const qint64 columns = (width + 7) / 8;
    if (at < 0 || at + columns * height > fnt.size())
        return {};
    QImage g(width, height, QImage::Format_Mono);
    g.setColorTable({qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 255)});
    // A new QImage has undefined pixels, and the loop below sets only the ink.
    g.fill(0);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (u8(fnt, at + (x / 8) * height + y) & (0x80u >> (x % 8)))
                g.setPixel(x, y, 1);
    return g;
}

FntStrike readFnt(const QByteArray& fnt) {
    const unsigned version = u16(fnt, 0);
    // Version 3.0 has a longer header and 6-byte table entries with a 32-bit bitmap offset;
    // version 2.0 entries are 4 bytes with a 16-bit offset. Both start with a 16-bit width.
    const qint64 header = version == 0x300 ? kV3Header : kV2Header;
    const qint64 entry = version == 0x300 ? 6 : 4;
    FntStrike s;
    if ((version != 0x200 && version != 0x300) || fnt.size() < header || (u16(fnt, 66) & 1))
        return s; // not a raster font
    s.height = int(u16(fnt, 88));
    s.width = int(u16(fnt, 91));
    s.ascent = int(u16(fnt, 74));
    s.firstChar = int(u8(fnt, 95));
    const int lastChar = int(u8(fnt, 96));
    // The file stores the default character relative to the first one: first 32 and stored 96 give
    // 128.
    s.defaultChar = s.firstChar + int(u8(fnt, 97));
    if (s.height < 1 || s.height > kMaxCell || lastChar < s.firstChar)
        return s;
    const quint32 faceAt = u32(fnt, 105);
    for (qint64 p = faceAt; p < fnt.size() && fnt[p] && p < faceAt + 64; ++p)
        s.face.append(QLatin1Char(fnt[p]));

    // Collected in a local, so that any early return leaves s.glyphs empty and the whole strike is
    // dropped, not half filled.
    std::vector<QImage> glyphs;
    for (int code = s.firstChar; code <= lastChar; ++code) {
        const qint64 e = header + (code - s.firstChar) * entry;
        if (e + entry > fnt.size())
            return s;
        const int width = int(u16(fnt, e));
        const qint64 at = version == 0x300 ? qint64(u32(fnt, e + 2)) : qint64(u16(fnt, e + 2));
        if (width > kMaxCell)
            return s;
        // A character of width 0 still gets a null image, which keeps the index equal to code
        // minus firstChar.
        QImage g = width > 0 ? glyphAt(fnt, at, width, s.height) : QImage();
        if (width > 0 && g.isNull())
            return s;
        glyphs.push_back(std::move(g));
    }
    s.glyphs = std::move(glyphs);
    return s;
}

} // namespace

QList<QPair<qint64, qint64>> fntResources(const QByteArray& b) {
    QList<QPair<qint64, qint64>> fonts;
    if (b.size() < 64 || b[0] != 'M' || b[1] != 'Z')
        return fonts;
    const qint64 ne = u32(b, 0x3C);
    if (ne + 64 > b.size() || b[ne] != 'N' || b[ne + 1] != 'E')
        return fonts;
    qint64 p = ne + u16(b, ne + 36);
    const qint64 end = ne + u16(b, ne + 38);
    if (end > b.size() || p + 2 > end)
        return fonts;
    const unsigned shift = u16(b, p);
    if (shift > 16)
        return fonts;
    p += 2;
    while (p + 8 <= end) {
        const unsigned type = u16(b, p);
        if (type == 0)
            break;
        const unsigned count = u16(b, p + 2);
        p += 8;
        // Entries of other types are stepped over one by one, because the next type's block starts
        // right behind them.
        for (unsigned i = 0; i < count && p + 12 <= end; ++i, p += 12) {
            if (type != kRtFont)
                continue;
            // Only a resource that lies wholly in the file, as its own
            // header gives its size.
            const qint64 at = qint64(u16(b, p)) << shift;
            // The table counts in units of 1 << shift bytes: with shift 4, a length of 0x20 is 512
            // bytes. The font's own size may be smaller, since the table can only state whole
            // units.
            const qint64 len = qint64(u16(b, p + 2)) << shift;
            const qint64 size = u32(b, at + 2);
            if (at + kV2Header <= b.size() && size >= kV2Header && size <= len &&
                at + size <= b.size())
                fonts.append({at, size});
        }
    }
    return fonts;
}

const QImage* FntStrike::glyph(int code) const {
    for (int c : {code, defaultChar}) {
        const int i = c - firstChar;
        if (i >= 0 && i < int(glyphs.size()) && !glyphs[std::size_t(i)].isNull())
            return &glyphs[std::size_t(i)];
    }
    return nullptr;
}

// Glyphs are compared by their pixels, so addCompanionStrikes turns down a companion when one dot
// of a shared size differs.
bool FntStrike::operator==(const FntStrike& o) const {
    return face.compare(o.face, Qt::CaseInsensitive) == 0 && height == o.height &&
           width == o.width && ascent == o.ascent && firstChar == o.firstChar &&
           defaultChar == o.defaultChar && glyphs == o.glyphs;
}

QList<FntStrike> readFntStrikes(const QByteArray& file) {
    QList<FntStrike> strikes;
    for (const auto& [at, len] : fntResources(file)) {
        // The copy makes offsets count from the font's own start and keeps readFnt's bounds checks
        // within this one resource.
        FntStrike s = readFnt(file.mid(at, len));
        if (!s.isNull())
            strikes.append(std::move(s));
    }
    return strikes;
}

} // namespace platform
