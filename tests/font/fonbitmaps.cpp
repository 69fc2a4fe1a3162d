/*
 * Loads one strike's glyphs through FreeType, pastes them in a row on a white image and searches a
 * screenshot for that picture. The render functions differ in how they choose the strike, whether
 * they scale its glyphs and where the left edges come from; each ends in place(). A failed load
 * gives an empty glyph list, which place() turns into a null image, so a caller must check for
 * null before it searches.
 */
#include "fonbitmaps.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QScopeGuard>

namespace fonbitmaps {
namespace {
bool dark(QRgb c) {
    return qGray(c) < 128;
}

// Each byte's glyph from the strike whose cell is `cell` (width 0: any),
// black on white, cell by cell; empty when the file has no such strike.
std::vector<QImage> glyphsOf(const QString& fonPath, QSize cell, const QByteArray& text) {
    std::vector<QImage> glyphs;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib))
        return {};
    auto doneLib = qScopeGuard([lib] { FT_Done_FreeType(lib); });
    const QByteArray file = fonPath.toLocal8Bit();
    FT_Face face = nullptr;
    // The loop has no bound of its own: it ends when FreeType refuses an index past the last face,
    // which is how a strike that is not there gets reported.
    for (int i = 0;; ++i) {
        if (FT_New_Face(lib, file.constData(), i, &face))
            return {};
        if (face->num_fixed_sizes == 1 && face->available_sizes[0].height == cell.height() &&
            (cell.width() == 0 || face->available_sizes[0].width == cell.width()))
            break;
        FT_Done_Face(face);
        face = nullptr;
    }
    // Set only after the loop, which frees the faces it rejects itself. Declared after doneLib, so
    // the face is freed before its library.
    auto doneFace = qScopeGuard([face] { FT_Done_Face(face); });
    if (face->num_charmaps < 1 || FT_Set_Charmap(face, face->charmaps[0]))
        return {};
    for (char ch : text) {
        // quint8 keeps bytes such as 0xE9 from turning negative where char is signed. Index 0
        // means no glyph, and one such byte empties the whole result.
        const FT_UInt index = FT_Get_Char_Index(face, quint8(ch));
        if (!index || FT_Load_Glyph(face, index, FT_LOAD_RENDER))
            return {};
        const FT_Bitmap& bm = face->glyph->bitmap;
        // The advance is in 1/64 pixel: 448 >> 6 is 7 pixels.
        const int advance = int(face->glyph->advance.x >> 6);
        QImage g(advance, cell.height(), QImage::Format_RGB32);
        g.fill(Qt::white);
        // One bit per pixel, highest bit first: column 10 is bit 5 of the row's byte 1. Both
        // limits keep setPixel inside the cell.
        for (unsigned r = 0; r < bm.rows && int(r) < cell.height(); ++r)
            for (unsigned c = 0; c < bm.width && int(c) < advance; ++c)
                if ((bm.buffer[r * unsigned(bm.pitch) + c / 8] >> (7 - c % 8)) & 1)
                    g.setPixel(int(c), int(r), qRgb(0, 0, 0));
        glyphs.push_back(g);
    }
    return glyphs;
}

QImage place(const std::vector<QImage>& glyphs, const std::vector<int>& lefts) {
    if (glyphs.empty() || lefts.size() < glyphs.size())
        return {};
    // Lefts 0, 7, 14 with cells 7 wide give 21 columns.
    QImage out(lefts[glyphs.size() - 1] + glyphs.back().width(), glyphs[0].height(),
               QImage::Format_RGB32);
    out.fill(Qt::white);
    // Only black is copied, so a cell that overlaps its neighbour does not wipe out ink already
    // drawn.
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        for (int y = 0; y < glyphs[i].height(); ++y)
            for (int x = 0; x < glyphs[i].width(); ++x)
                if (glyphs[i].pixel(x, y) == qRgb(0, 0, 0))
                    out.setPixel(lefts[i] + x, y, qRgb(0, 0, 0));
    return out;
}

} // namespace

QImage render(const QString& fonPath, int pixelHeight, const QByteArray& text) {
    const std::vector<QImage> glyphs = glyphsOf(fonPath, QSize(0, pixelHeight), text);
    std::vector<int> lefts;
    int x = 0;
    for (const QImage& g : glyphs) {
        lefts.push_back(x);
        x += g.width();
    }
    return place(glyphs, lefts);
}

QImage renderAt(const QString& fonPath, QSize cell, const QByteArray& text,
                const std::vector<int>& lefts) {
    return place(glyphsOf(fonPath, cell, text), lefts);
}

QImage renderScaledAt(const QString& fonPath, int pixelHeight, QSize cell, const QByteArray& text,
                      const std::vector<int>& lefts) {
    std::vector<QImage> glyphs = glyphsOf(fonPath, QSize(0, pixelHeight), text);
    // Nearest neighbour leaves pure black and white; smoothing would make greys, which place()
    // skips.
    for (QImage& g : glyphs)
        g = g.scaled(cell, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return place(glyphs, lefts);
}

std::optional<QPoint> findExact(const QImage& shot, const QImage& expected) {
    const QImage s = shot.convertToFormat(QImage::Format_RGB32);
    // Scans row by row from the top left and returns the first match. An `expected` larger than
    // the shot is never found; a null one has no pixel that could differ and matches at (0, 0).
    for (int oy = 0; oy + expected.height() <= s.height(); ++oy) {
        for (int ox = 0; ox + expected.width() <= s.width(); ++ox) {
            bool same = true;
            for (int y = 0; same && y < expected.height(); ++y)
                for (int x = 0; same && x < expected.width(); ++x)
                    same = dark(s.pixel(ox + x, oy + y)) == dark(expected.pixel(x, y));
            if (same)
                return QPoint(ox, oy);
        }
    }
    return std::nullopt;
}

} // namespace fonbitmaps
