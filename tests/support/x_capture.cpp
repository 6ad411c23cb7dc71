/*
 * Copies a window's pixels from the X server into an Image, row by row from the top, so that pixel
 * (x, y) lands at index y * width + x.
 */
#include "support/x_capture.h"

#include <X11/Xutil.h>

#include <stdexcept>

namespace testing_support {

Image CaptureWindow(Display* display, Window window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XImage* raw =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (raw == nullptr) {
        throw std::runtime_error("cannot read the window's pixels");
    }
    Image image;
    image.width = attributes.width;
    image.height = attributes.height;
    image.pixels.reserve(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(raw, x, y);
            // Red, green and blue are taken from bits 16 to 23, 8 to 15 and 0 to 7: 0x336699 gives
            // 51, 102, 153.
            image.pixels.push_back({static_cast<int>((pixel >> 16) & 0xFF),
                                    static_cast<int>((pixel >> 8) & 0xFF),
                                    static_cast<int>(pixel & 0xFF)});
        }
    }
    XDestroyImage(raw);
    return image;
}

}  // namespace testing_support
