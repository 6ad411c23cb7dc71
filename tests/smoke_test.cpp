// The program opens its window, shows the scene and ends on Escape.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "support/program.h"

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
