// The options the user adjusts at run time, and the registry of tests the shell can run.
#pragma once

#include <box2d/box2d.h>

class Test;

// One record, owned by the shell and handed to the current test's Step every frame. Flags are
// 32-bit integers holding 0 or 1 because the control panel edits them as live integers.
struct Settings {
    b2Vec2 viewCenter = b2Vec2(0.0f, 20.0f);  // world point at the centre of the view, metres
    float hz = 60.0f;                         // steps per second; copied from the panel each frame
    int32 velocityIterations = 8;             // "Vel Iters"
    int32 positionIterations = 3;             // "Pos Iters"
    int32 drawShapes = 1;                     // "Shapes"
    int32 drawJoints = 1;                     // "Joints" (shown, read by no test)
    int32 drawAABBs = 0;                      // "AABBs"
    int32 drawContactPoints = 0;              // "Contact Points"
    int32 drawContactNormals = 0;             // "Contact Normals"
    int32 drawContactImpulses = 0;            // "Contact Impulses"
    int32 drawFrictionImpulses = 0;           // "Friction Impulses"
    int32 drawCentersOfMass = 0;              // "Center of Masses"
    int32 drawStats = 0;                      // "Statistics"
    int32 drawProfile = 0;                    // "Profile"
    int32 enableWarmStarting = 1;             // "Warm Starting"
    int32 enableContinuous = 1;               // "Time of Impact"
    int32 enableSubStepping = 0;              // "Sub-Stepping"
    int32 enableSleep = 1;                    // "Sleep"
    int32 pause = 0;                          // 1 while the simulation is paused
    int32 singleStep = 0;                     // one step requested while paused
};

// Every flag and count of the record: what a switch to another test carries over as it is (all
// but the view), for the code and tests that go through them all. A member added to Settings is
// a row here too; the size check below fails until it is.
inline constexpr int32 Settings::*kSettingsFlags[] = {
    &Settings::velocityIterations,
    &Settings::positionIterations,
    &Settings::drawShapes,
    &Settings::drawJoints,
    &Settings::drawAABBs,
    &Settings::drawContactPoints,
    &Settings::drawContactNormals,
    &Settings::drawContactImpulses,
    &Settings::drawFrictionImpulses,
    &Settings::drawCentersOfMass,
    &Settings::drawStats,
    &Settings::drawProfile,
    &Settings::enableWarmStarting,
    &Settings::enableContinuous,
    &Settings::enableSubStepping,
    &Settings::enableSleep,
    &Settings::pause,
    &Settings::singleStep,
};
static_assert(sizeof(Settings) ==
                  sizeof(Settings::viewCenter) + sizeof(Settings::hz) +
                      sizeof(kSettingsFlags) / sizeof(kSettingsFlags[0]) * sizeof(int32),
              "every int32 member of Settings has its row in kSettingsFlags (shell/settings.h)");

using TestCreateFcn = Test*();

// One element of the registry; the array ends with an element whose create is null.
struct TestEntry {
    const char* name;       // list item in the panel and title drawn every frame
    TestCreateFcn* create;  // makes a new instance with new; the caller deletes it
};

// The registered tests in the order they registered, which is the order of the panel's list.
extern TestEntry g_testEntries[];

// Adds a test to the registry. Each test calls it from its own source file, as the initialiser
// of a variable at namespace scope, so that the file and its line in the build are all a new
// test takes: `const int registered = RegisterTest("Name", Name::Create);`. The files register
// in the order the linker puts them in the program, which is the order of their build target's
// source list. Returns the number of tests registered so far. The registry is complete once main
// runs; call it only before.
int RegisterTest(const char* name, TestCreateFcn* create);
