#include "support/program.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "support/private_display.h"
#include "support/x_capture.h"

namespace testing_support {

namespace {

// One connection per test process, to look at windows and read their pixels.
Display* Connection() {
    static Display* display = [] {
        Display* opened = XOpenDisplay(UsePrivateDisplay().c_str());
        if (opened == nullptr) {
            throw std::runtime_error("cannot open the private display");
        }
        return opened;
    }();
    return display;
}

// The top-level window whose name starts with the prefix, or 0.
unsigned long FindWindow(const char* prefix) {
    Display* display = Connection();
    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes;
            if (XFetchName(display, children[i], &name) && name != nullptr) {
                if (std::strncmp(name, prefix, std::strlen(prefix)) == 0 &&
                    XGetWindowAttributes(display, children[i], &attributes) &&
                    attributes.map_state == IsViewable) {
                    found = children[i];
                }
                XFree(name);
            }
        }
        if (children) {
            XFree(children);
        }
    }
    return found;
}

void Run(const std::string& command) {
    const std::string line = "DISPLAY=" + UsePrivateDisplay() + " " + command;
    if (std::system(line.c_str()) != 0) {
        throw std::runtime_error("command failed: " + command);
    }
}

}  // namespace

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

bool Eventually(const std::function<bool()>& condition, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        Sleep(0.05);
    }
    return true;
}

RunningProgram::RunningProgram(const std::vector<std::string>& arguments,
                               const std::string& program, const Launch& launch) {
    const std::string& display = UsePrivateDisplay();
    if (launch.keepErrorOutput) {
        char path[] = "/tmp/kestover-stderr-XXXXXX";
        m_errorOutput = mkstemp(path);
        if (m_errorOutput < 0) {
            throw std::runtime_error("cannot make a file for the program's stderr");
        }
        unlink(path);
    }
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (m_pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(1);
        }
        setenv("DISPLAY", display.c_str(), 1);
        for (const std::string& variable : launch.environment) {
            const size_t equals = variable.find('=');
            setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
        }
        if (m_errorOutput >= 0) {
            dup2(m_errorOutput, STDERR_FILENO);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_window == 0) {
        if (!Running()) {
            throw std::runtime_error("the program ended before its window appeared");
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("the program's window did not appear");
        }
        m_window = FindWindow("Box2D Version");
        Sleep(0.02);
    }
    // The windowing library asks for position (-1, -1), "wherever the window manager likes";
    // with none, the window hangs one pixel off the screen and its pixels cannot be read whole.
    // Place it as a window manager would.
    XMoveWindow(Connection(), m_window, 0, 0);
    XSync(Connection(), False);
    // Let the first frames render.
    Sleep(0.3);
}

RunningProgram::~RunningProgram() {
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
    off_t offset = 0;
    for (ssize_t got;
         m_errorOutput >= 0 && (got = pread(m_errorOutput, buffer, sizeof buffer, offset)) > 0;
         offset += got) {
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

bool RunningProgram::Running() {
    if (m_status) {
        return false;
    }
    int status = 0;
    const pid_t result = waitpid(m_pid, &status, WNOHANG);
    if (result == m_pid) {
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

std::optional<int> RunningProgram::WaitForExit(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (Running() && std::chrono::steady_clock::now() < deadline) {
        Sleep(0.01);
    }
    return m_status;
}

void RunningProgram::Xdotool(const std::string& arguments) const {
    std::string expanded = arguments;
    const std::string id = std::to_string(m_window);
    for (size_t at = expanded.find("%w"); at != std::string::npos; at = expanded.find("%w")) {
        expanded.replace(at, 2, id);
    }
    Run("xdotool " + expanded);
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
    Xdotool("mousemove --window %w " + std::to_string(x) + " " + std::to_string(y) + " click " +
            std::to_string(button));
}

Image RunningProgram::Screenshot() const { return CaptureWindow(Connection(), m_window); }

std::string RunningProgram::Title() const {
    char* name = nullptr;
    std::string title;
    if (XFetchName(Connection(), m_window, &name) && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

void RunningProgram::Size(int* width, int* height) const {
    XWindowAttributes attributes;
    XGetWindowAttributes(Connection(), m_window, &attributes);
    *width = attributes.width;
    *height = attributes.height;
}

}  // namespace testing_support
