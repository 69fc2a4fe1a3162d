#pragma once
// Glyphs of the bitmap faces this program loaded, in device pixels.
//
// Qt lays text out in logical pixels and draws a bitmap face's 1x glyphs
// at any device pixel ratio: on a screen scaled by 2 they come out small,
// with gaps between them. For such a face the views draw its glyphs
// themselves, from a strike whose cell is the logical cell times the ratio
// (rounded down to whole pixels): a real strike of that size where a
// companion file supplies one, otherwise the 1x strike scaled by whole
// pixels (nearest neighbour), which keeps two colours at any ratio.
#include "platform/fonts/fntstrikes.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QSize>
#include <memory>

namespace platform {

class DeviceGlyphs {
public:
    DeviceGlyphs(FntStrike strike, QSize cell, bool scaled);
    // The cell in device pixels; every glyph image has this size.
    QSize cell() const { return cell_; }
    // True when drawn from a 1x strike scaled up, false for a real strike.
    bool scaled() const { return scaled_; }
    const FntStrike& strike() const { return strike_; }
    // A code's glyph in the colour on a transparent ground, device pixel
    // ratio 1; null when the strike has none for it.
    QImage glyph(int code, QColor color) const;

private:
    FntStrike strike_;
    QSize cell_;
    bool scaled_;
    mutable QHash<quint64, QImage> cache_;
};

// Records the strikes of a font file that was added, by face.
void recordFaceStrikes(const QList<FntStrike>& strikes);
// Adds strikes of other sizes for faces already recorded, from a companion
// file. Taken for a face only when the companion agrees with the face's
// recorded strikes on every size both hold, and holds at least one of them,
// so that another font of the same name is never mixed in. The number of
// strikes taken.
int addCompanionStrikes(const QList<FntStrike>& strikes);
// Forgets every recorded strike (tests).
void forgetFaceStrikesForTesting();

// The device glyphs for a font at a device pixel ratio; null at ratio 1, and
// for a face or size with no recorded strike: Qt draws those itself.
std::shared_ptr<const DeviceGlyphs> deviceGlyphsFor(const QFont& font, qreal devicePixelRatio);

// The device cell for a logical one: each side times the ratio, rounded
// down to whole pixels (a hair of tolerance keeps 7 x 1.5 at 10).
QSize deviceCell(QSize logical, qreal devicePixelRatio);

} // namespace platform
