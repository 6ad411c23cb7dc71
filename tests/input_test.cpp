// Keyboard and mouse routing, driven by real X events into the shell running in this process:
// which keys the shell keeps (zoom, pause, restart, test selection, bombs, panning, origin
// shifts) and which reach the test, how modifiers pick the left button's meaning, the
// right-button drag that keeps the grabbed point under the cursor, and switching between the
// registered tests by the keys and by the panel's list. The shell starts once per process, and
// every test runs in a process of its own.
//
// Index (search for "[SECTION]"):
//   [SECTION] The fixture: the shell with the recording stand-in
//   [SECTION] Keys the shell keeps and keys that reach the test
//   [SECTION] Arrows, Ctrl+arrows and Home
//   [SECTION] The mouse: picking, bombs, dragging and panning
//   [SECTION] Switching between the registered tests
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "harness/test.h"
#include "shell/panel.h"
#include "shell/shell.h"
#include "support/gl_window.h"
#include "support/image.h"
#include "support/panel_view.h"
#include "support/recording_test.h"
#include "support/shell_input.h"
#include "support/view_probe.h"

// Last: the X headers define macros (None, Bool …) that clash with names in the headers above.
#include <GL/glx.h>
#include <X11/XKBlib.h>

using testing_support::CurrentRecordingTest;
using testing_support::Image;
using testing_support::PumpUntil;
using testing_support::RecordingTest;
using testing_support::RunFramesUntil;
using testing_support::ShellInput;

namespace {

b2Vec2& ViewCenter() { return shell_state::CurrentSettings().viewCenter; }

int32 ViewportWidth() {
    int32 left, bottom, width, height;
    shell_state::ViewportArea(&left, &bottom, &width, &height);
    return width;
}

int Count(const std::vector<unsigned char>& keys, unsigned char key) {
    return static_cast<int>(std::count(keys.begin(), keys.end(), key));
}

//-------------------------------------------------------------------------------------------------
// [SECTION] The fixture: the shell with the recording stand-in
//-------------------------------------------------------------------------------------------------

// The shell with the recording stand-in as its test, paused so that nothing moves by itself.
class Input : public ::testing::Test {
protected:
    Input() {
        testing_support::UseRecordingTestInShell();
        testing_support::StartShellForTest();
        shell_state::CurrentSettings().pause = 1;
        input.emplace();
    }

    RecordingTest& test() { return *CurrentRecordingTest(); }

    // Sends the events, then a plain key that only the test handles, and waits until its release
    // has arrived: everything sent before it has been delivered by then.
    void SendAndSettle(const std::string& xdotoolArguments) {
        const int releases = Count(test().m_keysReleased, 'a');
        input->Xdotool(xdotoolArguments + " key a");
        ASSERT_TRUE(RunFramesUntil([&] { return Count(test().m_keysReleased, 'a') > releases; }))
            << xdotoolArguments;
    }

    // A window pixel inside the world view, clear of the panel.
    static void WorldPixel(int* x, int* y) {
        *x = ViewportWidth() / 3;
        *y = 300;
    }

    // A dynamic body with one fixture of the shape, centred on a world point, for picking.
    b2Body* AddBodyAt(const b2Vec2& point, const b2Shape& shape) {
        b2BodyDef bodyDef;
        bodyDef.type = b2_dynamicBody;
        bodyDef.position = point;
        b2Body* body = test().m_world->CreateBody(&bodyDef);
        body->CreateFixture(&shape, 1.0f);
        return body;
    }

