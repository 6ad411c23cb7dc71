// The test process's X session on its display: one connection of its own, the program's window
// found by its title, xdotool run against a window, windows placed on screen and read back.
// Every suite, the fuzzer and the benchmarks go through here.
#pragma once

#include <X11/Xlib.h>

#include <set>
#include <string>

#include "support/image.h"

namespace testing_support {

// The process's connection to the display DISPLAY names when it is first asked for: a test's
// private server, which every test starts before it looks at a window, or the display the
// benchmarks were given. Opened once and kept; throws when it cannot be.
Display* XConnection();

// Every window below the root, two levels deep: a window manager, where there is one, puts each
// program's window into a frame of its own.
std::set<Window> WindowsOnScreen(Display* display);

// The viewable window titled "Box2D Version …", the program's or the in-process shell's, passing
// over those in `ignored`; 0 while there is none.
Window FindProgramWindow(Display* display, const std::set<Window>& ignored = {});

// Runs `xdotool ARGUMENTS` on the connection's display, "%w" in ARGUMENTS standing for the
// window; false when xdotool failed.
bool RunXdotool(Window window, const std::string& arguments);

// Gives the display's keyboard another layout, e.g. "-layout us,ru": runs `setxkbmap ARGUMENTS`
// on it and waits until the X server has it; false when setxkbmap failed.
bool SetKeyboardLayout(const std::string& setxkbmapArguments);

// Puts the window's top-left corner at the screen's origin, as a window manager would: with none,
// a window asked for at (-1, -1) hangs one pixel off the screen and cannot be read whole.
void PlaceAtOrigin(Window window);

// The whole window's pixels as they are on screen; throws when the server cannot read them.
Image CaptureWindow(Display* display, Window window);

}  // namespace testing_support
