#pragma once
// Rasterises a scalable font with FreeType into fixed-pitch strikes.
#include "fnt.h"

namespace mkfon {

class Rasteriser {
public:
    explicit Rasteriser(const std::string& sourcePath); // throws on failure
    ~Rasteriser();
    Rasteriser(const Rasteriser&) = delete;
    Rasteriser& operator=(const Rasteriser&) = delete;

    // A strike whose cell is exactly pixHeight high: the source's ascent and
    // descent fill it, with no internal leading. Codes 0x20..0xFF are drawn
    // as their Windows-1252 characters; the five undefined codes stay blank.
    // A cellWidth above 0 gives every cell that width instead of the
    // source's advance, the glyphs centred in it.
    Strike render(int pixHeight, int cellWidth = 0);

private:
    struct Impl;
    Impl* d;
};

// The Unicode character of a Windows-1252 code, or 0 for an undefined one.
char32_t windows1252(int code);

} // namespace mkfon
