/*
 * Snaps a requested point size to the nearest fixed pixel height of the host face, with the
 * heights converted to points at the screen's resolution.
 */
#include "font/core/nearestfontsize.h"

#include <cmath>

namespace font {
namespace {
constexpr float kTwipsPerInch = 1440;
constexpr float kPointsPerInch = 72;
constexpr float kCandidatePixels[] = {10, 12, 14, 16, 22, 27};
constexpr float kInitialBestDifference = 100;
} // namespace

float NearestFontSize(float requested, const QString& face, double twipsPerPixel) {
    if (face.toUpper() != QLatin1String("TOLVANE"))
        return requested;
    // 15 twips per pixel make 96 pixels to the inch and 0.75 point to the pixel, so the candidates
    // are 7.5, 9, 10.5, 12, 16.5 and 20.25 points; a request for 11 gives 10.5.
    const float pixelsPerInch = kTwipsPerInch / float(twipsPerPixel);
    const float pointsPerPixel = kPointsPerInch / pixelsPerInch;
    float best = kInitialBestDifference;
    float result = 0;
    for (float pixels : kCandidatePixels) {
        const float candidate = pixels * pointsPerPixel;
        const float difference = std::fabs(candidate - requested);
        if (difference < best) {
            best = difference;
            result = candidate;
        }
    }
    return result;
}

} // namespace font
