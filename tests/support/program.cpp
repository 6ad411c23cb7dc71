/*
 * Launches a program as a child process, waits until its titled window is viewable, then sends
 * that window input through xdotool and reads it back through Xlib. The constructor sets the pid
 * and the window id that the other methods work with, so a constructed object has a window to act
 * on. Running() is where the child's end is noticed: it collects the exit status into m_status, on
 * which WaitForExit and the destructor depend.
 */
#include "support/program.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "support/private_display.h"
#include "support/x_session.h"
#include "tools/child_process.h"

namespace testing_support {

RunningProgram::RunningProgram(const std::vector<std::string>& arguments,
                               const std::string& program, const Launch& launch) {
    // Must come before the first XConnection() call, which opens whatever DISPLAY names at that
    // moment and keeps that connection.
    const std::string& display = UsePrivateDisplay();
    if (launch.keepErrorOutput) {
        char path[] = "/tmp/kestover-stderr-XXXXXX";
        m_errorOutput = mkstemp(path);
        if (m_errorOutput < 0) {
            throw std::runtime_error("cannot make a file for the program's stderr");
        }
        // The open descriptor keeps the file usable after its name is gone, so nothing stays
        // behind in /tmp however the test ends.
        unlink(path);
    }
    m_pid = child_process::ForkBoundToThisProcess(SIGKILL);
    if (m_pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        for (const std::string& variable : launch.environment) {
            // Only the first '=' separates, so a value may contain more of them: "A=b=c" sets A to
            // "b=c".
            const size_t equals = variable.find('=');
            setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
        }
        if (m_errorOutput >= 0) {
            dup2(m_errorOutput, STDERR_FILENO);
        }
        // Runs after the dup2, so when both options are set the program starts with stderr closed.
        if (launch.closeErrorOutput) {
            close(STDERR_FILENO);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and stdio buffers copied
        // from the test process, and the parent then sees a program that ended with status 127.
        _exit(127);
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_window == 0) {
        // Checked on each pass so that a program that dies early is reported at once, not after
        // the 20 seconds.
        if (!Running()) {
            throw std::runtime_error("the program ended before its window appeared");
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("the program's window did not appear");
        }
        m_window = FindProgramWindow(XConnection());
        Sleep(0.02);
    }
    if (launch.placeAtOrigin) {
        PlaceAtOrigin(m_window);
    }
    // Let the first frames render.
    Sleep(0.3);
}

RunningProgram::~RunningProgram() {
    // A child already collected by Running() is not signalled, since its pid may by then belong to
    // another process. The waitpid after the kill keeps a zombie from staying behind.
    if (Running()) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_errorOutput >= 0) {
        close(m_errorOutput);
    }
}

std::string RunningProgram::ErrorOutput() const {
    std::string text;
    char buffer[4096];
    // The program's stderr shares this descriptor's file position, so a plain read would move the
    // place where the program writes next. pread works from its own offset, and each call returns
    // the whole text from the start.
    off_t offset = 0;
    for (ssize_t got;
         m_errorOutput >= 0 && (got = pread(m_errorOutput, buffer, sizeof buffer, offset)) > 0;
         offset += got) {
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

bool RunningProgram::Running() {
    // A child can be waited for only once, so the stored status answers all later calls.
    if (m_status) {
        return false;
    }
    int status = 0;
    const pid_t result = waitpid(m_pid, &status, WNOHANG);
    if (result == m_pid) {
        // A normal exit gives its own code; a signal gives 128 plus its number, as shells report
        // it: SIGKILL (9) becomes 137.
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

std::optional<int> RunningProgram::WaitForExit(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Running() is asked before the clock, so even a wait of 0 seconds notices a program that has
    // already ended.
    while (Running() && std::chrono::steady_clock::now() < deadline) {
        Sleep(0.01);
    }
    return m_status;
}

void RunningProgram::Xdotool(const std::string& arguments) const {
    if (!RunXdotool(m_window, arguments)) {
        throw std::runtime_error("xdotool failed: " + arguments);
    }
}

void RunningProgram::Key(const std::string& keys) const {
    Xdotool("mousemove --window %w 10 100 key --delay 30 " + keys);
}

void RunningProgram::KeyDown(const std::string& keys) const {
    Xdotool("mousemove --window %w 10 100 keydown " + keys);
}

void RunningProgram::KeyUp(const std::string& keys) const {
    Xdotool("mousemove --window %w 10 100 keyup " + keys);
}

void RunningProgram::Click(int x, int y, int button) const {
    // Click(30, 40) sends "mousemove --window %w 30 40 click 1"; RunXdotool fills in the window
    // id.
    Xdotool("mousemove --window %w " + std::to_string(x) + " " + std::to_string(y) + " click " +
            std::to_string(button));
}

Image RunningProgram::Screenshot() const { return CaptureWindow(XConnection(), m_window); }

std::string RunningProgram::Title() const {
    char* name = nullptr;
    std::string title;
    if (XFetchName(XConnection(), m_window, &name) && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

void RunningProgram::Size(int* width, int* height) const {
    XWindowAttributes attributes;
    XGetWindowAttributes(XConnection(), m_window, &attributes);
    *width = attributes.width;
    *height = attributes.height;
}

void RunningProgram::Position(int* x, int* y) const {
    Display* display = XConnection();
    Window child = 0;
    // Translates the window's own (0, 0) to root coordinates; the x and y in its attributes would
    // be relative to its parent, which can be a window manager's frame.
    XTranslateCoordinates(display, m_window, DefaultRootWindow(display), 0, 0, x, y, &child);
}

}  // namespace testing_support
