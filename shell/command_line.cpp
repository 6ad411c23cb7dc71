#include "shell/command_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

// The X protocol carries a window's width and height in 16 bits unsigned, its position in 16 bits
// signed; a larger number would wrap.
constexpr int64_t kLargestXSize = 65535;
constexpr int64_t kLowestXPosition = -32768;
constexpr int64_t kHighestXPosition = 32767;
// A number stops growing here, so that none overflows, as an offset or in the arithmetic after.
constexpr int64_t kSaturated = INT32_MAX;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads an integer as X's own geometry parser does: an optional sign, then the digits, if any,
// moving past them. A sign alone reads as 0; nothing read is no integer. The number saturates.
bool ReadInteger(const char** text, int64_t* number) {
    const char* start = *text;
    int64_t sign = 1;
    if (**text == '+' || **text == '-') {
        sign = **text == '-' ? -1 : 1;
        ++*text;
    }
    *number = 0;
    for (; IsDigit(**text); ++*text) {
        *number = std::min(*number * 10 + (**text - '0'), kSaturated);
    }
    *number *= sign;
    return *text != start;
}

// Reads "{+-}INTEGER" when the text goes on with a sign: the edge the offset is from, then the
// offset, which may itself be signed ("+-50" is 50 pixels left of the left edge). Nothing read
// when no sign comes next; false when the offset is missing.
bool ReadOffset(const char** text, bool* given, bool* fromFarEdge, int64_t* offset) {
    *given = **text == '+' || **text == '-';
    if (!*given) {
        return true;
    }
    *fromFarEdge = **text == '-';
    ++*text;
    return ReadInteger(text, offset);
}

int Dimension(bool given, int64_t parsed, int fallback) {
    if (!given || parsed == 0) {
        return fallback;
    }
    return static_cast<int>(std::min(parsed, kLargestXSize));
}

int OnScreen(int64_t position) {
    return static_cast<int>(std::clamp(position, kLowestXPosition, kHighestXPosition));
}

}  // namespace

void OpenClosedStandardDescriptors() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free descriptor is the closed one: every one below it is open by now.
            open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
        }
    }
}

std::optional<WindowGeometry> ParseWindowGeometry(const char* text, int defaultWidth,
                                                  int defaultHeight) {
    if (*text == '=') {
        ++text;
    }
    // As XParseGeometry reads it: a width unless a sign or a lower-case "x" comes first, a height
    // after either "x", then an x offset, and a y offset only after an x offset.
    int64_t width = 0;
    int64_t height = 0;
    const bool hasWidth = *text != '+' && *text != '-' && *text != 'x';
    if (hasWidth && !ReadInteger(&text, &width)) {
        return std::nullopt;
    }
    const bool hasHeight = *text == 'x' || *text == 'X';
    if (hasHeight) {
        ++text;
        if (!ReadInteger(&text, &height) || height < 0) {
            return std::nullopt;
        }
    }
    WindowGeometry geometry{Dimension(hasWidth, width, defaultWidth),
                            Dimension(hasHeight, height, defaultHeight)};
    int64_t x = 0;
    int64_t y = 0;
    bool hasY = false;
    if (!ReadOffset(&text, &geometry.placed, &geometry.fromRight, &x) ||
        (geometry.placed && !ReadOffset(&text, &hasY, &geometry.fromBottom, &y)) || *text != '\0') {
        return std::nullopt;
    }
    geometry.x = static_cast<int>(x);
    geometry.y = static_cast<int>(y);
    return geometry;
}

WindowPlace PlaceOnScreen(const WindowGeometry& geometry, int width, int height, int screenWidth,
                          int screenHeight) {
    const auto place = [](bool fromFarEdge, int offset, int size, int screenSize) {
        return OnScreen(fromFarEdge ? int64_t{screenSize} - size - offset : int64_t{offset});
    };
    return {place(geometry.fromRight, geometry.x, width, screenWidth),
            place(geometry.fromBottom, geometry.y, height, screenHeight)};
}
