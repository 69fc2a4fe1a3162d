#pragma once
// One Windows raster font resource (FNT, version 2.0): a fixed-pitch strike
// of one pixel height, codes dfFirstChar..dfLastChar.
#include <cstdint>
#include <string>
#include <vector>

namespace mkfon {

using Bytes = std::vector<std::uint8_t>;

// A character's pixels, row by row, true for ink.
struct Glyph {
    std::vector<bool> ink; // width * height
};

struct Strike {
    std::string face;
    std::string copyright;
    int pixHeight = 0; // cell height, no internal leading
    int ascent = 0;    // baseline from the cell's top
    int width = 0;     // every cell has this width
    int charSet = 0;
    int firstChar = 0x20;
    int defaultChar = '?';
    std::vector<Glyph> glyphs; // one per code firstChar..firstChar+size-1
};

// The FNT resource bytes.
Bytes writeFnt(const Strike& s);

// Offsets inside an FNT header that other parts read.
constexpr int kFntHeaderSize = 118;
constexpr int kFntCharSetOffset = 85;
// The header part that a FONTDIR entry repeats (dfVersion..dfFace plus dfReserved).
constexpr int kFontDirEntrySize = 113;

} // namespace mkfon
