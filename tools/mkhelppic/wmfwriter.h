#pragma once
// Writes a placeable Windows metafile: the 22-byte placeable header, the
// metafile header and the records, all little-endian 16-bit words.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mkhelppic {

struct Point {
    int x;
    int y;
};
using Polygon = std::vector<Point>;

class WmfWriter {
public:
    // Bounding box 0, 0 to width, height in units of 1/unitsPerInch inch.
    WmfWriter(int width, int height, int unitsPerInch);

    void setWindowOrg(int x, int y);
    void setWindowExt(int x, int y);
    void setBkMode(int mode);
    void setPolyFillMode(int mode);
    // Colours are 0x00BBGGRR. Each returns the object's table index.
    int createPen(int style, int width, std::uint32_t color);
    int createSolidBrush(std::uint32_t color);
    void selectObject(int index);
    void deleteObject(int index);
    void polygon(const Polygon& points);
    void polyPolygon(const std::vector<Polygon>& polygons);

    int polygonCount() const { return polygons_; }
    // The whole file, the end-of-file record added.
    std::vector<std::uint8_t> finish();

private:
    void record(std::uint16_t function, const std::vector<std::uint16_t>& params);
    int takeSlot();

    int width_, height_, inch_;
    std::vector<std::uint16_t> records_;
    std::vector<bool> slots_;
    std::uint32_t maxRecord_ = 0;
    int polygons_ = 0;
};

} // namespace mkhelppic
