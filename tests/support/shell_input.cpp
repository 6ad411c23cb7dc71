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
#include "support/x_capture.h"

namespace testing_support {

namespace {

// The id of the one viewable window titled like the shell's, as xdotool reports it.
unsigned long FindShellWindow() {
    UsePrivateDisplay();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        FILE* output =
            popen("xdotool search --onlyvisible --name '^Box2D Version' 2>/dev/null", "r");
        unsigned long window = 0;
        if (output != nullptr) {
            if (std::fscanf(output, "%lu", &window) != 1) {
                window = 0;
            }
            pclose(output);
        }
        if (window != 0) {
            return window;
        }
        glutMainLoopEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("the shell's window did not appear");
}

}  // namespace

ShellInput::ShellInput() : m_window(FindShellWindow()) {
    // With no window manager the window opens at (-1, -1), a pixel off the screen's edges.
    glutSetWindow(shell_state::MainWindow());
    glutPositionWindow(0, 0);
    if (!PumpUntil([] { return glutGet(GLUT_WINDOW_X) == 0 && glutGet(GLUT_WINDOW_Y) == 0; })) {
        throw std::runtime_error("the shell's window did not move onto the screen");
    }
    MovePointer(10, 100);
}

void ShellInput::Xdotool(const std::string& arguments) const {
    std::string expanded = arguments;
    const std::string id = std::to_string(m_window);
    for (size_t at = expanded.find("%w"); at != std::string::npos; at = expanded.find("%w")) {
        expanded.replace(at, 2, id);
    }
    const std::string command = "xdotool " + expanded;
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("command failed: " + command);
    }
}

void ShellInput::MovePointer(int x, int y) const {
    Xdotool("mousemove --window %w " + std::to_string(x) + " " + std::to_string(y));
}

void ShellInput::Key(const std::string& keys) const { Xdotool("key --delay 20 " + keys); }

Image ShellInput::Screenshot() const {
    // A connection of its own: the windowing library's is private to it.
    static Display* display = XOpenDisplay(UsePrivateDisplay().c_str());
    if (display == nullptr) {
        throw std::runtime_error("cannot open the private display");
    }
    return CaptureWindow(display, m_window);
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMilliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        glutMainLoopEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool RunFramesUntil(const std::function<bool()>& condition, int timeoutMilliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        PumpUntil([] { return false; }, 16);
        SimulationLoop();
    }
    return true;
}

}  // namespace testing_support
