#include "fonbitmaps.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QScopeGuard>

namespace fonbitmaps {
namespace {
bool dark(QRgb c) {
    return qGray(c) < 128;
}
} // namespace

QImage render(const QString& fonPath, int pixelHeight, const QByteArray& text) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib))
        return {};
    auto doneLib = qScopeGuard([lib] { FT_Done_FreeType(lib); });
    const QByteArray file = fonPath.toLocal8Bit();
    FT_Face face = nullptr;
    for (int i = 0;; ++i) {
        if (FT_New_Face(lib, file.constData(), i, &face))
            return {};
        if (face->num_fixed_sizes == 1 && face->available_sizes[0].height == pixelHeight)
            break;
        FT_Done_Face(face);
        face = nullptr;
    }
    auto doneFace = qScopeGuard([face] { FT_Done_Face(face); });
    if (face->num_charmaps < 1 || FT_Set_Charmap(face, face->charmaps[0]))
        return {};

    QImage out;
    int x = 0;
    for (char ch : text) {
        const FT_UInt index = FT_Get_Char_Index(face, quint8(ch));
        if (!index || FT_Load_Glyph(face, index, FT_LOAD_RENDER))
            return {};
        const FT_Bitmap& bm = face->glyph->bitmap;
        const int advance = int(face->glyph->advance.x >> 6);
        if (out.isNull()) {
            out = QImage(advance * int(text.size()), pixelHeight, QImage::Format_RGB32);
            out.fill(Qt::white);
        }
        for (unsigned r = 0; r < bm.rows && int(r) < pixelHeight; ++r)
            for (unsigned c = 0; c < bm.width && int(c) < advance; ++c)
                if ((bm.buffer[r * unsigned(bm.pitch) + c / 8] >> (7 - c % 8)) & 1)
                    out.setPixel(x + int(c), int(r), qRgb(0, 0, 0));
        x += advance;
    }
    return out;
}

std::optional<QPoint> findExact(const QImage& shot, const QImage& expected) {
    const QImage s = shot.convertToFormat(QImage::Format_RGB32);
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
