/*
 * Turns an outline font into one-bit cells through FreeType. The constructor opens the face; each
 * render call then sizes it, takes the cell width from M unless one is given, and copies every
 * code's bitmap into a cell placed by the baseline. Size and loaded glyph are state of the shared
 * face, so render calls on one object must not overlap.
 */
#include "raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <stdexcept>

namespace mkfon {

// Only 0x80 to 0x9F differ from Unicode: 0x80 gives 0x20AC, 0x81 gives 0, and 0xE9 stays 0xE9.
char32_t windows1252(int code) {
    static const char32_t high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (code >= 0x80 && code < 0xA0)
        return high[code - 0x80];
    return char32_t(code);
}

struct Rasteriser::Impl {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ~Impl() {
        // The face goes first, because closing the library also frees its faces.
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }
};

Rasteriser::Rasteriser(const std::string& sourcePath) : d(new Impl) {
    if (FT_Init_FreeType(&d->lib) || FT_New_Face(d->lib, sourcePath.c_str(), 0, &d->face) ||
        !FT_IS_SCALABLE(d->face)) {
        // The destructor does not run when a constructor throws, so Impl is freed here; it
        // releases just what was opened.
        delete d;
        throw std::runtime_error("cannot load a scalable font from " + sourcePath);
    }
}

Rasteriser::~Rasteriser() {
    delete d;
}

Strike Rasteriser::render(int pixHeight, int cellWidth) {
    FT_Face face = d->face;
    // The em size at which ascent plus descent come to the cell height.
    const double asc = face->ascender;
    // FreeType gives the descender as negative below the baseline.
    const double desc = -face->descender;
    // With ascender 1900, descender -500 and 2048 units per em, a height of 16 gives 13.65, so 14;
    // the ascent below becomes 13.
    const int ppem = std::max(1, int(std::lround(pixHeight * face->units_per_EM / (asc + desc))));
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem)))
        throw std::runtime_error("cannot size the source font");

    Strike s;
    s.pixHeight = pixHeight;
    s.ascent = int(std::lround(pixHeight * asc / (asc + desc)));
    const int flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO;
    if (FT_Load_Char(face, 'M', flags))
        throw std::runtime_error("the source font has no M");
    // The advance is in 64ths of a pixel; adding 32 rounds it, so 480 (7.5 pixels) gives 8.
    const int advance = std::max(1, int((face->glyph->advance.x + 32) >> 6));
    s.width = cellWidth > 0 ? cellWidth : advance;
    const int shift = (s.width - advance) / 2;

    for (int code = s.firstChar; code <= 0xFF; ++code) {
        Glyph g;
        g.ink.assign(std::size_t(s.width) * pixHeight, false);
        const char32_t ch = windows1252(code);
        // A code without a usable glyph still adds a blank cell, which keeps the index equal to
        // code - firstChar.
        if (ch && FT_Get_Char_Index(face, ch) && !FT_Load_Char(face, ch, flags)) {
            const FT_Bitmap& bm = face->glyph->bitmap;
            const int left = face->glyph->bitmap_left + shift;
            const int top = s.ascent - face->glyph->bitmap_top;
            for (unsigned row = 0; row < bm.rows; ++row) {
                // Rows are pitch bytes apart, and the leftmost pixel is a byte's top bit.
                const unsigned char* line = bm.buffer + std::ptrdiff_t(row) * bm.pitch;
                for (unsigned col = 0; col < bm.width; ++col) {
                    if (!(line[col / 8] & (0x80 >> (col % 8))))
                        continue;
                    const int x = left + int(col);
                    const int y = top + int(row);
                    // Ink outside the cell is clipped, as the rounded size can let a glyph reach
                    // past an edge.
                    if (x >= 0 && x < s.width && y >= 0 && y < pixHeight)
                        g.ink[std::size_t(y) * s.width + x] = true;
                }
            }
        }
        s.glyphs.push_back(std::move(g));
    }
    return s;
}

} // namespace mkfon
