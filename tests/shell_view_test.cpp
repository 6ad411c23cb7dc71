// The shell's view and frame, run in this process on a real window: where the view starts, how
// window pixels map to world points and agree with the projection, reshapes with no area, what
// one frame does (rate, step, camera, title) and what the panel's buttons do. The shell starts
// once per process, and every test runs in a process of its own.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "demo/kestover.h"
#include "harness/test.h"
#include "shell/panel.h"
#include "shell/shell.h"
#include "support/demo_run.h"
#include "support/gl_window.h"
#include "support/image.h"
#include "support/private_display.h"
#include "support/recording_test.h"
#include "support/shell_input.h"
#include "support/view_probe.h"
#include "tools/demo_shell.h"

using testing_support::CurrentRecordingTest;
using testing_support::Image;
using testing_support::LoadIdentityProjection;
using testing_support::Near;
using testing_support::ProjectedPixel;
using testing_support::ProjectionIsIdentity;
using testing_support::ReadWindow;
using testing_support::RecordingTest;
using testing_support::Rgb;

namespace {

struct Viewport {
    int32 x = 0, y = 0, w = 0, h = 0;
};

Viewport CurrentViewport() {
    Viewport v;
    shell_state::ViewportArea(&v.x, &v.y, &v.w, &v.h);
    return v;
}

b2Vec2& ViewCenter() { return shell_state::CurrentSettings().viewCenter; }

// The projection and viewport put ConvertScreenToWorld's world point back on its pixel, and
// the view spans 25 × zoom metres either side of the centre vertically.
void ExpectProjectionMatchesMapping() {
    const Viewport v = CurrentViewport();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], v.x);
    EXPECT_EQ(viewport[1], v.y);
    EXPECT_EQ(viewport[2], v.w);
    EXPECT_EQ(viewport[3], v.h);
    const int pixels[][2] = {{0, 0}, {v.w, v.h}, {v.w / 3, v.h / 4}, {v.w, 0}, {17, v.h - 5}};
    for (const auto& pixel : pixels) {
        const b2Vec2 world = ConvertScreenToWorld(pixel[0], pixel[1]);
        const b2Vec2 back = ProjectedPixel(world);
        EXPECT_NEAR(back.x, pixel[0], 0.05f) << pixel[0] << ", " << pixel[1];
        EXPECT_NEAR(back.y, pixel[1], 0.05f) << pixel[0] << ", " << pixel[1];
    }
    const float halfHeight = 25.0f * shell_state::ViewZoom();
    const float halfWidth = halfHeight * static_cast<float>(v.w) / static_cast<float>(v.h);
    const b2Vec2 lower = ConvertScreenToWorld(0, v.h);
    const b2Vec2 upper = ConvertScreenToWorld(v.w, 0);
    EXPECT_NEAR(lower.x, ViewCenter().x - halfWidth, 1e-4f * halfWidth);
    EXPECT_NEAR(lower.y, ViewCenter().y - halfHeight, 1e-4f * halfHeight);
    EXPECT_NEAR(upper.x, ViewCenter().x + halfWidth, 1e-4f * halfWidth);
    EXPECT_NEAR(upper.y, ViewCenter().y + halfHeight, 1e-4f * halfHeight);
}

// The shell with the recording stand-in as its test, whose step never moves the view.
class ShellView : public ::testing::Test {
protected:
    ShellView() {
        testing_support::UseRecordingTestInShell();
        testing_support::StartShellForTest();
    }

    RecordingTest& test() { return *CurrentRecordingTest(); }
};

TEST_F(ShellView, StartsAtAQuarterZoomCentredTwentyMetresUp) {
    EXPECT_EQ(shell_state::ViewZoom(), 0.25f);
    EXPECT_EQ(ViewCenter(), b2Vec2(0.0f, 20.0f));
    int32 registered = 0;
    while (g_testEntries[registered].create != nullptr) {
        ++registered;
    }
    EXPECT_EQ(shell_state::TestCount(), registered);
    EXPECT_EQ(shell_state::TestIndex(), 0);
    EXPECT_EQ(shell_state::TestSelection(), 0);
    ASSERT_NE(CurrentRecordingTest(), nullptr);
    EXPECT_EQ(RecordingTest::s_created, 1);

    const Viewport v = CurrentViewport();
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(v.h, 720);
    EXPECT_GT(v.w, 0);
    EXPECT_LE(v.w, 1280);
    ExpectProjectionMatchesMapping();
}

