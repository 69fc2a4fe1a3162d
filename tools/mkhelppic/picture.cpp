#include "picture.h"

#include "wmfwriter.h"

#include <cmath>

namespace mkhelppic {
namespace {

constexpr double kPi = 3.14159265358979323846;

constexpr std::uint32_t rgb(int r, int g, int b) {
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
}

Polygon rect(int l, int t, int r, int b) {
    return {{l, t}, {r, t}, {r, b}, {l, b}};
}

// Four-pointed star of outer radius r.
Polygon star(int cx, int cy, int r) {
    const int q = r / 4;
    return {{cx, cy - r}, {cx + q, cy - q}, {cx + r, cy}, {cx + q, cy + q},
            {cx, cy + r}, {cx - q, cy + q}, {cx - r, cy}, {cx - q, cy - q}};
}

// A ring segment around (cx, cy) between radii r0 and r1, from angle a0 to
// a1 (degrees, 0 pointing right, counter-clockwise on screen).
Polygon arc(int cx, int cy, int r0, int r1, double a0, double a1) {
    Polygon p;
    const int steps = 10;
    for (int i = 0; i <= steps; ++i) {
        const double a = (a0 + (a1 - a0) * i / steps) * kPi / 180;
        p.push_back(
            {cx + int(std::lround(r1 * std::cos(a))), cy - int(std::lround(r1 * std::sin(a)))});
    }
    for (int i = steps; i >= 0; --i) {
        const double a = (a0 + (a1 - a0) * i / steps) * kPi / 180;
        p.push_back(
            {cx + int(std::lround(r0 * std::cos(a))), cy - int(std::lround(r0 * std::sin(a)))});
    }
    return p;
}

// A ridge of hills from x 0 to the picture's right edge, its top line at
// base - amplitude * (a sum of two waves), closed along the bottom edge.
Polygon hills(int base, int amplitude, double phase) {
    Polygon p;
    for (int x = 0; x <= kWidthTwips; x += 242) {
        const double t = double(x) / kWidthTwips;
        const double h = 0.6 * std::sin(2 * kPi * (1.3 * t + phase)) +
                         0.4 * std::sin(2 * kPi * (3.1 * t + 2 * phase));
        p.push_back({x, base - int(std::lround(amplitude * h))});
    }
    p.push_back({kWidthTwips, kHeightTwips});
    p.push_back({0, kHeightTwips});
    return p;
}

// A small fixed pseudo-random sequence, so the picture is the same every build.
class Lcg {
public:
    int next(int range) {
        state_ = state_ * 1103515245u + 12345u;
        return int((state_ >> 16) % std::uint32_t(range));
    }

private:
    std::uint32_t state_ = 1999;
};

class Scene {
public:
    Scene() : w_(kWidthTwips, kHeightTwips, kUnitsPerInch) {
        w_.setWindowOrg(0, 0);
        w_.setWindowExt(kWidthTwips, kHeightTwips);
        w_.setBkMode(1); // transparent
        w_.setPolyFillMode(1);
        noPen_ = w_.createPen(5, 0, 0);
        w_.selectObject(noPen_);
    }

    // Fills polygons with one solid colour, the brush made and dropped here.
    template <typename Draw> void fill(std::uint32_t color, Draw draw) {
        const int brush = w_.createSolidBrush(color);
        w_.selectObject(brush);
        draw(w_);
        w_.deleteObject(brush);
    }

    void outlined(std::uint32_t color, int width, const Polygon& p) {
        const int pen = w_.createPen(0, width, color);
        w_.selectObject(pen);
        w_.polygon(p);
        w_.selectObject(noPen_);
        w_.deleteObject(pen);
    }

