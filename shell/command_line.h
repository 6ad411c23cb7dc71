// What the shell takes from the process that started it, before the windowing library starts:
// standard descriptors that are sure to be open, and the window's geometry from the command line.
#pragma once

// Opens /dev/null on any of descriptors 0-2 that is closed. Call before anything opens a file or
// a connection: the first such would take the free descriptor, and a message meant for stderr
// would go into it.
void OpenClosedStandardDescriptors();

// The window's size and place, as the command line's -geometry gives them in X's own form
// (WIDTHxHEIGHT+X+Y, every part optional).
struct WindowGeometry {
    int width;
    int height;
    bool placed = false;  // a position was given; otherwise the window system chooses
    int x = 0;            // from the screen's left edge, or with fromRight its right edge
    int y = 0;            // from the screen's top edge, or with fromBottom its bottom edge
    bool fromRight = false;
    bool fromBottom = false;
};

// Takes every "-geometry WIDTHxHEIGHT+X+Y" out of the arguments, so that the windowing library,
// which reads a size that a position-only geometry never gave, sees none; the last one counts. A
// dimension the geometry leaves out or gives as 0 keeps the default. Text that is not a geometry,
// or a -geometry with nothing after it, is ignored with one line on stderr naming it.
WindowGeometry TakeWindowGeometry(int* argc, char** argv, int defaultWidth, int defaultHeight);

// Hands the geometry to the windowing library for the window created next. Call after glutInit,
// which makes the screen's size known: a position from the right or bottom edge needs it.
void ApplyWindowGeometry(const WindowGeometry& geometry);
