#pragma once
// The bitmap strikes of a Windows font file (.fon): an NE module whose FONT
// resources are FNT raster fonts, one pixel height each. Read so that the
// views can draw a strike's own bitmaps where Qt's font engine cannot (at
// device pixel ratios other than 1).
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <vector>

namespace platform {

// Start and length of each FONT resource of an NE module that lies wholly in
// the bytes; empty when the bytes are not one.
QList<QPair<qint64, qint64>> fntResources(const QByteArray& file);

struct FntStrike {
    QString face;
    int height = 0; // dfPixHeight: the cell, all rows of every glyph
    int width = 0;  // dfAvgWidth: the cell width of a fixed-pitch strike
    int ascent = 0;
    int firstChar = 0;
    int defaultChar = 0; // absolute code
    // One per code firstChar.., each `height` rows high and as wide as that
    // character's advance: Format_Mono, index 1 for ink.
    std::vector<QImage> glyphs;

    bool isNull() const { return glyphs.empty(); }
    // The glyph for a code; the default character's for a code outside the
    // strike; null when there is neither.
    const QImage* glyph(int code) const;
    bool operator==(const FntStrike& o) const;
};

// Every well-formed raster FNT (version 2.0 or 3.0) in the file. A resource
// whose header, character table or bitmaps do not fit is left out.
QList<FntStrike> readFntStrikes(const QByteArray& file);

} // namespace platform
