#include "tools/private_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tools/child_process.h"

namespace private_display {

namespace {

// A server that has not ended this long after SIGTERM is killed: a stopped or wedged one would
// otherwise hold the process at its exit for ever.
constexpr auto kTermGrace = std::chrono::seconds(3);

void Stop(pid_t* pid) {
    if (*pid <= 0) {
        return;
    }
    kill(*pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kTermGrace;
    for (pid_t ended = 0; ended == 0 || (ended < 0 && errno == EINTR);
         ended = waitpid(*pid, nullptr, WNOHANG)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(*pid, SIGKILL);
            waitpid(*pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    *pid = 0;
}

// The highest display number X carries: its TCP port, 6000 plus the number, is at most 65535.
constexpr int kLastDisplay = 65535 - 6000;

// Starts a server on `display` (":N"), or on the lowest free display when it is empty, and
// returns its display name, or nothing when it did not start (a taken display among the
// reasons); `serverPid` is its pid from then on.
std::optional<std::string> TryServer(pid_t* serverPid, const std::string& display,
                                     const std::vector<std::string>& extraArguments) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Made before the fork: the child only closes, duplicates and executes.
    const std::string fd = std::to_string(pipeFds[1]);
    std::vector<const char*> arguments = {"Xvfb"};
    if (!display.empty()) {
        arguments.push_back(display.c_str());
    }
    for (const char* argument : {"-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
                                 "-nolisten", "tcp", "-noreset"}) {
        arguments.push_back(argument);
    }
    for (const std::string& argument : extraArguments) {
        arguments.push_back(argument.c_str());
    }
    arguments.push_back(nullptr);
    // The server goes when the process goes, however it ends.
    *serverPid = child_process::ForkBoundToThisProcess(SIGTERM);
    if (*serverPid == 0) {
        close(pipeFds[0]);
        // Xvfb reports every display number it finds taken while it looks for a free one; a
        // failure to start shows as no number on the pipe.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execvp("Xvfb", const_cast<char* const*>(arguments.data()));
        _exit(127);
    }
    close(pipeFds[1]);

    // Xvfb writes the display number it chose, then a newline, once it accepts connections.
    std::string number;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(pipeFds[0]);
    if (number.empty()) {
        Stop(serverPid);
        return std::nullopt;
    }
    return ":" + number;
}

// Starts a server on the first free display of KESTOVER_DISPLAYS's range, or on the lowest free
// one without it, and returns its display name; `serverPid` is its pid from then on.
std::string StartServer(pid_t* serverPid, const std::vector<std::string>& extraArguments = {}) {
    const char* rangeText = std::getenv("KESTOVER_DISPLAYS");
    if (rangeText == nullptr || *rangeText == '\0') {
        if (std::optional<std::string> name = TryServer(serverPid, "", extraArguments)) {
            return *name;
        }
        throw std::runtime_error("Xvfb did not start");
    }
    const std::optional<DisplayRange> range = ParseDisplayRange(rangeText);
    if (!range) {
        throw std::runtime_error(std::string("KESTOVER_DISPLAYS='") + rangeText +
                                 "' is no range FIRST-LAST of display numbers, such as 120-179");
    }
    for (int number = range->first; number <= range->last; ++number) {
        if (std::optional<std::string> name =
                TryServer(serverPid, ":" + std::to_string(number), extraArguments)) {
            return *name;
        }
    }
    throw std::runtime_error("Xvfb did not start on any display of KESTOVER_DISPLAYS=" +
                             std::string(rangeText));
}

pid_t displayServerPid = 0;

}  // namespace

std::optional<DisplayRange> ParseDisplayRange(const std::string& text) {
    const size_t dash = text.find('-');
    const auto number = [](const std::string& digits) -> std::optional<int> {
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        const int value = std::stoi(digits);
        return value <= kLastDisplay ? std::optional<int>(value) : std::nullopt;
    };
    if (dash == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<int> first = number(text.substr(0, dash));
    const std::optional<int> last = number(text.substr(dash + 1));
    if (!first || !last || *first > *last) {
        return std::nullopt;
    }
    return DisplayRange{*first, *last};
}

const std::string& UsePrivateDisplay(const std::vector<std::string>& serverArguments) {
    static const std::string name = [&] {
        std::string display = StartServer(&displayServerPid, serverArguments);
        std::atexit([] { Stop(&displayServerPid); });
        setenv("DISPLAY", display.c_str(), 1);
        return display;
    }();
    return name;
}

PrivateServer::PrivateServer() : m_name(StartServer(&m_pid)) {}

PrivateServer::~PrivateServer() { Stop(&m_pid); }

}  // namespace private_display
