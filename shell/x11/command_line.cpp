/*
 * Strips -geometry from the arguments, then sizes and places the window by it. ApplyWindowGeometry
 * sets the size for a window still to be created. PlaceWindow moves the current window, so it must
 * follow creation.
 */
#include "shell/command_line.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "shell/platform.h"

WindowGeometry TakeWindowGeometry(int* argc, char** argv, int defaultWidth, int defaultHeight) {
    WindowGeometry geometry{defaultWidth, defaultHeight};
    // Kept arguments close up: of {program, -geometry, G, -x}, -x moves from index 3 to 1 and argc
    // becomes 2.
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
        const std::optional<WindowGeometry> parsed =
            ParseWindowGeometry(geometryText, defaultWidth, defaultHeight);
        if (!parsed) {
            std::fprintf(stderr,
                         "kestover: ignored -geometry \"%s\": not of the form WIDTHxHEIGHT+X+Y\n",
                         geometryText);
            continue;
        }
        // The last well-formed -geometry wins; a malformed one leaves the earlier result.
        geometry = *parsed;
    }
    // With argc at least 1, kept cannot exceed it, so this write stays within argv.
    argv[kept] = nullptr;
    *argc = kept;
    return geometry;
}

void ApplyWindowGeometry(const WindowGeometry& geometry) {
    glutInitWindowSize(geometry.width, geometry.height);
}

void PlaceWindow(const WindowGeometry& geometry, int width, int height) {
    if (!geometry.placed) {
        return;
    }
    const WindowPlace place = PlaceOnScreen(geometry, width, height, glutGet(GLUT_SCREEN_WIDTH),
                                            glutGet(GLUT_SCREEN_HEIGHT));
    glutPositionWindow(place.x, place.y);
}
