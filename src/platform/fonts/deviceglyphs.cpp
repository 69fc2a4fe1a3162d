/*
 * Keeps the bitmap strikes of loaded faces in one registry for the whole program and turns them
 * into coloured glyph images for a device pixel ratio. recordFaceStrikes has to come first,
 * because addCompanionStrikes extends only faces that are already there. deviceGlyphsFor picks a
 * strike for a font and remembers the outcome; both ways of adding strikes drop what was
 * remembered, since a new strike may fit better. Nothing here takes a lock, so calls that share
 * the registry must not overlap.
 */
#include "platform/fonts/deviceglyphs.h"

#include <QFontInfo>
#include <cmath>
#include <map>

namespace platform {
namespace {

struct Registry {
    // Face in upper case -> its strikes, 1x ones first.
    QHash<QString, QList<FntStrike>> faces;
    // (face, logical height, ratio) -> glyphs, built once.
    std::map<std::tuple<QString, int, qreal>, std::shared_ptr<const DeviceGlyphs>> sets;
};

Registry& registry() {
    static Registry r;
    return r;
}

const FntStrike* findStrike(const QList<FntStrike>& strikes, QSize cell) {
    for (const FntStrike& s : strikes)
        if (s.width == cell.width() && s.height == cell.height())
            return &s;
    return nullptr;
}

} // namespace

DeviceGlyphs::DeviceGlyphs(FntStrike strike, QSize cell, bool scaled)
    : strike_(std::move(strike)), cell_(cell), scaled_(scaled) {}

QImage DeviceGlyphs::glyph(int code, QColor color) const {
    // The low 32 bits hold the colour and the 16 above them the code plus one.
    const quint64 key = quint64(quint16(code + 1)) << 32 | color.rgba();
    if (const auto it = cache_.constFind(key); it != cache_.constEnd())
        return *it;
    const QImage* g = strike_.glyph(code);
    QImage out;
    if (g) {
        // A glyph narrower than the cell keeps its own width, scaled alike.
        const int width =
            scaled_ ? cell_.width() * g->width() / std::max(1, strike_.width) : g->width();
        // With a strike 8 wide and a cell 12 wide, a glyph 5 wide becomes 12 * 5 / 8 = 7.
        QImage mono = scaled_ ? g->scaled(width, cell_.height(), Qt::IgnoreAspectRatio,
                                          Qt::FastTransformation)
                              : *g;
        mono.setColorTable({qRgba(0, 0, 0, 0), color.rgba()});
        out = mono.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // A null image is stored too, so a code without a glyph is looked up once per colour.
    cache_.insert(key, out);
    return out;
}

void recordFaceStrikes(const QList<FntStrike>& strikes) {
    Registry& r = registry();
    for (const FntStrike& s : strikes) {
        QList<FntStrike>& list = r.faces[s.face.toUpper()];
        // The first strike of a size wins, so recording the same file twice adds nothing.
        if (!findStrike(list, QSize(s.width, s.height)))
            list.append(s);
    }
    r.sets.clear();
}

int addCompanionStrikes(const QList<FntStrike>& strikes) {
    Registry& r = registry();
    QHash<QString, QList<const FntStrike*>> byFace;
    for (const FntStrike& s : strikes)
        byFace[s.face.toUpper()].append(&s);
    int taken = 0;
    for (auto it = byFace.cbegin(); it != byFace.cend(); ++it) {
        const auto face = r.faces.find(it.key());
        if (face == r.faces.end())
            continue;
        // If a face is recorded at 8 x 13 and the companion holds 8 x 13 and 16 x 26, shared is 1;
        // 16 x 26 is taken only when the two 8 x 13 strikes are equal.
        int shared = 0;
        bool agrees = true;
        for (const FntStrike* s : it.value()) {
            if (const FntStrike* own = findStrike(*face, QSize(s->width, s->height))) {
                ++shared;
                agrees = agrees && *own == *s;
            }
        }
        if (!agrees || shared == 0)
            continue;
        for (const FntStrike* s : it.value()) {
            if (!findStrike(*face, QSize(s->width, s->height))) {
                face->append(*s);
                ++taken;
            }
        }
    }
    r.sets.clear();
    return taken;
}

void forgetFaceStrikesForTesting() {
    registry().faces.clear();
    registry().sets.clear();
}

QSize deviceCell(QSize logical, qreal ratio) {
    constexpr qreal kTolerance = 1e-6;
    // A product that should be whole but lands at 12.9999999999 still gives 13.
    return QSize(int(std::floor(logical.width() * ratio + kTolerance)),
                 int(std::floor(logical.height() * ratio + kTolerance)));
}

std::shared_ptr<const DeviceGlyphs> deviceGlyphsFor(const QFont& font, qreal ratio) {
    if (ratio == 1 || ratio <= 0)
        return nullptr;
    Registry& r = registry();
    if (r.faces.isEmpty())
        return nullptr;
    // QFontInfo tells which font was really matched, so a substituted face is looked up under its
    // own name.
    const QFontInfo info(font);
    const QString face = info.family().toUpper();
    const auto strikes = r.faces.constFind(face);
    if (strikes == r.faces.constEnd())
        return nullptr;
    const int height = info.pixelSize();
    const auto key = std::make_tuple(face, height, ratio);
    if (const auto it = r.sets.find(key); it != r.sets.end())
        return it->second;

    // The 1x strike that Qt lays the text out with: the first of that height.
    const FntStrike* base = nullptr;
    for (const FntStrike& s : *strikes)
        if (s.height == height) {
            base = &s;
            break;
        }
    std::shared_ptr<const DeviceGlyphs> set;
    if (base) {
        const QSize cell = deviceCell(QSize(base->width, base->height), ratio);
        // At ratio 1.05 a 7 x 13 cell rounds back to 7 x 13 and the search finds base itself,
        // which then goes through the scaled branch. A ratio that shrinks a side to 0 leaves the
        // set null.
        if (const FntStrike* real = findStrike(*strikes, cell); real && real != base)
            set = std::make_shared<DeviceGlyphs>(*real, cell, false);
        else if (cell.width() >= 1 && cell.height() >= 1)
            set = std::make_shared<DeviceGlyphs>(*base, cell, true);
    }
    r.sets[key] = set;
    return set;
}

} // namespace platform
