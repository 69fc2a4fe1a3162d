#pragma once
// A line of text as a .fon file's own bitmaps draw it, read with FreeType:
// the reference that a view's pixels are compared against.
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>
#include <optional>

namespace fonbitmaps {

// The strike of the given pixel height drawn for the bytes, black ink on
// white, one cell after another; a null image when the file has no such strike.
QImage render(const QString& fonPath, int pixelHeight, const QByteArray& text);

// Where the ink of `expected` appears exactly (every pixel of its rectangle,
// dark or light alike) in `shot`; null when nowhere.
std::optional<QPoint> findExact(const QImage& shot, const QImage& expected);

} // namespace fonbitmaps
