// The program opens its window, shows the scene and ends on Escape; the private X server it runs
// on ends when asked, whatever state it is in, and takes its display from the range it is given.
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/private_display.h"
#include "support/program.h"
#include "support/wait.h"

using testing_support::RunningProgram;

TEST(Program, OpensTitledWindowAndQuitsOnEscape) {
    RunningProgram program;
    int width = 0;
    int height = 0;
    program.Size(&width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    char title[32];
    std::snprintf(title, sizeof title, "Box2D Version %d.%d.%d", b2_version.major, b2_version.minor,
                  b2_version.revision);
    EXPECT_EQ(program.Title(), title);

    program.Key("Escape");
    EXPECT_EQ(program.WaitForExit(5.0), 0);
}

// A server that does not act on SIGTERM (here a stopped one) is still gone once stopped: it must
// not hold the process at its exit. Run in a child, which the test can end if it does hang.
TEST(PrivateDisplay, StopEndsAServerThatIgnoresSigterm) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pid_t server = 0;
        {
            private_display::PrivateServer stopped;
            server = stopped.pid();
            kill(server, SIGSTOP);
            int status = 0;
            if (waitpid(server, &status, WUNTRACED) != server || !WIFSTOPPED(status)) {
                _exit(2);
            }
        }
        _exit(kill(server, 0) != 0 && errno == ESRCH ? 0 : 1);
    }
    int status = -1;
    const bool ended = testing_support::Eventually(
        [&] { return waitpid(child, &status, WNOHANG) == child; }, 20.0);
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    ASSERT_TRUE(ended) << "the server's stop did not return";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the server lives on, 2: it did not stop";
}

TEST(PrivateDisplay, RangeIsTwoDisplayNumbersInOrder) {
    struct Case {
        const char* text;
        std::optional<std::pair<int, int>> range;
    };
    const Case cases[] = {
        {"120-179", std::pair(120, 179)},
        {"0-0", std::pair(0, 0)},
        {"7-7", std::pair(7, 7)},
        {"00120-179", std::pair(120, 179)},
        {"59535-59535", std::pair(59535, 59535)},
        {"59536-59536", std::nullopt},
        {"179-120", std::nullopt},
        {"120", std::nullopt},
        {"120-", std::nullopt},
        {"-179", std::nullopt},
        {"", std::nullopt},
        {"a-b", std::nullopt},
        {" 120-179", std::nullopt},
        {"120-179 ", std::nullopt},
        {"+120-179", std::nullopt},
        {"120--179", std::nullopt},
        {"1-2-3", std::nullopt},
        {"000120-179", std::nullopt},
        {"99999999999-1", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<private_display::DisplayRange> range =
            private_display::ParseDisplayRange(c.text);
        ASSERT_EQ(range.has_value(), c.range.has_value()) << "'" << c.text << "'";
        if (range) {
            EXPECT_EQ(std::pair(range->first, range->last), *c.range) << "'" << c.text << "'";
        }
    }
}

// The display number of a name such as ":31007".
int DisplayNumber(const std::string& name) { return std::stoi(name.substr(1)); }

// Servers started under KESTOVER_DISPLAYS take free displays of its range, a range whose every
// display is taken starts none, and a text that is no range is refused, naming it. The range is
// far above the lowest free displays, and differs between processes running side by side.
TEST(PrivateDisplay, ServersTakeTheirDisplaysFromTheRangeGiven) {
    const int first = 30000 + static_cast<int>(getpid() % 700) * 40;
    const int last = first + 39;
    const std::string range = std::to_string(first) + "-" + std::to_string(last);
    ASSERT_EQ(setenv("KESTOVER_DISPLAYS", range.c_str(), 1), 0);
    {
        private_display::PrivateServer one;
        private_display::PrivateServer two;
        for (const private_display::PrivateServer* server : {&one, &two}) {
            EXPECT_GE(DisplayNumber(server->name()), first) << server->name();
            EXPECT_LE(DisplayNumber(server->name()), last) << server->name();
        }
        EXPECT_NE(one.name(), two.name());

        const std::string taken = one.name().substr(1) + "-" + one.name().substr(1);
        ASSERT_EQ(setenv("KESTOVER_DISPLAYS", taken.c_str(), 1), 0);
        EXPECT_THROW(private_display::PrivateServer(), std::runtime_error) << taken;
    }
    ASSERT_EQ(setenv("KESTOVER_DISPLAYS", "179-120", 1), 0);
    try {
        private_display::PrivateServer refused;
        ADD_FAILURE() << "a server started on the range 179-120: " << refused.name();
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("KESTOVER_DISPLAYS='179-120'"), std::string::npos)
            << error.what();
    }
    unsetenv("KESTOVER_DISPLAYS");
}
