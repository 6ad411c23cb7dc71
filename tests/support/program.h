// The real program, started on the test's private display and used only as a person would:
// through X input events (xdotool) and what its window shows.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/image.h"
#include "support/wait.h"

namespace testing_support {

// How the program is started, besides its arguments.
struct Launch {
    std::vector<std::string> environment;  // NAME=value, set for the program only
    bool keepErrorOutput = false;          // its stderr goes to ErrorOutput(), not the test's
    bool closeErrorOutput = false;         // it starts with stderr closed, as `2>&-` does
    bool placeAtOrigin = true;             // false: the window stays where it opened
};

class RunningProgram {
public:
    // Starts the program with the given arguments and waits until its window is mapped.
    explicit RunningProgram(const std::vector<std::string>& arguments = {},
                            const std::string& program = KESTOVER_PROGRAM,
                            const Launch& launch = {});
    ~RunningProgram();  // kills the program if it still runs
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    unsigned long window() const { return m_window; }
    // Runs `xdotool ARGS` against the private display; "%w" in ARGS stands for the window id.
    void Xdotool(const std::string& arguments) const;
    // Moves the pointer into the window so that key events reach it, then types the keys.
    void Key(const std::string& keys) const;
    void KeyDown(const std::string& keys) const;
    void KeyUp(const std::string& keys) const;
    // A left click (press and release with no pause) at a window pixel.
    void Click(int x, int y, int button = 1) const;

    Image Screenshot() const;
    std::string Title() const;
    void Size(int* width, int* height) const;
    // The window's top-left corner on the screen.
    void Position(int* x, int* y) const;

    // The exit status once the program has ended within the time, otherwise nothing.
    std::optional<int> WaitForExit(double seconds);
    bool Running();
    // What the program has written to stderr so far, when started with keepErrorOutput.
    std::string ErrorOutput() const;

private:
    pid_t m_pid = 0;
    int m_errorOutput = -1;  // an unlinked file, when kept
    unsigned long m_window = 0;
    std::optional<int> m_status;
};

}  // namespace testing_support
