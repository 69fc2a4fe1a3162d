/*
 * Reads a placeable Windows metafile and replays it on a QPainter. Metafile::fromData() checks
 * both headers and walks the record chain, storing the offset, length and function of each record
 * beside a copy of the bytes; nothing is drawn then. Metafile::play() builds a fresh Player and
 * feeds it those records in order, since a record may change the mapping, fill rule, object table
 * or selected pen and brush that later shapes use. Parameters are read through Params, so a record
 * that lacks words it needs is skipped and counted while the rest still plays.
 */
#include "platform/graphics/metafile.h"

#include "platform/graphics/vbcolor.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTransform>
#include <optional>

namespace platform {
namespace {

constexpr quint32 kPlaceableKey = 0x9AC6CDD7u;

// Record functions the player understands.
enum Function : quint16 {
    META_EOF = 0x0000,
    META_SETBKMODE = 0x0102,
    META_SETPOLYFILLMODE = 0x0106,
    META_SELECTOBJECT = 0x012D,
    META_DELETEOBJECT = 0x01F0,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYPOLYGON = 0x0538,
    // Object creators that are not drawn but still take a slot in the object
    // table, so that later indexes stay right.
    META_CREATEPALETTE = 0x00F7,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEREGION = 0x06FF,
};

// Little-endian, without a bounds check: the caller must know that both bytes exist. The quint8
// casts stop a byte of 0x80 or more from being sign-extended; bytes D7 CD give 0xCDD7.
quint16 u16At(const QByteArray& d, qsizetype at) {
    return quint16(quint8(d[at]) | (quint8(d[at + 1]) << 8));
}
quint32 u32At(const QByteArray& d, qsizetype at) {
    return quint32(u16At(d, at)) | (quint32(u16At(d, at + 2)) << 16);
}

// The parameter words of one record; reads outside them give nothing.
class Params {
public:
    // A record opens with a 32-bit size and a 16-bit function, 6 bytes or 3 words, and its
    // parameters follow. fromData() refuses sizes below 3, which keeps the count from going
    // negative. The bytes are held by reference and must outlive this object.
    Params(const QByteArray& data, qsizetype offset, qsizetype words)
        : data_(data), begin_(offset + 6), count_(words - 3) {}
    qsizetype count() const { return count_; }
    std::optional<quint16> u16(qsizetype i) const {
        if (i < 0 || i >= count_)
            return std::nullopt;
        return u16At(data_, begin_ + 2 * i);
    }
    std::optional<qint16> i16(qsizetype i) const {
        const auto v = u16(i);
        return v ? std::optional<qint16>(qint16(*v)) : std::nullopt;
    }
    std::optional<quint32> u32(qsizetype i) const {
        const auto lo = u16(i), hi = u16(i + 1);
        return lo && hi ? std::optional<quint32>(*lo | (quint32(*hi) << 16)) : std::nullopt;
    }

private:
    const QByteArray& data_;
    qsizetype begin_;
    qsizetype count_;
};

// A COLORREF is 0x00BBGGRR, the form of our colour values; its high byte
// (palette flags) is not drawn.
QColor colorRef(quint32 v) {
    return vbColor(v & 0x00FFFFFFu);
}

struct GdiObject {
    enum Kind { Empty, Pen, Brush, Other } kind = Empty;
    QPen pen;
    QBrush brush;
};

std::optional<QPen> penFrom(const Params& p) {
    const auto style = p.u16(0);
    const auto width = p.i16(1);
    // Word 2 is passed over: it is the unused y half of the width, so the colour takes words 3 and
    // 4 and a pen needs five words.
    const auto color = p.u32(3);
    if (!style || !width || !color)
        return std::nullopt;
    QPen pen(colorRef(*color));
    pen.setJoinStyle(Qt::MiterJoin);
    // Width 0 is one device pixel whatever the mapping.
    pen.setWidthF(*width > 0 ? *width : 0);
    pen.setCosmetic(*width <= 0);
    switch (*style & 0x0F) {
    case 1:
        pen.setStyle(Qt::DashLine);
        break;
    case 2:
        pen.setStyle(Qt::DotLine);
        break;
    case 3:
        pen.setStyle(Qt::DashDotLine);
        break;
    case 4:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    case 5:
        pen.setStyle(Qt::NoPen);
        break;
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    return pen;
}

std::optional<QBrush> brushFrom(const Params& p) {
    const auto style = p.u16(0);
    const auto color = p.u32(1);
    const auto hatch = p.u16(3);
    if (!style || !color || !hatch)
        return std::nullopt;
    switch (*style) {
    case 0:
        return QBrush(colorRef(*color));
    case 2: {
        static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                     Qt::FDiagPattern, Qt::BDiagPattern,
                                                     Qt::CrossPattern, Qt::DiagCrossPattern};
        // The hatch value is the index into the table, so the order of its entries matters; 6 or
        // more falls back to a solid fill.
        return *hatch < std::size(hatches) ? QBrush(colorRef(*color), hatches[*hatch])
                                           : QBrush(colorRef(*color));
    }
    default:
        return QBrush(Qt::NoBrush); // hollow, or a pattern we do not draw
    }
}

// Points of a polygon starting at parameter word first; nullopt when any is
// missing.
std::optional<QPolygonF> pointsFrom(const Params& p, qsizetype first, qsizetype count) {
    // Each point takes two words, x first: three points from word 1 need 7 words in all. This test
    // is what allows the loop to dereference every i16() unchecked; it also turns away negative
    // counts.
    if (count < 2 || first + 2 * count > p.count())
        return std::nullopt;
    QPolygonF poly;
    poly.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        poly.append(QPointF(*p.i16(first + 2 * i), *p.i16(first + 2 * i + 1)));
    return poly;
}

// Drawing state while a picture plays.
class Player {
public:
    // Until a window record says otherwise, the picture's bounds fill the target. The object table
    // gets its full size here and never grows, as the file's indexes refer to its slots.
    Player(QPainter& painter, const QRectF& target, const QRect& bounds, int objects)
        : painter_(painter), target_(target), org_(bounds.topLeft()),
          ext_(bounds.width(), bounds.height()), objects_(std::size_t(objects)) {
        pen_ = QPen(Qt::black, 0);
        pen_.setCosmetic(true);
        brush_ = QBrush(Qt::white);
        applyMapping();
    }