    WmfWriter& writer() { return w_; }

private:
    WmfWriter w_;
    int noPen_;
};

void sky(Scene& s) {
    // Deep blue at the top, a little lighter and warmer towards the horizon.
    const int bands = 24;
    for (int i = 0; i < bands; ++i) {
        const int t = kHeightTwips * i / bands, b = kHeightTwips * (i + 1) / bands;
        const int r = 8 + 20 * i / bands, g = 8 + 12 * i / bands, bl = 40 + 40 * i / bands;
        s.fill(rgb(r, g, bl), [&](WmfWriter& w) { w.polygon(rect(0, t, kWidthTwips, b + 1)); });
    }
}

void stars(Scene& s) {
    Lcg rnd;
    // Dim, bluish stars: none is bright enough to fight the yellow print.
    const std::uint32_t colors[] = {rgb(70, 80, 130), rgb(90, 90, 120), rgb(60, 90, 120)};
    for (int c = 0; c < 3; ++c) {
        s.fill(colors[c], [&](WmfWriter& w) {
            std::vector<Polygon> group;
            for (int i = 0; i < 40; ++i) {
                // One draw per statement: the order of a call's arguments is
                // unspecified, and compilers for different processors pick
                // different ones. Size first, then height, then across.
                const int r = 30 + rnd.next(50);
                const int y = 60 + rnd.next(3300);
                const int x = rnd.next(kWidthTwips);
                group.push_back(star(x, y, r));
            }
            // Every second group as one poly-polygon record, the others one by one.
            if (c == 1) {
                w.polyPolygon(group);
            } else {
                for (const Polygon& p : group)
                    w.polygon(p);
            }
        });
    }
}

void moon(Scene& s) {
    Polygon disc;
    for (int i = 0; i < 36; ++i) {
        const double a = 2 * kPi * i / 36;
        disc.push_back({6300 + int(std::lround(420 * std::cos(a))),
                        900 + int(std::lround(420 * std::sin(a)))});
    }
    s.fill(rgb(96, 96, 80), [&](WmfWriter& w) { w.polygon(disc); });
}

constexpr int kMastX = 4560;   // centre of the mast's foot
constexpr int kMastTop = 1300; // tip of the mast

void waves(Scene& s) {
    const std::uint32_t colors[] = {rgb(20, 70, 90), rgb(16, 58, 80), rgb(12, 46, 70)};
    for (int ring = 0; ring < 6; ++ring) {
        const int r0 = 300 + ring * 330, r1 = r0 + 110;
        s.fill(colors[ring % 3], [&](WmfWriter& w) {
            w.polyPolygon(
                {arc(kMastX, kMastTop, r0, r1, 110, 160), arc(kMastX, kMastTop, r0, r1, 20, 70)});
        });
    }
}

void mast(Scene& s) {
    const int foot = 4150, half = 240;
    const std::uint32_t steel = rgb(44, 48, 74);
    s.fill(steel, [&](WmfWriter& w) {
        // Two legs narrowing to the tip, with cross braces between them.
        w.polygon({{kMastX - half, foot},
                   {kMastX - half + 40, foot},
                   {kMastX + 10, kMastTop},
                   {kMastX - 10, kMastTop}});
        w.polygon({{kMastX + half - 40, foot},
                   {kMastX + half, foot},
                   {kMastX + 10, kMastTop},
                   {kMastX - 10, kMastTop}});
        const int levels = 12;
        for (int i = 0; i < levels; ++i) {
            const int y0 = foot - (foot - kMastTop) * i / levels;
            const int y1 = foot - (foot - kMastTop) * (i + 1) / levels;
            const int h0 = half - half * i / levels, h1 = half - half * (i + 1) / levels;
            w.polygon({{kMastX - h0, y0},
                       {kMastX - h0 + 20, y0},
                       {kMastX + h1, y1},
                       {kMastX + h1 - 20, y1}});
            w.polygon({{kMastX + h0 - 20, y0},
                       {kMastX + h0, y0},
                       {kMastX - h1 + 20, y1},
                       {kMastX - h1, y1}});
        }
    });
    // The beacon on the tip, outlined.
    s.fill(rgb(150, 0, 0),
           [&](WmfWriter&) { s.outlined(rgb(90, 0, 0), 15, star(kMastX, kMastTop - 60, 90)); });
    // A hut at the mast's foot.
    s.fill(rgb(40, 30, 30), [&](WmfWriter& w) {
        w.polygon({{4900, 4250}, {5500, 4250}, {5500, 3900}, {5200, 3700}, {4900, 3900}});
    });
    s.fill(rgb(110, 80, 20), [&](WmfWriter& w) { w.polygon(rect(5050, 3980, 5170, 4100)); });
}

void ground(Scene& s) {
    s.fill(rgb(12, 36, 24), [&](WmfWriter& w) { w.polygon(hills(3750, 260, 0.15)); });
    s.fill(rgb(10, 48, 22), [&](WmfWriter& w) { w.polygon(hills(4150, 200, 0.55)); });
    s.fill(rgb(8, 60, 20), [&](WmfWriter& w) { w.polygon(hills(4500, 150, 0.85)); });
    // Grass tufts along the front ridge.
    s.fill(rgb(14, 70, 26), [&](WmfWriter& w) {
        for (int x = 80; x < kWidthTwips; x += 180) {
            const int y = 4660 + (x / 180 % 3) * 40;
            w.polygon({{x, y + 100}, {x + 30, y}, {x + 60, y + 100}});
        }
    });
}

} // namespace

std::vector<std::uint8_t> drawHelpPicture() {
    Scene s;
    sky(s);
    moon(s);
    stars(s);
    waves(s);
    ground(s);
    mast(s);
    return s.writer().finish();
}

} // namespace mkhelppic
