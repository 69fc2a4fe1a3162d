// mkfon: writes the host's bitmap font file from a scalable source font.
//
//   mkfon [--face NAME] [--charset N] [--scales R,R,...] SOURCE.ttf OUT.fon
//
// With --scales the file also holds, after the six strikes, one strike per
// ratio R and strike whose cell is that strike's cell times R, rounded down
// to whole pixels: the bitmaps for screens scaled by R. Such a file is a
// companion of the plain one, which the program reads itself; Qt is never
// given it.
//
// Charset 77 (Macintosh) is the default: FreeType then gives the font a
// charmap that maps codes straight to glyphs, so Qt draws its bitmaps. With
// charset 0 (ANSI), as ordinary Windows fonts have, FreeType gives it none.
#include "ne.h"
#include "raster.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr int kHeights[] = {10, 12, 14, 16, 22, 27};

int usage() {
    std::cerr << "usage: mkfon [--face NAME] [--charset N] [--scales R,R,...] SOURCE.ttf OUT.fon\n";
    return 2;
}

// "1.25,1.5,2": each ratio above 1 and at most 4; false on anything else.
bool parseScales(const std::string& text, std::vector<double>& scales) {
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        try {
            std::size_t used = 0;
            const double r = std::stod(item, &used);
            if (used != item.size() || !(r > 1 && r <= 4))
                return false;
            scales.push_back(r);
        } catch (...) {
            return false;
        }
    }
    return !scales.empty();
}

// The cell at a ratio, as the program computes it: rounded down, with a
// hair of tolerance.
int scaled(int pixels, double ratio) {
    return int(std::floor(pixels * ratio + 1e-6));
}

} // namespace

int main(int argc, char* argv[]) {
    std::string face = "TOLVANE";
    int charSet = 77;
    std::string source, output;
    std::vector<double> scales;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--face" && i + 1 < argc) {
            face = argv[++i];
        } else if (arg == "--charset" && i + 1 < argc) {
            try {
                charSet = std::stoi(argv[++i]);
            } catch (...) {
                return usage();
            }
            if (charSet < 0 || charSet > 255)
                return usage();
        } else if (arg == "--scales" && i + 1 < argc) {
            if (!parseScales(argv[++i], scales))
                return usage();
        } else if (source.empty()) {
            source = arg;
        } else if (output.empty()) {
            output = arg;
        } else {
            return usage();
        }
    }
    if (source.empty() || output.empty() || face.empty() || face.size() > 31)
        return usage();

    try {
        mkfon::Rasteriser raster(source);
        std::vector<mkfon::Bytes> fnts;
        std::string sizes;
        std::vector<std::pair<int, int>> cells; // (height, width) written so far
        auto add = [&](int height, int width) {
            for (const auto& c : cells)
                if (c == std::make_pair(height, width))
                    return;
            mkfon::Strike s = raster.render(height, width);
            s.face = face;
            s.charSet = charSet;
            s.copyright = "Glyphs: DejaVu Sans Mono (Bitstream Vera licence)";
            fnts.push_back(mkfon::writeFnt(s));
            cells.emplace_back(height, s.width);
            sizes += (sizes.empty() ? "" : ",") + std::to_string(height);
        };
        for (int h : kHeights)
            add(h, 0);
        const auto plain = cells;
        for (double r : scales)
            for (const auto& [h, w] : plain)
                add(scaled(h, r), scaled(w, r));
        const mkfon::Bytes fon =
            mkfon::writeFon(fnts, face, "FONTRES 100,72,72 : " + face + " " + sizes);
        const std::string tmp = output + ".tmp";
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(fon.data()), std::streamsize(fon.size()));
            if (!out.flush())
                throw std::runtime_error("cannot write " + tmp);
        }
        if (std::rename(tmp.c_str(), output.c_str()) != 0)
            throw std::runtime_error("cannot write " + output);
    } catch (const std::exception& e) {
        std::cerr << "mkfon: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