    // True when the record was applied.
    bool run(quint16 function, const Params& p) {
        switch (function) {
        case META_SETWINDOWORG:
            return setWindow(p, org_, false);
        case META_SETWINDOWEXT:
            return setWindow(p, ext_, true);
        case META_SETPOLYFILLMODE: {
            const auto mode = p.u16(0);
            if (!mode || (*mode != 1 && *mode != 2))
                return false;
            fillRule_ = *mode == 2 ? Qt::WindingFill : Qt::OddEvenFill;
            return true;
        }
        case META_SETBKMODE:
            return p.u16(0).has_value(); // fills here are solid
        case META_CREATEPENINDIRECT: {
            const auto pen = penFrom(p);
            return pen && create({GdiObject::Pen, *pen, {}});
        }
        case META_CREATEBRUSHINDIRECT: {
            const auto brush = brushFrom(p);
            return brush && create({GdiObject::Brush, {}, *brush});
        }
        case META_CREATEPALETTE:
        case META_DIBCREATEPATTERNBRUSH:
        case META_CREATEPATTERNBRUSH:
        case META_CREATEFONTINDIRECT:
        case META_CREATEREGION:
            return create({GdiObject::Other, {}, {}});
        case META_SELECTOBJECT:
            return select(p);
        case META_DELETEOBJECT: {
            const auto i = p.u16(0);
            if (!i || *i >= objects_.size() || objects_[*i].kind == GdiObject::Empty)
                return false;
            // Selecting copies the pen or brush, so deleting the selected object does not change
            // what is drawn next. The slot is free again: with 0, 1 and 2 in use, deleting 1 makes
            // the next creation take 1.
            objects_[*i] = {};
            return true;
        }
        case META_POLYGON: {
            const auto n = p.i16(0);
            const auto poly = n ? pointsFrom(p, 1, *n) : std::nullopt;
            if (!poly)
                return false;
            painter_.setPen(pen_);
            painter_.setBrush(brush_);
            painter_.drawPolygon(*poly, fillRule_);
            return true;
        }
        case META_POLYPOLYGON:
            return polyPolygon(p);
        default:
            return false;
        }
    }

private:
    bool setWindow(const Params& p, QPointF& value, bool extent) {
        // These records store y before x, unlike the points of a polygon. A zero extent is refused
        // because applyMapping() divides by it; a negative one is kept and mirrors that axis.
        const auto y = p.i16(0), x = p.i16(1);
        if (!x || !y || (extent && (*x == 0 || *y == 0)))
            return false;
        value = QPointF(*x, *y);
        applyMapping();
        return true;
    }

    // Qt applies the last call to a point first: subtract the origin, scale the window to the
    // target, move to the target's corner. With origin 50, extent 100 and a target 200 wide at 10,
    // x 75 becomes 25, then 50, then 60. setTransform() replaces the painter's world transform, so
    // the caller's own has no effect on target.
    void applyMapping() {
        QTransform t;
        t.translate(target_.left(), target_.top());
        t.scale(target_.width() / ext_.x(), target_.height() / ext_.y());
        t.translate(-org_.x(), -org_.y());
        painter_.setTransform(t);
    }

    bool create(const GdiObject& object) {
        // A new object takes the lowest free slot; with none free it is lost.
        for (auto& slot : objects_) {
            if (slot.kind == GdiObject::Empty) {
                slot = object;
                return true;
            }
        }
        return false;
    }

    bool select(const Params& p) {
        const auto i = p.u16(0);
        if (!i || *i >= objects_.size())
            return false;
        const GdiObject& o = objects_[*i];
        if (o.kind == GdiObject::Pen)
            pen_ = o.pen;
        else if (o.kind == GdiObject::Brush)
            brush_ = o.brush;
        return o.kind == GdiObject::Pen || o.kind == GdiObject::Brush;
    }

