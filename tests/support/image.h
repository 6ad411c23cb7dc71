// Pixels read back from a real window, with the origin at the top-left corner as on screen.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace testing_support {

struct Rgb {
    int r, g, b;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row by row from the top

    Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Pixels in the rectangle [x0, x1) × [y0, y1) (clipped to the image) that match.
    int Count(const std::function<bool(const Rgb&)>& matches, int x0, int y0, int x1, int y1) const;
    int Count(const std::function<bool(const Rgb&)>& matches) const {
        return Count(matches, 0, 0, width, height);
    }
};

// Screen text's colour, (0.9, 0.6, 0.6) as stored, and whether a pixel is of it (within Near's
// tolerance: bitmap text is drawn unblended, so its pixels are exact but for the driver's
// rounding).
constexpr Rgb kScreenText{230, 153, 153};
bool IsScreenText(const Rgb& pixel);
// The cleared background. Exactly zero: the clear writes zeros, while a nearly faded particle may
// come within a few levels of black and must not pass for the background.
bool IsBlack(const Rgb& pixel);

// True when every channel is within tolerance of the expected 0–255 value.
bool Near(const Rgb& pixel, int r, int g, int b, int tolerance = 3);
// The 0–255 value a colour component in [0, 1] is stored as.
int Channel(float component);

}  // namespace testing_support
