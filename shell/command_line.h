// What the shell takes from the process that started it before anything else runs: standard
// descriptors that are sure to be open, and what a -geometry on the command line asks for. Taking
// the geometry out of the arguments and placing the window are the platform's (shell/platform.h).
#pragma once

#include <optional>

#include "shell/platform.h"

// Opens /dev/null on any of descriptors 0-2 that is closed. Call before anything opens a file or
// a connection: the first such would take the free descriptor, and a message meant for stderr
// would go into it.
void OpenClosedStandardDescriptors();

// Reads a geometry as X's own parser (XParseGeometry) does, [=][WIDTH][{xX}HEIGHT][{+-}X[{+-}Y]],
// where HEIGHT, X and Y may carry a sign of their own and a sign alone reads as 0: an x offset
// alone places the window at that x and the top edge. A size left out or given as 0 keeps the
// default; a larger one than X carries (65535) is cut to it. Nothing when the text is no geometry,
// a negative height among them, which X would take as a huge one.
std::optional<WindowGeometry> ParseWindowGeometry(const char* text, int defaultWidth,
                                                  int defaultHeight);

// A window position on the screen, as X carries it.
struct WindowPlace {
    int x;
    int y;
};

// Where a placed window of the given size goes on a screen of the given size: an offset from the
// right or bottom edge counts from the window's own right or bottom edge. Negative positions are
// kept, as X allows them; a position beyond the 16 bits X carries is clamped to them.
WindowPlace PlaceOnScreen(const WindowGeometry& geometry, int width, int height, int screenWidth,
                          int screenHeight);