    bool polyPolygon(const Params& p) {
        const auto n = p.u16(0);
        if (!n || *n == 0 || 1 + qsizetype(*n) > p.count())
            return false;
        // All polygons go into one path so that the fill rule works across them: with the odd-even
        // rule an inner outline cuts a hole. Painting waits until every polygon has been read, so
        // a bad one leaves nothing half drawn.
        QPainterPath path;
        path.setFillRule(fillRule_);
        // Word 0 holds the number of polygons, then come their point counts, then all the points.
        // For counts 4 and 3 the points begin at word 3, the second polygon at 3 + 8 = 11, and the
        // record needs 17 words.
        qsizetype at = 1 + *n;
        for (qsizetype k = 0; k < *n; ++k) {
            const qint16 count = *p.i16(1 + k);
            const auto poly = pointsFrom(p, at, count);
            if (!poly)
                return false;
            path.addPolygon(*poly);
            path.closeSubpath();
            at += 2 * qsizetype(count);
        }
        painter_.setPen(pen_);
        painter_.setBrush(brush_);
        painter_.drawPath(path);
        return true;
    }

    QPainter& painter_;
    QRectF target_;
    QPointF org_;
    QPointF ext_;
    std::vector<GdiObject> objects_;
    QPen pen_;
    QBrush brush_;
    Qt::FillRule fillRule_ = Qt::OddEvenFill;
};

} // namespace

Metafile Metafile::fromData(QByteArrayView view) {
    Metafile m;
    auto fail = [&m](Error e) {
        m = Metafile();
        m.error_ = e;
        return m;
    };
    if (view.size() > kMaxBytes)
        return fail(Error::TooLarge);
    // Past this test both headers are known to be present, which the unchecked u16At() and u32At()
    // calls on them rely on.
    if (view.size() < kPlaceableHeaderBytes + kMetaHeaderBytes)
        return fail(Error::TooShort);
    m.data_ = view.toByteArray();
    const QByteArray& d = m.data_;

    if (u32At(d, 0) != kPlaceableKey)
        return fail(Error::BadKey);
    // The checksum is the XOR of the ten words before it, bytes 0 to 19.
    quint16 sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= u16At(d, 2 * i);
    if (sum != u16At(d, 20))
        return fail(Error::BadChecksum);
    const int left = qint16(u16At(d, 6)), top = qint16(u16At(d, 8));
    const int right = qint16(u16At(d, 10)), bottom = qint16(u16At(d, 12));
    m.inch_ = u16At(d, 14);
    if (right <= left || bottom <= top || m.inch_ == 0)
        return fail(Error::BadBounds);
    // QRect counts both corners as inside, hence the minus 1: left 0 and right 100 give a width of
    // 100.
    m.bounds_ = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));

    const qsizetype h = kPlaceableHeaderBytes;
    const quint16 type = u16At(d, h), headerWords = u16At(d, h + 2), version = u16At(d, h + 4);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
        return fail(Error::BadHeader);
    m.objectCount_ = u16At(d, h + 10);

    qsizetype at = h + kMetaHeaderBytes;
    for (;;) {
        if (at + 6 > d.size())
            return fail(Error::NoEnd);
        // The size counts 16-bit words and includes the record's own header: a four-point polygon
        // has 3 + 1 + 8 = 12 words, 24 bytes. Under 3 words is refused, as a size of 0 would not
        // move the loop forward.
        const quint32 words = u32At(d, at);
        const quint16 function = u16At(d, at + 4);
        // 64-bit arithmetic: a size near 2^32 words must not wrap.
        if (words < 3 || qint64(words) * 2 > qint64(d.size() - at))
            return fail(Error::BadRecord);
        if (int(m.records_.size()) >= kMaxRecords)
            return fail(Error::TooLarge);
        // The end record is stored as well, and reaching it is the only way to succeed; bytes
        // after it are not looked at.
        m.records_.push_back({at, qsizetype(words), function});
        if (function == META_EOF)
            break;
        at += qsizetype(words) * 2;
    }
    return m;
}

QSizeF Metafile::sizeInTwips() const {
    if (inch_ == 0)
        return {};
    // 1440 twips make an inch: bounds 1000 units wide at 500 units per inch give 2880.
    return QSizeF(bounds_.width() * 1440.0 / inch_, bounds_.height() * 1440.0 / inch_);
}

Metafile::PlayStats Metafile::play(QPainter& painter, const QRectF& target) const {
    PlayStats stats;
    if (isNull() || target.isEmpty())
        return stats;
    // Player changes the painter's transform, pen and brush; the matching restore() gives the
    // painter back as the caller had it.
    painter.save();
    Player player(painter, target, bounds_, objectCount_);
    for (const Record& r : records_) {
        if (r.function == META_EOF)
            break;
        const Params params(data_, r.offset, r.words);
        const bool drawing = r.function == META_POLYGON || r.function == META_POLYPOLYGON;
        if (!player.run(r.function, params))
            ++stats.skipped;
        else if (drawing)
            ++stats.drawn;
        else
            ++stats.handled;
    }
    painter.restore();
    return stats;
}

} // namespace platform
