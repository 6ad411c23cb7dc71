/*
 * Counts and classifies pixels by colour, with Near as the tolerant comparison and IsBlack as the
 * exact one.
 */
#include "support/image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace testing_support {

int Image::Count(const std::function<bool(const Rgb&)>& matches, int x0, int y0, int x1,
                 int y1) const {
    int count = 0;
    // Clipping both bounds keeps At within the pixels; a rectangle wholly outside the image counts
    // 0.
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
            count += matches(At(x, y)) ? 1 : 0;
        }
    }
    return count;
}

bool Near(const Rgb& pixel, int r, int g, int b, int tolerance) {
    return std::abs(pixel.r - r) <= tolerance && std::abs(pixel.g - g) <= tolerance &&
           std::abs(pixel.b - b) <= tolerance;
}

bool IsScreenText(const Rgb& pixel) {
    return Near(pixel, kScreenText.r, kScreenText.g, kScreenText.b);
}

bool IsBlack(const Rgb& pixel) { return pixel.r == 0 && pixel.g == 0 && pixel.b == 0; }

// Rounds to nearest: 0.5 gives 127.5 and so 128, where truncation would give 127.
int Channel(float component) { return static_cast<int>(std::lround(component * 255.0f)); }

}  // namespace testing_support
