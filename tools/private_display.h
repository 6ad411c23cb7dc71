// A private X server (Xvfb) for one process: tools and tests that need a display get one of their
// own when there is none, and windows of processes running side by side never overlap, share
// focus or see each other's input.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace private_display {

// The display numbers the servers may take, from KESTOVER_DISPLAYS=FIRST-LAST (e.g. 120-179), so
// that the servers of one user keep to a range on a shared machine; without it, the lowest free.
struct DisplayRange {
    int first;
    int last;
};

// The range a text such as "120-179" gives: FIRST no larger than LAST, both display numbers X can
// carry (0 to 59535, as the display's TCP port is 6000 plus its number). Nothing for any other.
std::optional<DisplayRange> ParseDisplayRange(const std::string& text);

// Starts the server on first use, points DISPLAY at it for this process and its children, and
// stops it when the process exits. Returns the display name, e.g. ":7". Throws when the server
// does not start, or with one line when KESTOVER_DISPLAYS is set but no range. Arguments for the
// server (e.g. "-maxclients", "64") count only on first use.
const std::string& UsePrivateDisplay(const std::vector<std::string>& serverArguments = {});

// One more server of the same kind, for a child that needs a display of its own beside this
// process's (the benchmarks run two programs side by side). It ends with this process, or when
// stopped.
class PrivateServer {
public:
    PrivateServer();  // throws when the server does not start
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    const std::string& name() const { return m_name; }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = 0;
    std::string m_name;
};

}  // namespace private_display
