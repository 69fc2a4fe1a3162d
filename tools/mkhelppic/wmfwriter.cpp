/*
 * Collects metafile records as 16-bit words, and puts the two headers in front of them only at the
 * end, when the total size, largest record and object count are known. Creating and deleting
 * objects also updates a model of the player's object table, so the indexes handed to callers are
 * those the player will assign. finish() must come last, and once, because it adds the end record
 * to the stored ones.
 */
#include "wmfwriter.h"

#include <stdexcept>

namespace mkhelppic {
namespace {

// Keeps the low 16 bits: -1 becomes 0xFFFF, and values beyond 16 bits wrap.
std::uint16_t word(int v) {
    return static_cast<std::uint16_t>(v & 0xFFFF);
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

} // namespace

WmfWriter::WmfWriter(int width, int height, int unitsPerInch)
    : width_(width), height_(height), inch_(unitsPerInch) {}

// The size counts itself (two words) and the function word, hence the 3. A triangle has 1 + 6
// parameters and so takes 10 words.
void WmfWriter::record(std::uint16_t function, const std::vector<std::uint16_t>& params) {
    const std::uint32_t words = 3 + static_cast<std::uint32_t>(params.size());
    records_.push_back(word(int(words & 0xFFFF)));
    records_.push_back(word(int(words >> 16)));
    records_.push_back(function);
    records_.insert(records_.end(), params.begin(), params.end());
    if (words > maxRecord_)
        maxRecord_ = words;
}

// Takes the lowest free index, as a player does. The file does not store the index a create record
// receives, so any other choice would make later selects hit the wrong object.
int WmfWriter::takeSlot() {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i]) {
            slots_[i] = true;
            return int(i);
        }
    }
    slots_.push_back(true);
    return int(slots_.size() - 1);
}

// Coordinates go y first in these two records.
void WmfWriter::setWindowOrg(int x, int y) {
    record(0x020B, {word(y), word(x)});
}
void WmfWriter::setWindowExt(int x, int y) {
    record(0x020C, {word(y), word(x)});
}
void WmfWriter::setBkMode(int mode) {
    record(0x0102, {word(mode)});
}
void WmfWriter::setPolyFillMode(int mode) {
    record(0x0106, {word(mode)});
}

int WmfWriter::createPen(int style, int width, std::uint32_t color) {
    // The width is stored as a point whose y, the 0 here, is not used; the colour follows, low
    // word first.
    record(0x02FA,
           {word(style), word(width), 0, word(int(color & 0xFFFF)), word(int(color >> 16))});
    return takeSlot();
}

int WmfWriter::createSolidBrush(std::uint32_t color) {
    // Style 0 is a solid brush, for which the final hatch word has no meaning.
    record(0x02FC, {0, word(int(color & 0xFFFF)), word(int(color >> 16)), 0});
    return takeSlot();
}

void WmfWriter::selectObject(int index) {
    record(0x012D, {word(index)});
}

void WmfWriter::deleteObject(int index) {
    record(0x01F0, {word(index)});
    // Frees the index for the next create call; an index outside the table throws.
    slots_.at(std::size_t(index)) = false;
}

// The point count, then the points, x first, unlike the window records.
void WmfWriter::polygon(const Polygon& points) {
    std::vector<std::uint16_t> p{word(int(points.size()))};
    for (const Point& pt : points) {
        p.push_back(word(pt.x));
        p.push_back(word(pt.y));
    }
    record(0x0324, p);
    ++polygons_;
}

void WmfWriter::polyPolygon(const std::vector<Polygon>& polygons) {
    std::vector<std::uint16_t> p{word(int(polygons.size()))};
    // All the point counts come before the first point. Two triangles take 1 + 2 + 12 parameters,
    // 18 words in all.
    for (const Polygon& poly : polygons)
        p.push_back(word(int(poly.size())));
    for (const Polygon& poly : polygons) {
        for (const Point& pt : poly) {
            p.push_back(word(pt.x));
            p.push_back(word(pt.y));
        }
    }
    record(0x0538, p);
    polygons_ += int(polygons.size());
}

std::vector<std::uint8_t> WmfWriter::finish() {
    record(0x0000, {}); // end of file
    std::vector<std::uint8_t> out;
    // Placeable header; its checksum is the XOR of the ten words before it.
    const std::uint16_t head[10] = {0xCDD7,       0x9AC6,        0,           0, 0,
                                    word(width_), word(height_), word(inch_), 0, 0};
    // The first two words are the placeable key 0x9AC6CDD7, low word first. Ten words and the
    // checksum make 22 bytes.
    std::uint16_t sum = 0;
    for (std::uint16_t w : head) {
        put16(out, w);
        sum ^= w;
    }
    put16(out, sum);
    // Metafile header: type 1, 9 words, version 3.0.
    put16(out, 1);
    put16(out, 9);
    put16(out, 0x0300);
    // Counted in words, with this 9-word header but without the placeable one.
    put32(out, 9 + static_cast<std::uint32_t>(records_.size()));
    // slots_ never shrinks, so its size is the largest number of objects alive at once, which is
    // the table size a player needs.
    put16(out, word(int(slots_.size())));
    put32(out, maxRecord_);
    put16(out, 0);
    for (std::uint16_t w : records_)
        put16(out, w);
    return out;
}

} // namespace mkhelppic