TEST_F(ShellView, A1080By720ViewportSpans9Point375MetresEitherSideOfTheCentre) {
    // Make the world view 1080 pixels wide whatever the panel takes from the window.
    const int panelWidth = 1280 - CurrentViewport().w;
    glutSetWindow(shell_state::MainWindow());
    glutReshapeWindow(1080 + panelWidth, 720);
    ASSERT_TRUE(testing_support::RunFramesUntil([] { return CurrentViewport().w == 1080; }));
    ASSERT_EQ(CurrentViewport().h, 720);
    ASSERT_EQ(shell_state::ViewZoom(), 0.25f);
    ASSERT_EQ(ViewCenter(), b2Vec2(0.0f, 20.0f));

    const b2Vec2 lowerLeft = ConvertScreenToWorld(0, 720);
    const b2Vec2 upperRight = ConvertScreenToWorld(1080, 0);
    EXPECT_FLOAT_EQ(lowerLeft.x, -9.375f);
    EXPECT_FLOAT_EQ(lowerLeft.y, 13.75f);
    EXPECT_FLOAT_EQ(upperRight.x, 9.375f);
    EXPECT_FLOAT_EQ(upperRight.y, 26.25f);
    const b2Vec2 middle = ConvertScreenToWorld(540, 360);
    EXPECT_FLOAT_EQ(middle.x, 0.0f);
    EXPECT_FLOAT_EQ(middle.y, 20.0f);
    ExpectProjectionMatchesMapping();
}

TEST_F(ShellView, ProjectionFollowsEveryZoomAndCentre) {
    struct Case {
        int zoomOutPresses;
        int zoomInPresses;
        b2Vec2 center;
    };
    const Case cases[] = {
        {0, 0, {0.0f, 20.0f}},
        {5, 0, {-3.5f, 7.25f}},
        {0, 12, {120.0f, -40.0f}},
        {40, 0, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoomOutPresses << " out, " << c.zoomInPresses
                                        << " in, centre " << c.center.x << ", " << c.center.y);
        ViewCenter() = c.center;
        for (int i = 0; i < c.zoomOutPresses; ++i) {
            Keyboard('z', 0, 0);
        }
        for (int i = 0; i < c.zoomInPresses; ++i) {
            Keyboard('x', 0, 0);
        }
        ExpectProjectionMatchesMapping();
    }
}

TEST_F(ShellView, ReshapeWithNoAreaKeepsTheViewForTheNextReshape) {
    ViewCenter() = b2Vec2(4.0f, 9.0f);
    Keyboard('z', 0, 0);
    const float zoom = shell_state::ViewZoom();
    const b2Vec2 lowerLeft = ConvertScreenToWorld(0, 720);
    struct Case {
        int width, height;
    };
    for (const Case& c : {Case{1280, 0}, Case{0, 720}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.width << " × " << c.height);
        // The windowing library's reshape, as the panel receives it from the window.
        panel::HandleReshape(c.width, c.height);
        const Viewport v = CurrentViewport();
        ASSERT_TRUE(v.w <= 0 || v.h <= 0);

        for (const auto& pixel : {std::pair{0, 0}, std::pair{640, 360}, std::pair{1280, 720}}) {
            const b2Vec2 world = ConvertScreenToWorld(pixel.first, pixel.second);
            EXPECT_TRUE(std::isfinite(world.x) && std::isfinite(world.y));
        }
        SimulationLoop();
        GLfloat projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        for (const GLfloat value : projection) {
            EXPECT_TRUE(std::isfinite(value));
        }
        EXPECT_EQ(shell_state::ViewZoom(), zoom);
        EXPECT_EQ(ViewCenter(), b2Vec2(4.0f, 9.0f));

        panel::HandleReshape(1280, 720);
        EXPECT_EQ(ConvertScreenToWorld(0, 720), lowerLeft);
        ExpectProjectionMatchesMapping();
    }
}

