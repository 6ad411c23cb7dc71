// Driving the Kestover car: which keys set and clear the drive bits (releases whatever modifier
// changed the delivered character, presses only as the plain lower-case letters), the motors
// each combination of held keys gives, four-wheel drive and camera following, and what paused
// and single-stepped frames do to motors and particles. Real X key events through the shell
// show the Shift and Ctrl releases clearing the drive, and a focus taken by another X client
// letting go of the held keys, and a drive key let go under another layout or level stopping the
// drive.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "demo/kestover.h"
#include "shell/panel.h"
#include "shell/shell.h"
#include "support/demo_run.h"
#include "support/gl_window.h"
#include "support/shell_input.h"
#include "support/x_session.h"
#include "tools/demo_shell.h"

// Last: the X headers define macros (None, Bool …) that clash with names in the headers above.
#include <X11/Xlib.h>

using testing_support::DemoRun;
using testing_support::FollowCarGuard;
using testing_support::PumpUntil;
using testing_support::RunFramesUntil;
using testing_support::ShellInput;

namespace {

// The drive motor speed in radians per second: 1600 degrees per second.
const float kDrive = 1600.0f * 0.0174532924f;

struct Motor {
    bool enabled;
    float speed;
};

Motor MotorOf(b2WheelJoint* joint) { return {joint->IsMotorEnabled(), joint->GetMotorSpeed()}; }

// Runs a script on a fresh demo: "+k" presses k, "-k" releases it, "." runs a frame.
void Play(DemoRun& run, const std::vector<std::string>& script) {
    for (const std::string& event : script) {
        if (event == ".") {
            run.Frame();
        } else if (event[0] == '+') {
            run.Press(event.substr(1));
        } else {
            run.Release(event.substr(1));
        }
    }
}

TEST(Driving, HeldKeysSetTheMotorsWithBrakeOverDriveAndBothKeepingTheLastSpeeds) {
    struct Case {
        const char* what;
        std::vector<std::string> script;
        int controlState;
        Motor rear, front;
    };
    const Case cases[] = {
        {"nothing held", {"."}, 0, {false, 0.0f}, {false, 0.0f}},
        {"left", {"+a", "."}, 1, {true, kDrive}, {false, 0.0f}},
        {"right", {"+d", "."}, 2, {true, -kDrive}, {false, 0.0f}},
        {"left in 4wd", {"+4", "+a", "."}, 1, {true, kDrive}, {true, kDrive}},
        {"right in 4wd", {"+4", "+d", "."}, 2, {true, -kDrive}, {true, -kDrive}},
        {"brake", {"+d", ".", "+s", "."}, 6, {true, 0.0f}, {true, 0.0f}},
        {"brake in 4wd", {"+4", "+a", ".", "+s", "."}, 5, {true, 0.0f}, {true, 0.0f}},
        {"brake before left", {"+s", "+a", "."}, 5, {true, 0.0f}, {true, 0.0f}},
        {"left then right too", {"+a", ".", "+d", "."}, 3, {true, kDrive}, {false, 0.0f}},
        {"right then left too, 4wd",
         {"+4", "+d", ".", "+a", "."},
         3,
         {true, -kDrive},
         {true, -kDrive}},
        {"brake, then both and brake let go",
         {"+s", ".", "+a", "+d", "-s", "."},
         3,
         {true, 0.0f},
         {false, 0.0f}},
        {"brake, then both and brake let go, 4wd",
         {"+4", "+s", ".", "+a", "+d", "-s", "."},
         3,
         {true, 0.0f},
         {true, 0.0f}},
        {"left let go while right held",
         {"+a", "+d", ".", "-a", "."},
         2,
         {true, -kDrive},
         {false, 0.0f}},
        {"right let go", {"+d", ".", "-d", "."}, 0, {false, -kDrive}, {false, 0.0f}},
        {"4wd off while driving", {"+4", "+d", ".", "+4", "."}, 2, {true, -kDrive}, {false, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DemoRun run;
        Play(run, c.script);
        tarvik_Kestover& demo = run.demo();
        EXPECT_EQ(demo.m_controlState, c.controlState);
        const Motor rear = MotorOf(demo.m_rearWheelJoint);
        const Motor front = MotorOf(demo.m_frontWheelJoint);
        EXPECT_EQ(rear.enabled, c.rear.enabled);
        EXPECT_FLOAT_EQ(rear.speed, c.rear.speed);
        EXPECT_EQ(front.enabled, c.front.enabled);
        EXPECT_FLOAT_EQ(front.speed, c.front.speed);
    }
}

// With Shift or Ctrl held, the windowing library delivers a key as its upper-case letter or its
// control code. A release so delivered still lets go of the drive; a press so delivered drives
// nothing.
TEST(Driving, ReleasesClearTheirBitWhateverTheModifierWhilePressesNeedTheLetter) {
    struct Case {
        unsigned char pressed;
        unsigned char released;
        int controlState;  // after the press and the release
    };
    const Case cases[] = {
        {'a', 'a', 0},
        {'a', 'A', 0},
        {'a', 1, 0},
        {'d', 'd', 0},
        {'d', 'D', 0},
        {'d', 4, 0},
        {'s', 's', 0},
        {'s', 'S', 0},
        {'s', 19, 0},
        // The release of some other key lets go of nothing.
        {'d', 'A', 2},
        {'d', 1, 2},
        {'d', 'W', 2},
        {'d', 23, 2},
        {'d', 'f', 2},
        {'a', '4', 1},
        {'s', 'D', 4},
        // Presses drive only as the lower-case letters.
        {'A', 0, 0},
        {'D', 0, 0},
        {'S', 0, 0},
        {1, 0, 0},
        {4, 0, 0},
        {19, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "pressed " << int(c.pressed) << ", released " << int(c.released));
        tarvik_Kestover demo;
        demo.Keyboard(c.pressed);
        demo.KeyboardUp(c.released);
        EXPECT_EQ(demo.m_controlState, c.controlState);
    }
}

TEST(Driving, FourAndFToggleOnPressOnly) {
    FollowCarGuard follow(true);
    tarvik_Kestover demo;
    const std::pair<unsigned char, int> presses[] = {{'4', 1}, {'4', 0}, {'4', 1}};
    for (const auto& [key, fourWheelDrive] : presses) {
        demo.Keyboard(key);
        demo.KeyboardUp(key);
        EXPECT_EQ(demo.m_fourWheelDrive, fourWheelDrive);
    }
    demo.Keyboard('f');
    demo.KeyboardUp('f');
    EXPECT_FALSE(g_followCar);
    demo.Keyboard('f');
    EXPECT_TRUE(g_followCar);
    // Shift turns them into other characters, which do nothing.
    demo.Keyboard('$');
    demo.Keyboard('F');
    EXPECT_EQ(demo.m_fourWheelDrive, 1);
    EXPECT_TRUE(g_followCar);
    EXPECT_EQ(demo.m_controlState, 0);
}

// Every character without a row in the keys table leaves the demo as it was, a few frames on: a
// key the demo acts on is one that the table shows the user and the fuzzer presses.
TEST(Driving, CharactersWithoutARowInTheKeysTableDoNothing) {
    FollowCarGuard follow(true);
    constexpr int kFrames = 5;
    struct State {
        b2Vec2 position;
        float angle;
        float rearWheelSpeed;
        float frontWheelSpeed;
        int controlState;
        int fourWheelDrive;
        bool followCar;
        bool operator==(const State& other) const {
            return position == other.position && angle == other.angle &&
                   rearWheelSpeed == other.rearWheelSpeed &&
                   frontWheelSpeed == other.frontWheelSpeed && controlState == other.controlState &&
                   fourWheelDrive == other.fourWheelDrive && followCar == other.followCar;
        }
    };
    const auto stateAfter = [&](const std::string& keys) {
        DemoRun run;
        run.Press(keys);
        run.Frames(kFrames);
        tarvik_Kestover& demo = run.demo();
        const State state{demo.m_carBody->GetPosition(),
                          demo.m_carBody->GetAngle(),
                          demo.m_rearWheelJoint->GetJointAngularSpeed(),
                          demo.m_frontWheelJoint->GetJointAngularSpeed(),
                          demo.m_controlState,
                          demo.m_fourWheelDrive,
                          g_followCar};
        g_followCar = true;
        return state;
    };
    const State untouched = stateAfter("");
    ASSERT_FALSE(stateAfter("d") == untouched) << "a drive key shows in the state compared";
    const std::string tabled = panel::KeyCharacters();
    for (int code = 0; code < 256; ++code) {
        const auto key = static_cast<unsigned char>(code);
        if (tabled.find(static_cast<char>(key)) == std::string::npos) {
            EXPECT_TRUE(stateAfter(std::string(1, static_cast<char>(key))) == untouched)
                << "character " << code
                << " changes the demo but has no row in the keys table (kKeysAndMouse, "
                   "shell/panel.cpp)";
        }
    }
}

// A new demo, as on restart, starts with four-wheel drive off; following stays as the user left
// it.
TEST(Driving, NewDemoStartsWithoutFourWheelDriveAndKeepsFollowing) {
    FollowCarGuard follow(true);
    auto first = std::make_unique<tarvik_Kestover>();
    first->Keyboard('4');
    first->Keyboard('f');
    first->Keyboard('d');
    first.reset();
    tarvik_Kestover second;
    EXPECT_EQ(second.m_fourWheelDrive, 0);
    EXPECT_EQ(second.m_controlState, 0);
    EXPECT_FALSE(g_followCar);
}

// Following points the view at the chassis as it stood before the frame's world step.
TEST(Driving, FollowingCentresTheViewOnTheCarBeforeItsStep) {
    FollowCarGuard follow(true);
    DemoRun run;
    run.Press("d");
    run.Frames(30);
    const b2Vec2 before = run.demo().m_carBody->GetPosition();
    run.Frame();
    EXPECT_EQ(run.settings().viewCenter, before);
    EXPECT_NE(run.demo().m_carBody->GetPosition(), before);

    run.Press("f");
    const b2Vec2 view = run.settings().viewCenter;
    run.Frames(10);
    EXPECT_EQ(run.settings().viewCenter, view);
}

// Paused, the motors still follow the keys every frame, but no particle ages or spawns, also in
// the frame that carries out a single step, although that frame moves the world.
TEST(Driving, PausedFramesSetTheMotorsButNeitherAgeNorSpawnParticles) {
    DemoRun run;
    tarvik_Kestover& demo = run.demo();
    run.Press("d");
    run.Frames(40);
    ASSERT_GT(run.spawned(PT_SMOKE), 0) << "the spinning rear wheel smokes";
    ASSERT_GT(demo.m_rubberConcreteContacts.size(), 0u);

    auto lives = [&] {
        std::vector<float> values;
        for (const auto& record : demo.m_particlePool) {
            values.push_back(record->life);
        }
        return values;
    };
    const std::vector<float> livesWhenPaused = lives();
    const long spawnsWhenPaused = run.spawned();
    const b2Vec2 carWhenPaused = demo.m_carBody->GetPosition();

    run.settings().pause = 1;
    run.Release("d");
    run.Press("a4");
    run.Frames(20);
    EXPECT_TRUE(demo.m_rearWheelJoint->IsMotorEnabled());
    EXPECT_FLOAT_EQ(demo.m_rearWheelJoint->GetMotorSpeed(), kDrive);
    EXPECT_TRUE(demo.m_frontWheelJoint->IsMotorEnabled());
    EXPECT_FLOAT_EQ(demo.m_frontWheelJoint->GetMotorSpeed(), kDrive);
    EXPECT_EQ(lives(), livesWhenPaused);
    EXPECT_EQ(run.spawned(), spawnsWhenPaused);
    EXPECT_EQ(demo.m_carBody->GetPosition(), carWhenPaused);

    run.settings().singleStep = 1;
    run.Frame();
    EXPECT_EQ(run.settings().singleStep, 0);
    EXPECT_NE(demo.m_carBody->GetPosition(), carWhenPaused);
    EXPECT_EQ(lives(), livesWhenPaused);
    EXPECT_EQ(run.spawned(), spawnsWhenPaused);

    // Unpaused again, the wheels, now spinning the other way, smoke and the particles age.
    run.settings().pause = 0;
    run.Frames(10);
    EXPECT_GT(run.spawned(), spawnsWhenPaused);
    EXPECT_LT(demo.m_particlePool[0]->life, livesWhenPaused[0]);
}

// The shell running in this process, its keys typed through the X server.
class DrivingByKeys : public testing::Test {
protected:
    void SetUp() override {
        testing_support::StartShellOnDemo();
        input.emplace();
    }

    tarvik_Kestover& demo() {
        tarvik_Kestover* demo = CurrentDemo();
        EXPECT_NE(demo, nullptr);
        return *demo;
    }

    // Runs frames until the drive bits read as expected.
    bool ControlStateBecomes(int expected) {
        return RunFramesUntil([&] { return demo().m_controlState == expected; });
    }

    std::optional<ShellInput> input;
};

TEST_F(DrivingByKeys, LettingGoOfADriveKeyWithShiftOrCtrlHeldStopsTheDrive) {
    for (const char* modifier : {"shift", "ctrl"}) {
        SCOPED_TRACE(modifier);
        input->Xdotool("keydown d");
        ASSERT_TRUE(ControlStateBecomes(tarvik_Kestover::kDriveRight));
        input->Xdotool(std::string("keydown ") + modifier);
        input->Xdotool("keyup d");
        EXPECT_TRUE(ControlStateBecomes(0));
        input->Xdotool(std::string("keyup ") + modifier);

        input->Xdotool("keydown s keydown a");
        ASSERT_TRUE(ControlStateBecomes(tarvik_Kestover::kBrake | tarvik_Kestover::kDriveLeft));
        input->Xdotool(std::string("keydown ") + modifier + " keyup s");
        EXPECT_TRUE(ControlStateBecomes(tarvik_Kestover::kDriveLeft));
        input->Xdotool("keyup a");
        EXPECT_TRUE(ControlStateBecomes(0));
        input->Xdotool(std::string("keyup ") + modifier);
    }
}

TEST_F(DrivingByKeys, PressingADriveKeyWithShiftHeldDrivesNothing) {
    // A plain key typed afterwards shows when the modified ones have all arrived.
    input->Xdotool("keydown shift key d key a key s keyup shift keydown s");
    ASSERT_TRUE(ControlStateBecomes(tarvik_Kestover::kBrake));
    input->Xdotool("keyup s");
    EXPECT_TRUE(ControlStateBecomes(0));
}

// Another X client takes the keyboard focus while keys are held: their releases go to that
// client, so the shell lets go of them itself. The shell runs on its own frame timer, as the
// program does, and the test only pumps the windowing library's events.
TEST(DrivingByKeysWithTheTimer, LosingTheFocusLetsGoOfTheHeldKeys) {
    constexpr int kPatience = 20000;  // ms: the sanitizer build on a loaded machine is slow
    tarvik_Kestover& demo = testing_support::StartShellOnDemo(nullptr, FramePacing::Timer);
    ShellInput input;
    const Settings& settings = shell_state::CurrentSettings();
    ASSERT_EQ(settings.pause, 0);

    input.Xdotool("keydown d keydown p");
    ASSERT_TRUE(PumpUntil(
        [&] {
            return demo.m_controlState == tarvik_Kestover::kDriveRight && settings.pause == 1 &&
                   demo.m_rearWheelJoint->IsMotorEnabled();
        },
        kPatience));

    Display* display = testing_support::XConnection();
    const Window other =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 1400, 800, 100, 100, 0, 0, 0);
    XMapWindow(display, other);
    XSync(display, False);
    XSetInputFocus(display, other, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    EXPECT_TRUE(PumpUntil(
        [&] {
            return demo.m_controlState == 0 && !demo.m_rearWheelJoint->IsMotorEnabled() &&
                   !demo.m_frontWheelJoint->IsMotorEnabled();
        },
        kPatience))
        << "the car stops driving while the user is elsewhere";

    // Let go elsewhere, come back and press p once: it acts, not taken for a repeat.
    input.Xdotool("keyup d keyup p");
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    input.Xdotool("key p");
    EXPECT_TRUE(PumpUntil([&] { return settings.pause == 0; }, kPatience)) << "the next p resumes";
    XDestroyWindow(display, other);
    XSync(display, False);
}

// A drive key let go while AltGr is held arrives as another character (ð under us altgr-intl);
// after a switch to a second layout it arrives as a character the windowing library does not pass
// at all (в under ru), so that no release callback comes. Either way the release lets go of what
// the same key pressed, with no other key typed after it: the frame timer takes it in.
TEST(DrivingByKeysWithTheTimer, ADriveKeyLetGoUnderAnotherLevelOrLayoutStopsTheDrive) {
    constexpr int kPatience = 20000;  // ms
    tarvik_Kestover& demo = testing_support::StartShellOnDemo(nullptr, FramePacing::Timer);
    ShellInput input;
    struct Case {
        const char* layout;   // setxkbmap's arguments
        const char* release;  // xdotool's, with d held
    };
    const Case cases[] = {
        {"-layout us -variant altgr-intl",
         "keydown ISO_Level3_Shift keyup d keyup ISO_Level3_Shift"},
        // xdotool sends a key symbol in the layout that has it: the release of d's key comes in
        // the second layout, as after Alt+Shift switched to it.
        {"-layout us,ru -option grp:alt_shift_toggle", "keyup Cyrillic_ve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        ASSERT_TRUE(testing_support::SetKeyboardLayout(c.layout));
        input.Xdotool("keydown d");
        ASSERT_TRUE(PumpUntil([&] { return demo.m_controlState == tarvik_Kestover::kDriveRight; },
                              kPatience));
        input.Xdotool(c.release);
        EXPECT_TRUE(PumpUntil([&] { return demo.m_controlState == 0; }, kPatience))
            << "the car drives on by itself";
    }
}

}  // namespace
