#pragma once
// A line of text as a .fon file's own bitmaps draw it, read with FreeType:
// the reference that a view's pixels are compared against.
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>
#include <optional>
#include <vector>

namespace fonbitmaps {

// The strike of the given pixel height drawn for the bytes, black ink on
// white, one cell after another; a null image when the file has no such strike.
QImage render(const QString& fonPath, int pixelHeight, const QByteArray& text);
// The strike whose cell is `cell` (height, and width unless 0), each byte's
// glyph with its left edge at the given column; the image is as wide as the
// last column plus one cell. Null when the file has no such strike.
QImage renderAt(const QString& fonPath, QSize cell, const QByteArray& text,
                const std::vector<int>& lefts);
// The 1x strike's glyphs scaled by whole pixels (nearest neighbour) to
// `cell`, placed as renderAt places them.
QImage renderScaledAt(const QString& fonPath, int pixelHeight, QSize cell, const QByteArray& text,
                      const std::vector<int>& lefts);

// Where the ink of `expected` appears exactly (every pixel of its rectangle,
// dark or light alike) in `shot`; null when nowhere.
std::optional<QPoint> findExact(const QImage& shot, const QImage& expected);

} // namespace fonbitmaps