TEST_F(ShellView, EachFrameStepsAtThePanelsRateWhateverTheSettingsHeld) {
    shell_state::CurrentSettings().hz = 5.0f;
    SimulationLoop();
    ASSERT_FALSE(test().m_stepRates.empty());
    EXPECT_EQ(test().m_stepRates.back(), 60.0f);
    EXPECT_EQ(shell_state::CurrentSettings().hz, 60.0f);
}

TEST_F(ShellView, FrameReappliesTheProjectionOnlyWhenTheStepMovedTheCentre) {
    // A frame whose step leaves the centre alone leaves the projection alone.
    LoadIdentityProjection();
    SimulationLoop();
    EXPECT_TRUE(ProjectionIsIdentity());

    // A step that moves the centre gets the projection for the new centre after it.
    test().m_viewTarget = b2Vec2(12.0f, -3.0f);
    SimulationLoop();
    EXPECT_EQ(ViewCenter(), b2Vec2(12.0f, -3.0f));
    EXPECT_FALSE(ProjectionIsIdentity());
    ExpectProjectionMatchesMapping();
    const b2Vec2 middle = ProjectedPixel(b2Vec2(12.0f, -3.0f));
    EXPECT_NEAR(middle.x, 0.5f * CurrentViewport().w, 0.05f);
    EXPECT_NEAR(middle.y, 360.0f, 0.05f);

    // Setting the same centre again is no move.
    LoadIdentityProjection();
    SimulationLoop();
    EXPECT_TRUE(ProjectionIsIdentity());
}

TEST_F(ShellView, FrameShowsTheTitleOverACleanBackground) {
    const testing_support::ShellInput window;
    // Leave something in the back buffer that the frame must clear away.
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1.0f, 1.0f, 1.0f);
    glRectf(-100.0f, -100.0f, 100.0f, 100.0f);

    SimulationLoop();
    glFinish();
    const Image image = window.Screenshot();
    const int worldWidth = CurrentViewport().w;
    auto isBlack = [](const Rgb& p) { return Near(p, 0, 0, 0); };
    // The title's glyphs lie within 16 pixels above its baseline, 25, and 4 below.
    EXPECT_GT(image.Count(testing_support::IsScreenText, 0, 9, 120, 30), 50);
    EXPECT_EQ(image.Count(testing_support::IsScreenText, 0, 30, worldWidth, 720), 0);
    const int lit = worldWidth * 720 - image.Count(isBlack, 0, 0, worldWidth, 720);
    EXPECT_EQ(lit, image.Count(testing_support::IsScreenText, 0, 0, worldWidth, 720));
    EXPECT_EQ(test().m_textLine, 50);
}

TEST_F(ShellView, SingleStepPausesAfterOneMoreStepAndPauseResumes) {
    SimulationLoop();
    const int32 steps = test().m_stepCount;
    Settings& settings = shell_state::CurrentSettings();

    SingleStep(0);
    EXPECT_EQ(settings.pause, 1);
    EXPECT_EQ(settings.singleStep, 1);
    SimulationLoop();
    EXPECT_EQ(test().m_stepCount, steps + 1);
    EXPECT_EQ(settings.singleStep, 0);
    SimulationLoop();
    EXPECT_EQ(test().m_stepCount, steps + 1);

    Pause(0);
    EXPECT_EQ(settings.pause, 0);
    SimulationLoop();
    EXPECT_EQ(test().m_stepCount, steps + 2);
    Pause(0);
    EXPECT_EQ(settings.pause, 1);
    SimulationLoop();
    EXPECT_EQ(test().m_stepCount, steps + 2);
}

