#include "fnt.h"

#include <stdexcept>

namespace mkfon {
namespace {

void put8(Bytes& b, std::size_t at, unsigned v) {
    b.at(at) = std::uint8_t(v);
}
void put16(Bytes& b, std::size_t at, unsigned v) {
    put8(b, at, v & 0xFF);
    put8(b, at + 1, (v >> 8) & 0xFF);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// FNT stores a glyph as columns of bytes, 8 pixels wide and the cell high,
// left column first, top row first in each; the leftmost pixel is the MSB.
void appendColumns(Bytes& out, const Glyph& g, int width, int height) {
    const int columns = (width + 7) / 8;
    for (int c = 0; c < columns; ++c) {
        for (int y = 0; y < height; ++y) {
            unsigned byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = c * 8 + bit;
                if (x < width && g.ink.at(std::size_t(y) * width + x))
                    byte |= 0x80u >> bit;
            }
            out.push_back(std::uint8_t(byte));
        }
    }
}

} // namespace

Bytes writeFnt(const Strike& s) {
    const int count = int(s.glyphs.size());
    const int lastChar = s.firstChar + count - 1;
    if (count < 1 || lastChar > 0xFF || s.width < 1 || s.pixHeight < 1)
        throw std::invalid_argument("strike out of range");

    // Header, then the character table (one extra entry ends it), then the
    // bitmaps, then the face name.
    const std::size_t tableAt = kFntHeaderSize;
    const std::size_t bitsAt = tableAt + std::size_t(count + 1) * 4;
    Bytes out(bitsAt, 0);
    const std::size_t glyphBytes = std::size_t((s.width + 7) / 8) * s.pixHeight;
    for (int i = 0; i <= count; ++i) {
        // The extra entry is an absolute space; Windows reads it as such.
        const std::size_t at = out.size();
        put16(out, tableAt + std::size_t(i) * 4, unsigned(s.width));
        put16(out, tableAt + std::size_t(i) * 4 + 2, unsigned(at));
        if (i < count)
            appendColumns(out, s.glyphs[std::size_t(i)], s.width, s.pixHeight);
        else
            out.resize(out.size() + glyphBytes, 0);
    }
    const std::size_t faceAt = out.size();
    out.insert(out.end(), s.face.begin(), s.face.end());
    out.push_back(0);
    if (out.size() > 0xFFFF)
        throw std::length_error("a version 2.0 FNT holds at most 64 KiB");

    put16(out, 0, 0x0200);                    // dfVersion
    put32(out, 2, std::uint32_t(out.size())); // dfSize
    for (std::size_t i = 0; i < s.copyright.size() && i < 60; ++i)
        put8(out, 6 + i, std::uint8_t(s.copyright[i]));
    put16(out, 66, 0); // dfType: raster
    // Points at 72 dpi equal pixels, so a point size maps to exactly one strike.
    put16(out, 68, unsigned(s.pixHeight)); // dfPoints
    put16(out, 70, 72);                    // dfVertRes
    put16(out, 72, 72);                    // dfHorizRes
    put16(out, 74, unsigned(s.ascent));    // dfAscent
    put16(out, 76, 0);                     // dfInternalLeading
    put16(out, 78, 0);                     // dfExternalLeading
    put8(out, 80, 0);                      // dfItalic
    put8(out, 81, 0);                      // dfUnderline
    put8(out, 82, 0);                      // dfStrikeOut
    put16(out, 83, 400);                   // dfWeight: regular
    put8(out, kFntCharSetOffset, unsigned(s.charSet));
    put16(out, 86, unsigned(s.width));     // dfPixWidth: fixed pitch
    put16(out, 88, unsigned(s.pixHeight)); // dfPixHeight
    put8(out, 90, 0x30);                   // FF_MODERN, fixed pitch (low bit clear)
    put16(out, 91, unsigned(s.width));     // dfAvgWidth
    put16(out, 93, unsigned(s.width));     // dfMaxWidth
    put8(out, 95, unsigned(s.firstChar));
    put8(out, 96, unsigned(lastChar));
    put8(out, 97, unsigned(s.defaultChar - s.firstChar));   // relative to dfFirstChar
    put8(out, 98, unsigned(' ' - s.firstChar));             // dfBreakChar, relative too
    put16(out, 99, unsigned(((s.width + 7) / 8 + 1) & ~1)); // dfWidthBytes: a row, even
    put32(out, 101, 0);                                     // dfDevice: none
    put32(out, 105, std::uint32_t(faceAt));                 // dfFace
    put32(out, 109, 0);                                     // dfBitsPointer: set when loaded
    put32(out, 113, std::uint32_t(bitsAt));                 // dfBitsOffset
    put8(out, 117, 0);                                      // dfReserved
    return out;
}

} // namespace mkfon
