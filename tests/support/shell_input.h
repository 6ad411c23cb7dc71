// Real X input events for the shell running in the test's own process: the events go through
// the X server and the windowing library to the shell's callbacks, as a person's would, so that
// the modifier state the callbacks read is real.
#pragma once

#include <functional>
#include <string>

#include "support/image.h"

namespace testing_support {

class ShellInput {
public:
    // Finds the shell's window (start the shell first), puts all of it on the screen and moves
    // the pointer into it, so that key events reach it.
    ShellInput();

    unsigned long window() const { return m_window; }
    // Runs `xdotool ARGS`; "%w" in ARGS stands for the window id.
    void Xdotool(const std::string& arguments) const;
    // Moves the pointer to a window pixel; buttons held stay held.
    void MovePointer(int x, int y) const;
    // Types keys given in xdotool's names, e.g. "z", "ctrl+Left", "bracketleft".
    void Key(const std::string& keys) const;
    // What the window shows on screen, as the X server has it.
    Image Screenshot() const;

private:
    unsigned long m_window = 0;
};

// Processes the windowing library's events until the condition holds; false if it never did
// within the time.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMilliseconds = 5000);

// The same, running one of the shell's frames every 16 ms as the program's timer would, for
// whatever waits on a frame (the panel sees input and lays itself out in frames).
bool RunFramesUntil(const std::function<bool()>& condition, int timeoutMilliseconds = 10000);

}  // namespace testing_support