TEST_F(ShellView, RestartMakesAFreshTestAndKeepsTheView) {
    Keyboard('z', 0, 0);
    Keyboard('z', 0, 0);
    ViewCenter() = b2Vec2(-6.0f, 2.5f);
    const float zoom = shell_state::ViewZoom();
    shell_state::CurrentSettings().drawStats = 1;
    const int32 steps = test().m_stepCount;
    for (int i = 0; i < 3; ++i) {
        SimulationLoop();
    }
    ASSERT_EQ(test().m_stepCount, steps + 3);
    const int created = RecordingTest::s_created;

    LoadIdentityProjection();
    Restart(0);
    EXPECT_EQ(RecordingTest::s_created, created + 1);
    EXPECT_EQ(RecordingTest::s_alive, 1);
    EXPECT_EQ(RecordingTest::s_maxAlive, 1);  // the old test went before the new one came
    EXPECT_EQ(test().m_stepCount, 0);
    EXPECT_EQ(test().m_textLine, 30);
    EXPECT_EQ(shell_state::ViewZoom(), zoom);
    EXPECT_EQ(ViewCenter(), b2Vec2(-6.0f, 2.5f));
    EXPECT_EQ(shell_state::CurrentSettings().drawStats, 1);
    EXPECT_EQ(shell_state::TestIndex(), 0);
    // Restart re-applies the view.
    ExpectProjectionMatchesMapping();
}

// With the registry's own test: the demo points the view at its car inside the step, and the
// frame applies that view once the step is done.
TEST(ShellWithDemo, FrameCentresTheViewWhereTheCarWasWhenTheStepBegan) {
    tarvik_Kestover* demo = &testing_support::StartShellOnDemo();
    ASSERT_TRUE(g_followCar);
    for (int i = 0; i < 3; ++i) {
        const b2Vec2 car = demo->m_carBody->GetPosition();
        SimulationLoop();
        EXPECT_EQ(ViewCenter(), car);
        const b2Vec2 middle = ProjectedPixel(car);
        EXPECT_NEAR(middle.x, 0.5f * CurrentViewport().w, 0.05f);
        EXPECT_NEAR(middle.y, 360.0f, 0.05f);
    }

    // Once following is off, the frame leaves view and projection as they are.
    Keyboard('f', 0, 0);
    ASSERT_FALSE(g_followCar);
    const b2Vec2 center = ViewCenter();
    LoadIdentityProjection();
    SimulationLoop();
    EXPECT_EQ(ViewCenter(), center);
    EXPECT_TRUE(ProjectionIsIdentity());
}

// The tools that measure the demo start the shell on the test the registry names "Kestover" and
// make sure it is the demo.
TEST(ShellWithDemo, ToolsStartOnTheTestTheyNameAndOnNoOther) {
    EXPECT_FALSE(ChooseFirstTest("No such test"));
    testing_support::UsePrivateDisplay();
    char name[] = "kestover-tool";
    char* argv[] = {name, nullptr};
    int argc = 1;
    const tarvik_Kestover* demo = StartShellWithDemo(name, &argc, argv, FramePacing::Manual);
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo, shell_state::CurrentTest());
    EXPECT_STREQ(g_testEntries[shell_state::TestIndex()].name, "Kestover");
}

TEST(ShellWithAnotherTest, ToolsRefuseATestOfTheDemosNameThatIsNotTheDemo) {
    testing_support::UseRecordingTestInShell();
    testing_support::UsePrivateDisplay();
    char name[] = "kestover-tool";
    char* argv[] = {name, nullptr};
    int argc = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(StartShellWithDemo(name, &argc, argv, FramePacing::Manual), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kestover-tool: the test named \"Kestover\" is not the Kestover demo\n");
}

TEST_F(ShellView, TimerRequestsAFrameAtMostEvery16Milliseconds) {
    const size_t frames = test().m_stepRates.size();
    const auto start = std::chrono::steady_clock::now();
    Timer(0);
    // Each tick re-arms the timer: frames keep coming without another call.
    ASSERT_TRUE(
        testing_support::PumpUntil([&] { return test().m_stepRates.size() >= frames + 5; }, 10000));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    EXPECT_LE(test().m_stepRates.size() - frames, static_cast<size_t>(elapsed / 16 + 1));
}

TEST(Shell, ExitEndsTheProcessWithTheGivenStatus) {
    EXPECT_EXIT(Exit(0), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(Exit(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