    std::optional<ShellInput> input;  // once the shell's window exists
};

//-------------------------------------------------------------------------------------------------
// [SECTION] Keys the shell keeps and keys that reach the test
//-------------------------------------------------------------------------------------------------

TEST_F(Input, ZoomStopsAtExactlyTwoHundredthsAndTwenty) {
    for (int i = 0; i < 60; ++i) {
        Keyboard('x', 0, 0);
        ASSERT_GE(shell_state::ViewZoom(), 0.02f);
    }
    EXPECT_EQ(shell_state::ViewZoom(), 0.02f);
    for (int i = 0; i < 120; ++i) {
        Keyboard('z', 0, 0);
        ASSERT_LE(shell_state::ViewZoom(), 20.0f);
    }
    EXPECT_EQ(shell_state::ViewZoom(), 20.0f);
    // The view shows exactly what the zoom says: 25 × 20 metres above and below the centre.
    EXPECT_FLOAT_EQ(ConvertScreenToWorld(0, 0).y - ViewCenter().y, 500.0f);
}

TEST_F(Input, ShellKeysActAndOnlyTheirReleasesReachTheTest) {
    struct Row {
        const char* keys;    // xdotool's commands
        unsigned char code;  // the character the shell receives, pressed and released
        bool shellKey;       // the shell acts on the press and keeps it from the test
    };
    const Row rows[] = {
        {"key z", 'z', true},
        {"key x", 'x', true},
        {"key p", 'p', true},
        {"key space", ' ', true},
        // Keys are case-sensitive: with Shift held they are the test's.
        {"keydown shift key z keyup shift", 'Z', false},
        {"keydown shift key x keyup shift", 'X', false},
        {"keydown shift key p keyup shift", 'P', false},
        {"keydown shift key r keyup shift", 'R', false},
        {"key d", 'd', false},
        {"key 4", '4', false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys);
        shell_state::CurrentSettings().pause = 1;
        const float zoom = shell_state::ViewZoom();
        const int32 pause = shell_state::CurrentSettings().pause;
        const b2Body* bomb = test().m_bomb;
        const int created = RecordingTest::s_created;
        test().m_keysPressed.clear();
        test().m_keysReleased.clear();

        SendAndSettle(row.keys);
        EXPECT_EQ(Count(test().m_keysPressed, row.code), row.shellKey ? 0 : 1);
        EXPECT_EQ(Count(test().m_keysReleased, row.code), 1);

        const float expectedZoom = row.code == 'z'   ? b2Min(zoom * 1.1f, 20.0f)
                                   : row.code == 'x' ? b2Max(zoom * 0.9f, 0.02f)
                                                     : zoom;
        EXPECT_EQ(shell_state::ViewZoom(), expectedZoom);
        EXPECT_EQ(shell_state::CurrentSettings().pause, row.code == 'p' ? 1 - pause : pause);
        if (row.code == ' ') {
            ASSERT_NE(test().m_bomb, nullptr);
            EXPECT_NE(test().m_bomb, bomb);
            EXPECT_EQ(test().m_bomb->GetPosition().y, 30.0f);
        } else {
            EXPECT_EQ(test().m_bomb, bomb);
        }
        // None of them chooses another test or makes this one again.
        EXPECT_EQ(shell_state::TestSelection(), shell_state::TestIndex());
        EXPECT_EQ(RecordingTest::s_created, created);
    }
}

// Every character without a row in the keys table goes to the test and leaves the shell as it
// was: a key the shell acts on is one that the table shows the user and the fuzzer presses.
TEST_F(Input, CharactersWithoutARowInTheKeysTableOnlyReachTheTest) {
    const std::string tabled = panel::KeyCharacters();
    for (int code = 0; code < 256; ++code) {
        const auto key = static_cast<unsigned char>(code);
        if (tabled.find(static_cast<char>(key)) != std::string::npos) {
            continue;
        }
        const Settings settings = shell_state::CurrentSettings();
        const float zoom = shell_state::ViewZoom();
        const b2Body* bomb = test().m_bomb;
        const int created = RecordingTest::s_created;
        test().m_keysPressed.clear();

        Keyboard(key, 0, 0);
        KeyboardUp(key, 0, 0);
        bool shellAsItWas = shell_state::ViewZoom() == zoom &&
                            ViewCenter() == settings.viewCenter && test().m_bomb == bomb &&
                            RecordingTest::s_created == created &&
                            shell_state::TestSelection() == shell_state::TestIndex();
        for (int32 Settings::*field : kSettingsFlags) {
            shellAsItWas = shellAsItWas && shell_state::CurrentSettings().*field == settings.*field;
        }
        const char* untabled = " has no row in the keys table (kKeysAndMouse, shell/panel.cpp)";
        EXPECT_EQ(Count(test().m_keysPressed, key), 1)
            << "the shell keeps character " << code << ", which" << untabled;
        EXPECT_TRUE(shellAsItWas) << "character " << code << " changes the shell, and" << untabled;
    }
}

// A key held past the keyboard's repeat delay, with the X server's own auto-repeat: a toggle acts
// once per press, the test sees one press of its keys however long they are held (also while
// Shift comes and goes during the hold), and zooming repeats.
TEST_F(Input, HeldKeysRepeatOnlyWhereARepeatHelps) {
    // The private server's keyboard repeats sooner than a desk's, to keep the holds short.
    XkbSetAutoRepeatRate(glXGetCurrentDisplay(), XkbUseCoreKbd, 150, 30);
    XSync(glXGetCurrentDisplay(), False);
    const auto hold = [&](const std::string& down, const std::string& during,
                          const std::string& up) {
        const auto waitFor = [](int milliseconds) {
            const auto end =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
            RunFramesUntil([&] { return std::chrono::steady_clock::now() > end; });
        };
        input->Xdotool("keydown " + down);
        waitFor(450);
        if (!during.empty()) {
            input->Xdotool(during);
            waitFor(300);
        }
        SendAndSettle("keyup " + up);
    };

    const float zoom = shell_state::ViewZoom();
    hold("z", "", "z");
    EXPECT_GT(shell_state::ViewZoom(), zoom * 1.1f * 1.1f * 1.1f) << "the X server repeats keys";
    EXPECT_EQ(Count(test().m_keysReleased, 'z'), 1) << "no release between the repeats";

    const int32 pause = shell_state::CurrentSettings().pause;
    hold("p", "", "p");
    EXPECT_EQ(shell_state::CurrentSettings().pause, 1 - pause);

    for (const char* key : {"4", "f", "d"}) {
        SCOPED_TRACE(key);
        test().m_keysPressed.clear();
        test().m_keysReleased.clear();
        hold(key, "", key);
        EXPECT_EQ(Count(test().m_keysPressed, key[0]), 1);
        EXPECT_EQ(Count(test().m_keysReleased, key[0]), 1);
    }

    // Shift pressed and released while 'd' is held: its repeats come as 'D', then as 'd' again.
    test().m_keysPressed.clear();
    test().m_keysReleased.clear();
    hold("d", "keydown shift sleep 0.3 keyup shift", "d");
    EXPECT_EQ(Count(test().m_keysPressed, 'd'), 1);
    EXPECT_EQ(Count(test().m_keysPressed, 'D'), 0);
    EXPECT_EQ(Count(test().m_keysReleased, 'd'), 1);

    // Two quick presses are two presses.
    test().m_keysPressed.clear();
    SendAndSettle("key --delay 0 4 4");
    EXPECT_EQ(Count(test().m_keysPressed, '4'), 2);
}

TEST_F(Input, RKeyRestartsTheTestAndKeepsTheView) {
    Keyboard('x', 0, 0);
    ViewCenter() = b2Vec2(7.5f, -1.0f);
    Resize(1280, 720);
    const float zoom = shell_state::ViewZoom();
    const int created = RecordingTest::s_created;
    // Restarting re-applies no projection: it stays as the test left it.
    testing_support::LoadIdentityProjection();

    input->Key("r");
    ASSERT_TRUE(RunFramesUntil([&] { return RecordingTest::s_created == created + 1; }));
    EXPECT_EQ(RecordingTest::s_maxAlive, 1);
    EXPECT_EQ(shell_state::ViewZoom(), zoom);
    EXPECT_EQ(ViewCenter(), b2Vec2(7.5f, -1.0f));
    EXPECT_TRUE(testing_support::ProjectionIsIdentity());
    // The release reaches the new test; the press reached neither.
    ASSERT_TRUE(RunFramesUntil([&] { return Count(test().m_keysReleased, 'r') == 1; }));
    EXPECT_TRUE(test().m_keysPressed.empty());
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Arrows, Ctrl+arrows and Home
//-------------------------------------------------------------------------------------------------

TEST_F(Input, ArrowsPanHalfAMetreAndCtrlArrowsShiftTheOriginInstead) {
    // The pan step does not depend on the zoom.
    Keyboard('z', 0, 0);
    Keyboard('z', 0, 0);
    Keyboard('z', 0, 0);
    b2BodyDef bodyDef;
    bodyDef.type = b2_dynamicBody;
    bodyDef.position.Set(3.0f, 4.0f);
    b2Body* body = test().m_world->CreateBody(&bodyDef);

    struct Row {
        const char* keys;
        b2Vec2 pan;       // change of the view centre
        b2Vec2 bodyMove;  // change of every body's position
    };
    const Row rows[] = {
        {"Left", {-0.5f, 0.0f}, {0.0f, 0.0f}},
        {"Right", {0.5f, 0.0f}, {0.0f, 0.0f}},
        {"Down", {0.0f, -0.5f}, {0.0f, 0.0f}},
        {"Up", {0.0f, 0.5f}, {0.0f, 0.0f}},
        {"ctrl+Left", {0.0f, 0.0f}, {-2.0f, 0.0f}},
        {"ctrl+Right", {0.0f, 0.0f}, {2.0f, 0.0f}},
        {"ctrl+Down", {0.0f, 0.0f}, {0.0f, -2.0f}},
        {"ctrl+Up", {0.0f, 0.0f}, {0.0f, 2.0f}},
        // Ctrl counts only on its own.
        {"ctrl+shift+Left", {-0.5f, 0.0f}, {0.0f, 0.0f}},
        {"ctrl+alt+Up", {0.0f, 0.5f}, {0.0f, 0.0f}},
        {"shift+Right", {0.5f, 0.0f}, {0.0f, 0.0f}},
        {"F1", {0.0f, 0.0f}, {0.0f, 0.0f}},
        {"Page_Up", {0.0f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys);
        const float zoom = shell_state::ViewZoom();
        const b2Vec2 center = ViewCenter();
        const b2Vec2 ground = test().m_groundBody->GetPosition();
        const b2Vec2 position = body->GetPosition();
        SendAndSettle(std::string("key ") + row.keys);
        EXPECT_NEAR(ViewCenter().x - center.x, row.pan.x, 1e-5f);
        EXPECT_NEAR(ViewCenter().y - center.y, row.pan.y, 1e-5f);
        EXPECT_EQ(test().m_groundBody->GetPosition() - ground, row.bodyMove);
        EXPECT_EQ(body->GetPosition() - position, row.bodyMove);
        EXPECT_EQ(shell_state::ViewZoom(), zoom);
        // The projection follows every pan: the centre is drawn in the middle of the view.
        const b2Vec2 middle = testing_support::ProjectedPixel(ViewCenter());
        EXPECT_NEAR(middle.x, 0.5f * ViewportWidth(), 0.05f);
        EXPECT_NEAR(middle.y, 360.0f, 0.05f);
    }
    // Special keys never reach the test.
    EXPECT_EQ(static_cast<size_t>(Count(test().m_keysPressed, 'a')), test().m_keysPressed.size());
}

TEST_F(Input, HomeResetsTheViewWithOrWithoutCtrl) {
    for (const char* keys : {"Home", "ctrl+Home"}) {
        SCOPED_TRACE(keys);
        Keyboard('x', 0, 0);
        ViewCenter() = b2Vec2(-8.0f, 3.0f);
        SendAndSettle(std::string("key ") + keys);
        EXPECT_EQ(shell_state::ViewZoom(), 1.0f);
        EXPECT_EQ(ViewCenter(), b2Vec2(0.0f, 20.0f));
        // The reset view is applied: the home centre is drawn in the middle of the view.
        const b2Vec2 middle = testing_support::ProjectedPixel(b2Vec2(0.0f, 20.0f));
        EXPECT_NEAR(middle.x, 0.5f * ViewportWidth(), 0.05f);
        EXPECT_NEAR(middle.y, 360.0f, 0.05f);
    }
}

//-------------------------------------------------------------------------------------------------
// [SECTION] The mouse: picking, bombs, dragging and panning
//-------------------------------------------------------------------------------------------------

TEST_F(Input, ModifiersChooseBetweenPickingAndAimingABomb) {
    int x = 0;
    int y = 0;
    WorldPixel(&x, &y);
    const b2Vec2 point = ConvertScreenToWorld(x, y);
    // A body under the pointer, so that a pick shows as a drag.
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    AddBodyAt(point, box);
    input->MovePointer(x, y);

    struct Row {
        const char* modifiers;  // held around the press and the release
        bool aims;
    };
    const Row rows[] = {
        {"shift", true}, {"", false}, {"shift+ctrl", false}, {"shift+alt", false}, {"ctrl", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.modifiers[0] ? row.modifiers : "none");
        const std::string hold = row.modifiers[0] ? std::string("keydown ") + row.modifiers : "";
        const std::string letGo = row.modifiers[0] ? std::string(" keyup ") + row.modifiers : "";
        const size_t downs = test().m_mouseDowns.size();
        const size_t ups = test().m_mouseUps.size();

        input->Xdotool(hold + " mousedown 1");
        ASSERT_TRUE(RunFramesUntil(
            [&] { return test().m_bombSpawning || test().m_mouseDowns.size() > downs; }));
        EXPECT_EQ(test().m_bombSpawning, row.aims);
        EXPECT_EQ(test().m_mouseDowns.size(), downs + (row.aims ? 0 : 1));
        EXPECT_EQ(test().m_mouseWorldPoint, point);
        EXPECT_EQ(test().m_mouseJoint != nullptr, !row.aims);
        if (row.aims) {
            EXPECT_EQ(test().m_bombSpawnPoint, point);
        } else {
            EXPECT_EQ(test().m_mouseDowns.back(), point);
        }

        input->Xdotool("mouseup 1" + letGo);
        ASSERT_TRUE(RunFramesUntil([&] { return test().m_mouseUps.size() > ups; }));
        EXPECT_EQ(test().m_mouseUps.back(), point);
        EXPECT_EQ(test().m_mouseJoint, nullptr);
        EXPECT_FALSE(test().m_bombSpawning);
        if (row.aims) {
            // Released where it was pressed: the bomb starts there at rest.
            ASSERT_NE(test().m_bomb, nullptr);
            EXPECT_EQ(test().m_bomb->GetPosition(), point);
            EXPECT_EQ(test().m_bomb->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
        }
    }
}

TEST_F(Input, RightDragKeepsTheGrabbedPointUnderTheCursor) {
    Keyboard('x', 0, 0);
    int x = 0;
    int y = 0;
    WorldPixel(&x, &y);
    const b2Vec2 grabbed = ConvertScreenToWorld(x, y);
    const b2Vec2 center = ViewCenter();
    input->MovePointer(x, y);
    input->Xdotool("mousedown 3");
    ASSERT_TRUE(RunFramesUntil([] { return shell_state::RightButtonDown(); }));

    const int endX = x + 150;
    const int endY = y - 90;
    input->Xdotool("mousemove --window %w " + std::to_string(x + 40) + " " +
                   std::to_string(y + 30) + " mousemove --window %w " + std::to_string(endX) + " " +
                   std::to_string(endY));
    const b2Vec2 expectedCenter = center - (ConvertScreenToWorld(endX, endY) - grabbed);
    ASSERT_TRUE(RunFramesUntil([&] {
        const b2Vec2 under = ConvertScreenToWorld(endX, endY);
        return std::fabs(under.x - grabbed.x) < 1e-3f && std::fabs(under.y - grabbed.y) < 1e-3f;
    }));
    EXPECT_NEAR(ViewCenter().x, expectedCenter.x, 1e-3f);
    EXPECT_NEAR(ViewCenter().y, expectedCenter.y, 1e-3f);
    EXPECT_LT(ViewCenter().x, center.x);  // dragging right moves the view left
    EXPECT_LT(ViewCenter().y, center.y);  // dragging up moves it down

    input->Xdotool("mouseup 3");
    ASSERT_TRUE(RunFramesUntil([] { return !shell_state::RightButtonDown(); }));
    const b2Vec2 released = ViewCenter();
    SendAndSettle("mousemove --window %w " + std::to_string(x) + " " + std::to_string(y));
    EXPECT_EQ(ViewCenter(), released);
}

TEST_F(Input, LeftDragMovesTheJointTargetToThePointUnderTheCursor) {
    int x = 0;
    int y = 0;
    WorldPixel(&x, &y);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    b2Body* body = AddBodyAt(ConvertScreenToWorld(x, y), circle);

    input->MovePointer(x, y);
    input->Xdotool("mousedown 1");
    ASSERT_TRUE(RunFramesUntil([&] { return test().m_mouseJoint != nullptr; }));
    EXPECT_EQ(test().m_mouseJoint->GetBodyB(), body);

    input->MovePointer(x + 60, y - 45);
    const b2Vec2 target = ConvertScreenToWorld(x + 60, y - 45);
    ASSERT_TRUE(RunFramesUntil([&] { return test().m_mouseJoint->GetTarget() == target; }));
    EXPECT_EQ(test().m_mouseWorldPoint, target);
    EXPECT_EQ(body->GetPosition(), ConvertScreenToWorld(x, y));  // paused: it has not moved

    input->Xdotool("mouseup 1");
    ASSERT_TRUE(RunFramesUntil([&] { return test().m_mouseJoint == nullptr; }));
    EXPECT_EQ(test().m_mouseUps.back(), target);
    EXPECT_EQ(test().m_world->GetJointCount(), 0);
}

TEST_F(Input, MiddleButtonAndWheelDoNothing) {
    int x = 0;
    int y = 0;
    WorldPixel(&x, &y);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    AddBodyAt(ConvertScreenToWorld(x, y), box);
    input->MovePointer(x, y);
    const b2Vec2 center = ViewCenter();
    const float zoom = shell_state::ViewZoom();

    SendAndSettle("mousedown 2 mousemove --window %w " + std::to_string(x + 50) + " " +
                  std::to_string(y + 20) + " mouseup 2 click 4 click 5 click 4");
    EXPECT_TRUE(test().m_mouseDowns.empty());
    EXPECT_TRUE(test().m_mouseUps.empty());
    EXPECT_EQ(test().m_mouseJoint, nullptr);
    EXPECT_FALSE(test().m_bombSpawning);
    EXPECT_FALSE(shell_state::RightButtonDown());
    EXPECT_EQ(ViewCenter(), center);
    EXPECT_EQ(shell_state::ViewZoom(), zoom);
}

// Switching between the registered tests, every one made as the stand-in under its own name.

//-------------------------------------------------------------------------------------------------
// [SECTION] Switching between the registered tests
//-------------------------------------------------------------------------------------------------

// The state just before a switch: what it must carry over, and the counts it must advance by one.
struct BeforeSwitch {
    int created;        // stand-ins made so far
    int steps;          // their steps so far
    Settings settings;  // everything in it but the view carries over
    float hz;           // the panel's rate, as the old test last stepped with it
};

class Switching : public Input {
protected:
    void SetUp() override {
        ASSERT_GE(shell_state::TestCount(), 2) << "the test programs register a second test";
        // Settings unlike their defaults, so that a switch that reset them would show: a rate
        // from the panel's "+" beside "Hertz", clicked through the X server, and the rest.
        SimulationLoop();
        glFinish();
        const testing_support::PanelView view = testing_support::FindPanel(input->Screenshot());
        ASSERT_EQ(view.rows.size(), testing_support::Rows().size());
        const testing_support::Box& plus = view.rows[testing_support::RowOf("Hertz")].boxes.back();
        input->Xdotool("mousemove --window %w " + std::to_string(plus.CenterX()) + " " +
                       std::to_string(plus.CenterY()) + " click 1");
        ASSERT_TRUE(RunFramesUntil([&] { return test().m_stepRates.back() != 60.0f; }));
        input->MovePointer(10, 100);
        Settings& settings = shell_state::CurrentSettings();
        settings.velocityIterations = 17;
        settings.positionIterations = 5;
        // Every check box of the panel's table turned over from its default.
        for (const panel::Control& control : panel::Controls()) {
            if (panel::IsCheckBox(control)) {
                settings.*control.setting = settings.*control.setting ? 0 : 1;
            }
        }
    }

    // A view unlike the one a switch makes, applied: zoomed in and off centre.
    static void MoveTheView() {
        Keyboard('x', 0, 0);
        ViewCenter() = b2Vec2(7.5f, -1.0f);
        Resize(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    }

    BeforeSwitch Before() {
        return {RecordingTest::s_created, RecordingTest::s_steps, shell_state::CurrentSettings(),
                test().m_stepRates.back()};
    }

    // Whether the title on screen, as the last frame drew it, is the name: the band of the
    // title's glyphs beside the same text drawn by the harness on a cleared back buffer.
    bool TitleShows(const char* name) {
        glFinish();
        const Image shown = input->Screenshot();
        glClear(GL_COLOR_BUFFER_BIT);
        test().DrawTitle(name);
        glFinish();
        const Image drawn = testing_support::ReadWindow(GL_BACK);
        // Glyphs lie within 16 pixels above the title's baseline, 25, and 4 below.
        if (drawn.Count(testing_support::IsScreenText, 0, 9, ViewportWidth(), 30) < 50) {
            return false;
        }
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < ViewportWidth(); ++x) {
                const testing_support::Rgb a = shown.At(x, y);
                const testing_support::Rgb b = drawn.At(x, y);
                if (a.r != b.r || a.g != b.g || a.b != b.b) {
                    return false;
                }
            }
        }
        return true;
    }

    // Everything the frame that just ran had to do when it switched from the state before it to
    // the test at the index, and what follows in the next frames. Call right after that frame.
    void ExpectSwitchedTo(int32 index, const BeforeSwitch& before) {
        EXPECT_EQ(shell_state::TestIndex(), index);
        EXPECT_EQ(shell_state::TestSelection(), index);
        // The old test stepped in the frame and went before its successor came; that one is new,
        // made by the entry selected, and steps first in the next frame.
        EXPECT_EQ(RecordingTest::s_steps, before.steps + 1);
        EXPECT_EQ(RecordingTest::s_created, before.created + 1);
        EXPECT_EQ(RecordingTest::s_alive, 1);
        EXPECT_EQ(RecordingTest::s_maxAlive, 1);
        ASSERT_NE(CurrentRecordingTest(), nullptr);
        EXPECT_EQ(test().m_testIndex, index);
        EXPECT_TRUE(test().m_stepRates.empty());
        // The view is reset and applied: (0, 20) in the middle, 25 m up to the top edge.
        EXPECT_EQ(shell_state::ViewZoom(), 1.0f);
        EXPECT_EQ(ViewCenter(), b2Vec2(0.0f, 20.0f));
        const b2Vec2 middle = testing_support::ProjectedPixel(b2Vec2(0.0f, 20.0f));
        EXPECT_NEAR(middle.x, 0.5f * ViewportWidth(), 0.05f);
        EXPECT_NEAR(middle.y, 0.5f * glutGet(GLUT_WINDOW_HEIGHT), 0.05f);
        EXPECT_NEAR(testing_support::ProjectedPixel(b2Vec2(0.0f, 45.0f)).y, 0.0f, 0.05f);
        // Everything else carries over.
        for (int32 Settings::*field : kSettingsFlags) {
            EXPECT_EQ(shell_state::CurrentSettings().*field, before.settings.*field);
        }
        // The new test steps at the same rate; from its second frame its lines are below the
        // title's band, which shows its name.
        SimulationLoop();
        SimulationLoop();
        EXPECT_EQ(test().m_stepRates, std::vector<float>(2, before.hz));
        EXPECT_TRUE(TitleShows(g_testEntries[index].name)) << g_testEntries[index].name;
    }

    // Switches with a key through the X server: the key only selects, and the frame switches.
    void SwitchByKey(const char* key, unsigned char code, int32 to) {
        const int32 from = shell_state::TestIndex();
        MoveTheView();
        input->Key(key);
        ASSERT_TRUE(PumpUntil([&] { return shell_state::TestSelection() == to; }));
        EXPECT_EQ(shell_state::TestIndex(), from);
        EXPECT_EQ(Count(test().m_keysPressed, code), 0) << "the shell's key";
        const BeforeSwitch before = Before();
        SimulationLoop();
        ExpectSwitchedTo(to, before);
    }
};

TEST_F(Switching, BracketKeysWalkTheListAndWrapAtBothEnds) {
    const int32 last = shell_state::TestCount() - 1;
    const struct {
        const char* key;
        unsigned char code;
        int32 from, to;
    } steps[] = {
        {"bracketleft", '[', 0, last},   // before the first: the last
        {"bracketright", ']', last, 0},  // after the last: the first
        {"bracketright", ']', 0, 1},
        {"bracketleft", '[', 1, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.key << " from " << step.from);
        ASSERT_EQ(shell_state::TestIndex(), step.from);
        SwitchByKey(step.key, step.code, step.to);
    }
}

TEST_F(Switching, PickingAnotherTestFromTheListSwitchesToIt) {
    for (const int32 to : {shell_state::TestCount() - 1, 0}) {
        SCOPED_TRACE(testing::Message() << "to " << to);
        MoveTheView();
        SimulationLoop();
        glFinish();
        const testing_support::PanelView view = testing_support::FindPanel(input->Screenshot());
        ASSERT_FALSE(view.rows.empty());
        const testing_support::Box list = view.rows.front().boxes.front();
        input->Xdotool("mousemove --window %w " + std::to_string(list.CenterX()) + " " +
                       std::to_string(list.CenterY()) + " click 1");
        // Open, the list covers the controls below it.
        Image open;
        ASSERT_TRUE(RunFramesUntil([&] {
            glFinish();
            open = input->Screenshot();
            return testing_support::FindPanel(open).rows.size() != testing_support::Rows().size();
        })) << "the list opens";
        const std::vector<int> items =
            testing_support::ListItemRows(open, list, shell_state::TestCount());
        ASSERT_EQ(items.size(), static_cast<size_t>(shell_state::TestCount()));
        const BeforeSwitch before = Before();
        input->Xdotool("mousemove --window %w " + std::to_string(list.CenterX()) + " " +
                       std::to_string(items[to]) + " click 1");
        // The panel's write of the selection has the window redrawn: that frame switches.
        ASSERT_TRUE(PumpUntil([&] { return shell_state::TestIndex() == to; }));
        input->MovePointer(10, 100);
        ExpectSwitchedTo(to, before);
    }
}

TEST_F(Switching, RestartKeepsTheTestSwitchedTo) {
    SwitchByKey("bracketright", ']', 1);
    const char* const restarts[] = {"key r", "the Restart button"};
    for (const char* restart : restarts) {
        SCOPED_TRACE(restart);
        Keyboard('x', 0, 0);  // a view that a restart keeps
        const float zoom = shell_state::ViewZoom();
        const int created = RecordingTest::s_created;
        if (restart == restarts[0]) {
            input->Key("r");
        } else {
            SimulationLoop();
            glFinish();
            int x = 0;
            int y = 0;
            testing_support::ClickPoint(testing_support::FindPanel(input->Screenshot()), "Restart",
                                        &x, &y);
            input->Xdotool("mousemove --window %w " + std::to_string(x) + " " + std::to_string(y) +
                           " click 1");
        }
        ASSERT_TRUE(RunFramesUntil([&] { return RecordingTest::s_created == created + 1; }));
        input->MovePointer(10, 100);
        EXPECT_EQ(shell_state::TestIndex(), 1);
        EXPECT_EQ(test().m_testIndex, 1);
        EXPECT_EQ(RecordingTest::s_alive, 1);
        EXPECT_EQ(shell_state::ViewZoom(), zoom);
        SimulationLoop();
        SimulationLoop();
        EXPECT_TRUE(TitleShows(g_testEntries[1].name)) << g_testEntries[1].name;
    }
}

}  // namespace
