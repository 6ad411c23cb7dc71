// The program opens its window, shows the scene and ends on Escape; the private X server it runs
// on ends when asked, whatever state it is in.
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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
