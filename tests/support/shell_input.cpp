/*
 * Sends real input to a shell window that lives in this same process and turns the GLUT loop by
 * hand. The input methods only run xdotool; the shell's callbacks see the events once PumpUntil or
 * RunFramesUntil next processes the loop.
 */
#include "support/shell_input.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "shell/shell.h"
#include "support/private_display.h"
#include "support/wait.h"
#include "support/x_session.h"

namespace testing_support {

namespace {

// The shell's window, once the windowing library has mapped it.
Window FindShellWindow() {
    UsePrivateDisplay();
    Window window = 0;
    // The assignment inside the condition keeps the id that was found, and pumping lets this
    // process do its own part in getting the window mapped.
    if (!PumpUntil([&] { return (window = FindProgramWindow(XConnection())) != 0; }, 10000)) {
        throw std::runtime_error("the shell's window did not appear");
    }
    return window;
}

}  // namespace

ShellInput::ShellInput() : m_window(FindShellWindow()) {
    PlaceAtOrigin(m_window);
    // glutGet reports on the current window, so the shell's must be selected before its position
    // is polled.
    glutSetWindow(shell_state::MainWindow());
    if (!PumpUntil([] { return glutGet(GLUT_WINDOW_X) == 0 && glutGet(GLUT_WINDOW_Y) == 0; })) {
        throw std::runtime_error("the shell's window did not move onto the screen");
    }
    MovePointer(10, 100);
}

void ShellInput::Xdotool(const std::string& arguments) const {
    if (!RunXdotool(m_window, arguments)) {
        throw std::runtime_error("xdotool failed: " + arguments);
    }
}

void ShellInput::MovePointer(int x, int y) const {
    Xdotool("mousemove --window %w " + std::to_string(x) + " " + std::to_string(y));
}

void ShellInput::Key(const std::string& keys) const { Xdotool("key --delay 20 " + keys); }

Image ShellInput::Screenshot() const { return CaptureWindow(XConnection(), m_window); }

bool PumpUntil(const std::function<bool()>& condition, int timeoutMilliseconds) {
    // Dividing by 1000.0 keeps the fraction: 16 ms becomes 0.016 s, not 0.
    return WaitUntil(condition, timeoutMilliseconds / 1000.0, [] {
        glutMainLoopEvent();
        Sleep(0.002);
    });
}

bool RunFramesUntil(const std::function<bool()>& condition, int timeoutMilliseconds) {
    return WaitUntil(condition, timeoutMilliseconds / 1000.0, [] {
        // The condition never holds, so this pumps events for the full 16 ms before the frame
        // runs.
        PumpUntil([] { return false; }, 16);
        SimulationLoop();
    });
}

}  // namespace testing_support
