#include <GL/freeglut.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "shell/platform.h"

namespace {

// The X protocol carries a window's width and height in 16 bits; a larger size would wrap.
constexpr unsigned kLargestXSize = 65535;

// The size the geometry text gives for one dimension, or the default where it gives none or 0.
int Dimension(int mask, int bit, unsigned parsed, int fallback) {
    if ((mask & bit) == 0 || parsed == 0) {
        return fallback;
    }
    return static_cast<int>(std::min(parsed, kLargestXSize));
}

// The geometry text as XParseGeometry reads it. X's own parser refuses a width with an empty height
// ("800x", "800x+0+0"), which asks for the default height just as a height alone ("x600") asks for
// the default width; without its "x" it reads as the width alone.
std::string Normalised(const char* geometryText) {
    std::string text(geometryText);
    const size_t x = text.find_first_of("xX");
    const auto digit = [&](size_t i) {
        return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    };
    if (x != std::string::npos && x > 0 && digit(x - 1) && !digit(x + 1)) {
        text.erase(x, 1);
    }
    return text;
}

}  // namespace

WindowGeometry TakeWindowGeometry(int* argc, char** argv, int defaultWidth, int defaultHeight) {
    WindowGeometry geometry{defaultWidth, defaultHeight};
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], "-geometry") != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        if (i + 1 == *argc) {
            std::fprintf(stderr, "kestover: ignored -geometry: no WIDTHxHEIGHT+X+Y after it\n");
            continue;
        }
        const char* geometryText = argv[++i];
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        const int mask = XParseGeometry(Normalised(geometryText).c_str(), &x, &y, &width, &height);
        if (mask == NoValue) {
            std::fprintf(stderr,
                         "kestover: ignored -geometry \"%s\": not of the form WIDTHxHEIGHT+X+Y\n",
                         geometryText);
            continue;
        }
        geometry = WindowGeometry{Dimension(mask, WidthValue, width, defaultWidth),
                                  Dimension(mask, HeightValue, height, defaultHeight)};
        geometry.placed = (mask & XValue) != 0 && (mask & YValue) != 0;
        geometry.x = x;
        geometry.y = y;
        geometry.fromRight = (mask & XNegative) != 0;
        geometry.fromBottom = (mask & YNegative) != 0;
    }
    argv[kept] = nullptr;
    *argc = kept;
    return geometry;
}

void ApplyWindowGeometry(const WindowGeometry& geometry) {
    glutInitWindowSize(geometry.width, geometry.height);
    if (!geometry.placed) {
        return;
    }
    // XParseGeometry gives an offset from the right or bottom edge as a negative number.
    const int x =
        geometry.fromRight ? glutGet(GLUT_SCREEN_WIDTH) - geometry.width + geometry.x : geometry.x;
    const int y = geometry.fromBottom ? glutGet(GLUT_SCREEN_HEIGHT) - geometry.height + geometry.y
                                      : geometry.y;
    glutInitWindowPosition(x, y);
}
