// mkfon: writes the host's bitmap font file from a scalable source font.
//
//   mkfon [--face NAME] [--charset N] SOURCE.ttf OUT.fon
//
// Charset 77 (Macintosh) is the default: FreeType then gives the font a
// charmap that maps codes straight to glyphs, so Qt draws its bitmaps. With
// charset 0 (ANSI), as ordinary Windows fonts have, FreeType gives it none.
#include "ne.h"
#include "raster.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

constexpr int kHeights[] = {10, 12, 14, 16, 22, 27};

int usage() {
    std::cerr << "usage: mkfon [--face NAME] [--charset N] SOURCE.ttf OUT.fon\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    std::string face = "TOLVANE";
    int charSet = 77;
    std::string source, output;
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
        for (int h : kHeights) {
            mkfon::Strike s = raster.render(h);
            s.face = face;
            s.charSet = charSet;
            s.copyright = "Glyphs: DejaVu Sans Mono (Bitstream Vera licence)";
            fnts.push_back(mkfon::writeFnt(s));
            sizes += (sizes.empty() ? "" : ",") + std::to_string(h);
        }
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
