// Event fuzzing of the running shell. Seeded random sequences of every input the main window
// takes (key presses and releases, special keys, every mouse button at any pixel inside and far
// outside the window, motion, reshapes down to 0 x 0, the panel's button actions and its writes
// to the settings, clicks into its number fields with text typed into them, presses of their "-"
// and "+" buttons, quick or held) go through the handlers the panel installs on the window,
// exactly as the windowing library would call them, interleaved with frames. The `[` and `]`
// keys switch between the registered tests as often as any key acts. After every frame the
// shell's invariants and those of the test it runs are checked, among them that every variable a
// field is bound to stays within its limits, that a frame steps by 0 or by 1/hz of a rate in
// [5, 200], and that a frame that switched tests left the one selected, with the view reset.
//
// Limits: glutGetModifiers() reports modifiers only inside a callback of the windowing library's
// own event processing, so the directly fed events all arrive unmodified (freeglut warns about
// each such call). The modified cases (Ctrl, Shift and Alt with keys, arrows, clicks and wheel
// steps) go as real X events through xdotool for a share of the events; their timing comes from
// the X server, so a replayed seed repeats them only approximately. Escape and the panel's Quit
// button end the process by design and are never chosen.
//
// Replay one seed: KESTOVER_FUZZ_SEED=<seed> [KESTOVER_FUZZ_EVENTS=<count>] fuzz_test
//                  --gtest_filter=FuzzReplay.SeedFromEnvironment
//
// Index (search for "[SECTION]"):
//   [SECTION] Random numbers
//   [SECTION] The invariants checked after every frame
//   [SECTION] Exits while fuzzing
//   [SECTION] The panel as the fuzzer finds it
//   [SECTION] Real X input
//   [SECTION] The event mix
//   [SECTION] The fuzzer
//   [SECTION] Seeds
//   [SECTION] Guards and findings
//   [SECTION] Replaying one seed
#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo/kestover.h"
#include "shell/panel.h"
#include "shell/shell.h"
#include "support/demo_run.h"
#include "support/falling_box.h"
#include "support/gl_window.h"
#include "support/panel_view.h"
#include "support/private_display.h"
#include "support/shell_input.h"
#include "support/x_session.h"

namespace {

using testing_support::Image;

constexpr int kEventsPerSeed = 10000;
// The demo's scene: five bodies and the harness's ground body.
constexpr int kSceneBodies = 6;

//-------------------------------------------------------------------------------------------------
// [SECTION] Random numbers
//-------------------------------------------------------------------------------------------------

class Random {
public:
    explicit Random(uint32_t seed) : m_engine(seed) {}
    // Uniform in [lo, hi], both ends included.
    int64_t Between(int64_t lo, int64_t hi) {
        const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
        const uint64_t high = m_engine();  // drawn in two statements: a fixed order
        const uint64_t draw = (high << 32) | m_engine();
        return lo + static_cast<int64_t>(span == 0 ? draw : draw % span);
    }
    bool OneIn(int n) { return Between(1, n) == 1; }
    template <typename T, size_t N>
    T Pick(const T (&choices)[N]) {
        return choices[Between(0, N - 1)];
    }
    template <typename T>
    const T& Pick(const std::vector<T>& choices) {
        return choices[static_cast<size_t>(Between(0, static_cast<int64_t>(choices.size()) - 1))];
    }

private:
    std::mt19937 m_engine;
};

bool Finite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

//-------------------------------------------------------------------------------------------------
// [SECTION] The invariants checked after every frame
//-------------------------------------------------------------------------------------------------

// The fuzzer's own body in the world, which shows the time step of a frame: a kinematic body with
// no fixtures moving at 1 m/s along x, put back at the origin before each of the fuzzer's frames,
// is then exactly one step along. It touches nothing and does not sleep.
const int kStepProbeTag = 0;

bool IsStepProbe(b2Body* body) {
    return body->GetUserData().pointer == reinterpret_cast<uintptr_t>(&kStepProbeTag);
}

b2Body* FindStepProbe(b2World* world) {
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        if (IsStepProbe(body)) {
            return body;
        }
    }
    return nullptr;
}

b2Body* MakeStepProbe(b2World* world) {
    b2BodyDef def;
    def.type = b2_kinematicBody;
    def.linearVelocity.Set(1.0f, 0.0f);
    def.allowSleep = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&kStepProbeTag);
    return world->CreateBody(&def);
}

// Whether the test is of the type the registry's entry of that name makes; true for a test this
// fuzzer does not know.
bool MadeByEntryNamed(Test* test, const char* name) {
    if (std::strcmp(name, tarvik_Kestover::kName) == 0) {
        return dynamic_cast<tarvik_Kestover*>(test) != nullptr;
    }
    if (std::strcmp(name, testing_support::FallingBox::kName) == 0) {
        return dynamic_cast<testing_support::FallingBox*>(test) != nullptr;
    }
    return true;
}

std::string BrokenDemoInvariant(tarvik_Kestover* demo);

// The first invariant the running shell breaks, or nothing.
std::string BrokenInvariant() {
    Test* test = shell_state::CurrentTest();
    if (test == nullptr) {
        return "there is no current test";
    }
    // The test that runs is one of the registry's, made by its own entry.
    const int32 index = shell_state::TestIndex();
    const int32 selection = shell_state::TestSelection();
    const int32 count = shell_state::TestCount();
    if (index < 0 || index >= count || selection < 0 || selection >= count) {
        return "test " + std::to_string(index) + " runs, test " + std::to_string(selection) +
               " is selected, of " + std::to_string(count);
    }
    if (!MadeByEntryNamed(test, g_testEntries[index].name)) {
        return std::string("the current test is not one that \"") + g_testEntries[index].name +
               "\" makes";
    }
    b2World* world = test->m_world;

    // Every variable a panel control is bound to stays within the control's limits, however it
    // was typed or stepped; the rate is the one the last frame stepped with.
    const Settings& settings = shell_state::CurrentSettings();
    if (settings.velocityIterations < 1 || settings.velocityIterations > 500) {
        return "Vel Iters " + std::to_string(settings.velocityIterations) + " left [1, 500]";
    }
    if (settings.positionIterations < 0 || settings.positionIterations > 100) {
        return "Pos Iters " + std::to_string(settings.positionIterations) + " left [0, 100]";
    }
    if (!(settings.hz >= 5.0f && settings.hz <= 200.0f)) {
        return "Hertz " + std::to_string(settings.hz) + " left [5, 200]";
    }

    const float zoom = shell_state::ViewZoom();
    if (!(zoom >= 0.02f && zoom <= 20.0f)) {
        return "view zoom " + std::to_string(zoom) + " left [0.02, 20]";
    }

    bool bombFound = false;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        bombFound = bombFound || body == test->m_bomb;
        if (!Finite(body->GetPosition()) || !std::isfinite(body->GetAngle()) ||
            !Finite(body->GetLinearVelocity()) || !std::isfinite(body->GetAngularVelocity())) {
            return "a body's state is not finite";
        }
    }
    if (test->m_bomb != nullptr && !bombFound) {
        return "m_bomb is not a body of the world";
    }
    if (test->m_mouseJoint != nullptr) {
        bool found = false;
        for (b2Joint* joint = world->GetJointList(); joint && !found; joint = joint->GetNext()) {
            found = joint == test->m_mouseJoint;
        }
        if (!found) {
            return "m_mouseJoint is not a joint of the world";
        }
    }

    auto* demo = dynamic_cast<tarvik_Kestover*>(test);
    return demo ? BrokenDemoInvariant(demo) : "";
}

// The demo's own: its particles, its bodies and its contact sets.
std::string BrokenDemoInvariant(tarvik_Kestover* demo) {
    b2World* world = demo->m_world;
    const size_t records = demo->m_particlePool.size();
    if (records > tarvik_Kestover::kMaxParticles) {
        return std::to_string(records) + " particle records";
    }
    if (const testing::AssertionResult kinds = testing_support::EachRecordInOneKindSet(*demo);
        !kinds) {
        return kinds.message();
    }

    int bodies = 0;
    int probes = 0;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        if (IsStepProbe(body)) {
            ++probes;
            continue;
        }
        ++bodies;
    }
    const int expectedBodies = kSceneBodies + (demo->m_bomb ? 1 : 0) + static_cast<int>(records);
    if (probes > 1 || bodies != expectedBodies || world->GetBodyCount() != bodies + probes) {
        return std::to_string(bodies) + " bodies in the world, expected " +
               std::to_string(expectedBodies);
    }

    // Each set holds exactly the live touching contacts of its material pair.
    if (const testing::AssertionResult sets = testing_support::ContactSetsMatchWorld(*demo);
        !sets) {
        return sets.message();
    }

    return "";
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Exits while fuzzing
//-------------------------------------------------------------------------------------------------

// Set while events are being fed: an exit then is a finding, not the end of a passing test.
uint32_t fuzzingSeed = 0;
bool fuzzing = false;

void ReportExitDuringFuzzing() {
    if (fuzzing) {
        std::fprintf(stderr, "the process exited while fuzzing seed %u\n", fuzzingSeed);
        std::fflush(stderr);
        _exit(1);
    }
}

//-------------------------------------------------------------------------------------------------
// [SECTION] The panel as the fuzzer finds it
//-------------------------------------------------------------------------------------------------

// The panel's Quit button ends the process by design, so the fuzzer keeps its clicks off it. The
// panel sees each press and release as it arrives, and a button acts on a release over it after
// a press on it; so a left release while Quit holds the press is fed far from the button.
ImGuiWindow* PanelWindow() {
    return ImGui::GetCurrentContext() ? ImGui::FindWindowByName("Control panel") : nullptr;
}

ImGuiID PanelButtonId(const char* label) {
    ImGuiWindow* window = PanelWindow();
    return window ? ImHashStr(label, 0, window->ID) : 0;
}

// Quit is the panel's last control: the band of its height at the bottom of the contents laid
// out in the last frame, across the panel's whole width, with a pixel to spare.
bool OverQuit(const ImVec2& point) {
    ImGuiWindow* window = PanelWindow();
    if (window == nullptr) {
        return false;
    }
    const float bottom = window->DC.CursorMaxPos.y + 1.0f;
    const float top = bottom - ImGui::GetFrameHeight() - 2.0f;
    return point.x >= window->Pos.x && point.x < window->Pos.x + window->Size.x && point.y >= top &&
           point.y < bottom;
}

// Feeds a mouse button event to the panel; returns whether its release had to be moved off Quit.
bool FeedMouse(int button, int state, int x, int y) {
    const bool offQuit = button == GLUT_LEFT_BUTTON && state == GLUT_UP && PanelWindow() &&
                         GImGui->ActiveId == PanelButtonId("Quit");
    if (offQuit) {
        x = y = -10000;
    }
    panel::HandleMouse(button, state, x, y);
    return offQuit;
}

// Where the panel's number fields and their "-" and "+" buttons are, relative to the panel
// window's top-left corner, as a picture of the window at its real size shows them.
struct PanelFields {
    struct Field {
        const panel::Control* control;
        ImGuiID id = 0;                          // the text field's, which is the control's own
        float top = FLT_MAX, bottom = -FLT_MAX;  // its rows
    };
    std::vector<Field> fields;  // in the panel's order
    float text = 0;             // a column over every text field
    float minus = -1, plus = -1;

    bool Found() const {
        if (fields.empty()) {
            return false;
        }
        for (const Field& field : fields) {
            if (field.top > field.bottom) {
                return false;
            }
        }
        return minus >= 0 && plus >= 0;
    }
};

PanelFields FindPanelFields(const Image& shot) {
    PanelFields found;
    for (const panel::Control& control : panel::Controls()) {
        if (control.kind == panel::ControlKind::WholeField ||
            control.kind == panel::ControlKind::NumberField) {
            found.fields.push_back({&control});
        }
    }
    const testing_support::PanelView view = testing_support::FindPanel(shot);
    if (PanelWindow() == nullptr || view.rows.size() != testing_support::Rows().size()) {
        return found;
    }
    for (PanelFields::Field& field : found.fields) {
        field.id = PanelButtonId(field.control->label);
        const testing_support::Row& row = view.rows[testing_support::RowOf(field.control->label)];
        field.top = static_cast<float>(row.Top());
        field.bottom = static_cast<float>(row.Bottom());
        if (row.boxes.size() >= 3) {
            found.text = static_cast<float>(row.boxes[0].x0 + 4 - view.left);
            found.minus = static_cast<float>(row.boxes[1].CenterX() - view.left);
            found.plus = static_cast<float>(row.boxes[2].CenterX() - view.left);
        }
    }
    return found;
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Real X input
//-------------------------------------------------------------------------------------------------

// Real X input to the shell's window, for the cases that need modifier keys.
class XInput {
public:
    // Runs one xdotool command chain with "%w" standing for the window, then lets the windowing
    // library deliver the events (which may run frames of their own).
    void Send(const std::string& actions) const {
        if (!testing_support::RunXdotool(m_input.window(), actions)) {
            ADD_FAILURE() << "xdotool failed: " << actions;
        }
        testing_support::PumpEvents(20);
    }

    // What the window shows on screen.
    Image Screenshot() const { return m_input.Screenshot(); }

private:
    testing_support::ShellInput m_input;  // finds the window and puts it on screen
};

//-------------------------------------------------------------------------------------------------
// [SECTION] The event mix
//-------------------------------------------------------------------------------------------------

// The kinds of event the fuzzer sends, and how often: each kind's weight out of the mix's total
// is its share of the events. The draw is cut into the shares in the table's order, so the table
// keeps the order and weights that known seeds were found with.
enum class Event {
    ModifiedXEvents,  // real X events with modifiers, through xdotool
    Key,
    KeyUp,
    Special,
    SpecialUp,
    Mouse,  // any button, pressed or released, at any pixel
    Motion,
    PassiveMotion,
    Reshape,
    Pause,
    SingleStep,
    Restart,
    PanelClick,  // a left click aimed at the panel
    PanelWrite,  // a control's write to its setting
    FieldEdit,   // text typed into a number field
    StepButtonPress,
};
struct EventShare {
    Event event;
    int64_t weight;
};
constexpr EventShare kEventMix[] = {
    {Event::ModifiedXEvents, 3},  // draws 0 to 2 of 0 to 999
    {Event::Key, 197},            // 3 to 199
    {Event::KeyUp, 150},          // 200 to 349
    {Event::Special, 60},         // 350 to 409
    {Event::SpecialUp, 30},       // 410 to 439
    {Event::Mouse, 210},          // 440 to 649
    {Event::Motion, 175},         // 650 to 824
    {Event::PassiveMotion, 50},   // 825 to 874
    {Event::Reshape, 20},         // 875 to 894
    {Event::Pause, 15},           // 895 to 909
    {Event::SingleStep, 5},       // 910 to 914
    {Event::Restart, 3},          // 915 to 917
    {Event::PanelClick, 27},      // 918 to 944
    {Event::PanelWrite, 15},      // 945 to 959
    {Event::FieldEdit, 32},       // 960 to 991
    {Event::StepButtonPress, 8},  // 992 to 999
};
constexpr int64_t MixTotal() {
    int64_t total = 0;
    for (const EventShare& share : kEventMix) {
        total += share.weight;
    }
    return total;
}
constexpr int64_t kEventMixTotal = MixTotal();

//-------------------------------------------------------------------------------------------------
// [SECTION] The fuzzer
//-------------------------------------------------------------------------------------------------

class EventFuzzer {
public:
    EventFuzzer(uint32_t seed, const XInput& xInput, const PanelFields& fields)
        : m_random(seed), m_xInput(xInput), m_fields(fields) {
        m_width = m_realWidth = glutGet(GLUT_WINDOW_WIDTH);
        m_height = m_realHeight = glutGet(GLUT_WINDOW_HEIGHT);
        UpdateWindowFromShell();
    }

    // How often a release had to be moved off the panel's Quit button.
    int QuitReleasesMoved() const { return m_quitReleasesMoved; }
    // How many of the fuzzer's frames switched tests.
    int Switches() const { return m_switches; }
    // How many field edits and step-button presses were made, and how many of them changed the
    // variable bound to the field.
    std::string FieldReport() const {
        std::string report = std::to_string(m_fieldEdits) + " field edits (" +
                             std::to_string(m_fieldsEntered) + " typed into the field) and " +
                             std::to_string(m_stepPresses) + " step-button presses; changed: ";
        for (size_t i = 0; i < m_fields.fields.size(); ++i) {
            report += (i == 0 ? "" : ", ") + std::string(m_fields.fields[i].control->label) + " " +
                      std::to_string(m_changes[i]);
        }
        return report + " times";
    }

    // Feeds the events, with frames between them; returns the first broken invariant with the
    // event it followed.
    std::string Run(int events) {
        int untilFrame = NextFrameGap();
        for (int event = 1; event <= events; ++event) {
            m_lastEvent.clear();
            bool framesRan = OneEvent();
            if (--untilFrame == 0) {
                Frame();
                untilFrame = NextFrameGap();
                framesRan = true;
            }
            if (framesRan) {
                const std::string broken = m_broken.empty() ? BrokenInvariant() : m_broken;
                if (!broken.empty()) {
                    return broken + " (after event " + std::to_string(event) + ": " + m_lastEvent +
                           ")";
                }
            }
        }
        return "";
    }

private:
    // Frames are costly, events cheap: a frame every few to a couple of dozen events.
    int NextFrameGap() { return static_cast<int>(m_random.Between(5, 25)); }

    void Frame() {
        m_lastEvent += ", then a frame";
        Test* test = shell_state::CurrentTest();
        b2Body* probe = test ? FindStepProbe(test->m_world) : nullptr;
        if (test && probe == nullptr) {
            probe = MakeStepProbe(test->m_world);
        }
        if (probe) {
            probe->SetTransform(b2Vec2_zero, 0.0f);
        }
        const int32 index = shell_state::TestIndex();
        SimulationLoop();
        UpdateWindowFromShell();
        // A restart or a change of test during the frame took the probe with the old world.
        if (m_broken.empty() && probe && test == shell_state::CurrentTest() &&
            probe == FindStepProbe(test->m_world)) {
            m_broken = BrokenStep(probe->GetPosition().x);
        }
        if (shell_state::TestIndex() != index) {
            ++m_switches;
            if (m_broken.empty()) {
                m_broken = BrokenSwitch();
            }
        }
        // Every frame ends on the test selected, whenever the selection changed.
        if (m_broken.empty() && shell_state::TestIndex() != shell_state::TestSelection()) {
            m_broken = "a frame ended on test " + std::to_string(shell_state::TestIndex()) +
                       " with test " + std::to_string(shell_state::TestSelection()) + " selected";
        }
        if (m_broken.empty()) {
            m_broken = BrokenInvariant();
        }
    }

    // A frame that switched tests leaves the view at zoom 1 on (0, 20), whatever it was.
    static std::string BrokenSwitch() {
        const b2Vec2 center = shell_state::CurrentSettings().viewCenter;
        if (shell_state::ViewZoom() != 1.0f || center != b2Vec2(0.0f, 20.0f)) {
            return "a switch left the view at zoom " + std::to_string(shell_state::ViewZoom()) +
                   " on " + std::to_string(center.x) + ", " + std::to_string(center.y);
        }
        return "";
    }

    // A frame steps by 0 or by 1/hz of the rate it ran at, which is within [5, 200].
    static std::string BrokenStep(float step) {
        const float hz = shell_state::CurrentSettings().hz;
        if (step == 0.0f || (hz >= 5.0f && hz <= 200.0f && step == 1.0f / hz)) {
            return "";
        }
        return "a frame stepped by " + std::to_string(step) + " s at " + std::to_string(hz) + " Hz";
    }

    // A point over a panel field's rows, in the column given relative to the panel.
    void FieldPoint(const PanelFields::Field& field, float column, int* x, int* y) {
        ImGuiWindow* window = PanelWindow();
        const float row = field.top + (field.bottom - field.top) *
                                          static_cast<float>(m_random.Between(0, 100)) / 100.0f;
        *x = static_cast<int>(window->Pos.x + column);
        *y = static_cast<int>(window->Pos.y + row - window->Scroll.y);
    }

    // What a user might type into a number field: numbers on and beyond its limits, the int
    // range's edges, signs, dots and exponents in any order, long strings and nothing at all.
    std::string TypedText() {
        static const char* const typical[] = {
            "",           "0",           "-0",          "1",          "5",
            "4.9",        "8",           "60",          "100",        "101",
            "200",        "200.1",       "500",         "501",        "1e40",
            "-1e40",      "1e-40",       "+5",          "-5",         "+",
            "-",          ".",           "e",           "1e",         "1.5.3",
            "--5",        "5-",          "007",         "1e2",        "2147483647",
            "2147483648", "-2147483648", "-2147483649", "4294967297", "99999999999999999999",
            "0.0000001"};
        static const char alphabet[] = "0123456789+-.eE";
        std::string text;
        switch (m_random.Between(0, 2)) {
            case 0: return m_random.Pick(typical);
            case 1:
                for (int64_t n = m_random.Between(1, 12); n > 0; --n) {
                    text += alphabet[m_random.Between(0, sizeof alphabet - 2)];
                }
                return text;
            default:
                for (int64_t n = m_random.Between(20, 120); n > 0; --n) {
                    text += m_random.OneIn(10) ? alphabet[m_random.Between(0, sizeof alphabet - 2)]
                                               : static_cast<char>('0' + m_random.Between(0, 9));
                }
                return text;
        }
    }

    // The variables the number fields are bound to, in the order of PanelFields::fields. The
    // shell's own number, the rate, as the last frame stepped with it: the frame copies it into
    // the settings.
    std::vector<float> FieldValues() const {
        const Settings& settings = shell_state::CurrentSettings();
        std::vector<float> values;
        for (const PanelFields::Field& field : m_fields.fields) {
            values.push_back(field.control->kind == panel::ControlKind::WholeField
                                 ? static_cast<float>(settings.*field.control->setting)
                                 : settings.hz);
        }
        return values;
    }

    void CountChanges(const std::vector<float>& before) {
        const std::vector<float> after = FieldValues();
        for (size_t i = 0; i < after.size(); ++i) {
            m_changes[i] += before[i] != after[i] ? 1 : 0;
        }
    }

    // A user lets go of every button before clicking into the panel, wherever the random events
    // left them held: a button held since a press outside the panel keeps ImGui from hovering
    // anything. A frame then sees the releases.
    void ReleaseButtons(int x, int y) {
        if (ImGui::GetCurrentContext() == nullptr) {
            return;
        }
        const struct {
            int glut;
            ImGuiMouseButton imgui;
        } buttons[] = {{GLUT_LEFT_BUTTON, ImGuiMouseButton_Left},
                       {GLUT_RIGHT_BUTTON, ImGuiMouseButton_Right},
                       {GLUT_MIDDLE_BUTTON, ImGuiMouseButton_Middle}};
        bool released = false;
        for (const auto& button : buttons) {
            if (ImGui::GetIO().MouseDown[button.imgui]) {
                panel::HandleMouse(button.glut, GLUT_UP, x, y);
                released = true;
            }
        }
        if (released) {
            Frame();
        }
    }

    void Key(unsigned char key, int x, int y) {
        panel::HandleKeyboard(key, x, y);
        panel::HandleKeyboardUp(key, x, y);
    }

    // A click into one of the number fields, text typed into it, and the edit ended by Enter,
    // Tab, a click in the world view or not at all (a later event ends it).
    void FieldEdit() {
        const PanelFields::Field& field = m_random.Pick(m_fields.fields);
        int x, y;
        FieldPoint(field, m_fields.text, &x, &y);
        const std::string text = TypedText();
        static const char* const endings[] = {"Enter", "Tab", "a world click", "nothing"};
        const int64_t ending = m_random.Between(0, 3);
        ++m_fieldEdits;
        const std::vector<float> before = FieldValues();
        m_lastEvent = std::string("type \"") + text + "\" into " + field.control->label + " at " +
                      std::to_string(x) + " " + std::to_string(y) + ", then " + endings[ending];
        // A click that ends another field's edit may not reach this one: a user clicks again.
        for (int click = 0; click < 2 && (click == 0 || ImGui::GetActiveID() != field.id);
             ++click) {
            ReleaseButtons(x, y);
            panel::HandlePassiveMotion(x, y);
            panel::HandleMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
            const bool quick = m_random.OneIn(2);
            if (quick) {
                panel::HandleMouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
            }
            Frame();  // the field takes the keyboard
            if (!quick) {
                panel::HandleMouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
            }
        }
        if (ImGui::GetActiveID() == field.id) {
            ++m_fieldsEntered;
        }
        // Sometimes a frame sees the text half typed.
        const size_t frameAfter =
            m_random.OneIn(2) ? static_cast<size_t>(m_random.Between(0, text.size())) : text.size();
        for (size_t i = 0; i < text.size(); ++i) {
            Key(static_cast<unsigned char>(text[i]), x, y);
            if (i + 1 == frameAfter) {
                Frame();
            }
        }
        switch (ending) {
            case 0: Key('\r', x, y); break;
            case 1: Key('\t', x, y); break;
            case 2: {
                const int worldX = static_cast<int>(m_random.Between(0, b2Max(m_viewWidth - 1, 0)));
                panel::HandleMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, worldX, y);
                panel::HandleMouse(GLUT_LEFT_BUTTON, GLUT_UP, worldX, y);
                break;
            }
            default: break;
        }
        Frame();
        CountChanges(before);
    }

    // A click on a field's "-" or "+" button, quick or held for a number of frames.
    void StepButtonPress() {
        const PanelFields::Field& field = m_random.Pick(m_fields.fields);
        const bool minus = m_random.OneIn(2);
        int x, y;
        FieldPoint(field, minus ? m_fields.minus : m_fields.plus, &x, &y);
        const int frames = m_random.OneIn(3) ? 0 : static_cast<int>(m_random.Between(1, 12));
        ++m_stepPresses;
        const std::vector<float> before = FieldValues();
        m_lastEvent = std::string(minus ? "\"-\"" : "\"+\"") + " of " + field.control->label +
                      " at " + std::to_string(x) + " " + std::to_string(y) + " held for " +
                      std::to_string(frames) + " frames";
        ReleaseButtons(x, y);
        panel::HandlePassiveMotion(x, y);
        panel::HandleMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
        for (int frame = 0; frame < frames; ++frame) {
            Frame();
        }
        panel::HandleMouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
        Frame();
        CountChanges(before);
    }

    void UpdateWindowFromShell() {
        int32 x, y, h;
        shell_state::ViewportArea(&x, &y, &m_viewWidth, &h);
    }

    // A coordinate along an axis of the given size: mostly inside, sometimes just outside,
    // sometimes far away or at the ends of the int range.
    int Coordinate(int size) {
        switch (m_random.Between(0, 9)) {
            case 0: return static_cast<int>(m_random.Between(-300, -1));
            case 1: return static_cast<int>(m_random.Between(size, size + 300));
            case 2: return static_cast<int>(m_random.Between(-2000000, 2000000));
            case 3:
                return m_random.Pick({INT_MIN, INT_MIN + 1, -65536, 65535, INT_MAX - 1, INT_MAX});
            default: return static_cast<int>(m_random.Between(0, b2Max(size - 1, 0)));
        }
    }

    // Half of the keys are the program's own, from the keys table, or their letters in upper
    // case, which are not keys; the rest any character but Escape.
    unsigned char AnyKeyButEscape() {
        static const std::vector<unsigned char> frequent = [] {
            const std::string program = panel::KeyCharacters();
            std::vector<unsigned char> keys(program.begin(), program.end());
            const size_t programKeys = keys.size();
            for (size_t i = 0; i < programKeys; ++i) {
                if (std::islower(keys[i])) {
                    keys.push_back(static_cast<unsigned char>(std::toupper(keys[i])));
                }
            }
            keys.erase(std::remove(keys.begin(), keys.end(), 27), keys.end());
            return keys;
        }();
        if (m_random.OneIn(2)) {
            return m_random.Pick(frequent);
        }
        unsigned char key;
        do {
            key = static_cast<unsigned char>(m_random.Between(0, 255));
        } while (key == 27);
        return key;
    }

    // One of the codes the windowing library delivers to the special-key callbacks: F1 to F12,
    // the arrows and the navigation block (100 to 108), and freeglut's additions (109 to 119).
    int SpecialKey() {
        switch (m_random.Between(0, 2)) {
            case 0: return static_cast<int>(m_random.Between(GLUT_KEY_F1, GLUT_KEY_F12));
            case 1: return static_cast<int>(m_random.Between(GLUT_KEY_LEFT, GLUT_KEY_INSERT));
            default: return static_cast<int>(m_random.Between(GLUT_KEY_NUM_LOCK, GLUT_KEY_SUPER_R));
        }
    }

    // Writes one of the values the panel's controls can give the settings: a whole number
    // within a field's limits, or a check box's flag turned over. The draw picks a field or, past
    // the fields, a flag.
    void PanelWrite() {
        Settings& settings = shell_state::CurrentSettings();
        std::vector<const panel::Control*> counts;
        std::vector<const panel::Control*> flags;
        for (const panel::Control& control : panel::Controls()) {
            if (control.kind == panel::ControlKind::WholeField) {
                counts.push_back(&control);
            } else if (panel::IsCheckBox(control)) {
                flags.push_back(&control);
            }
        }
        const auto which = static_cast<size_t>(m_random.Between(0, std::size(counts)));
        if (which < counts.size()) {
            const panel::Control& field = *counts[which];
            int32& count = settings.*field.setting;
            count = static_cast<int32>(m_random.Between(static_cast<int64_t>(field.low),
                                                        static_cast<int64_t>(field.high)));
            m_lastEvent = std::string(field.label) + " " + std::to_string(count);
            return;
        }
        const panel::Control& box = *m_random.Pick(flags);
        int32& flag = settings.*box.setting;
        flag = flag ? 0 : 1;
        m_lastEvent = std::string("toggle ") + box.label;
    }

    // Real X events with modifiers, a few per xdotool run since each run costs tens of
    // milliseconds; positions stay inside the world view of the real window.
    void ModifiedXEvents() {
        static const char* const modifiers[] = {"ctrl", "shift", "alt", "ctrl+shift", "shift+alt"};
        static const char* const arrows[] = {"Left", "Right", "Up", "Down", "Home"};
        // With Ctrl, only letters: Ctrl with '[', '{' or '3' is Escape.
        static const char* const letters[] = {"a", "s", "d", "f", "r", "p", "z", "x"};
        // Real events come with the real window's size; the panel must not lie under them.
        m_width = m_realWidth;
        m_height = m_realHeight;
        panel::HandleReshape(m_width, m_height);
        UpdateWindowFromShell();
        const auto pointer = [&] {
            return "mousemove --window %w " +
                   std::to_string(m_random.Between(0, b2Max(m_viewWidth - 1, 0))) + " " +
                   std::to_string(m_random.Between(0, m_height - 1)) + " ";
        };
        std::string actions;
        for (int64_t count = m_random.Between(2, 6); count > 0; --count) {
            const std::string modifier = m_random.Pick(modifiers);
            actions += pointer();
            switch (m_random.Between(0, 3)) {
                case 0:
                    actions += "key --delay 0 " + modifier + "+" + m_random.Pick(arrows) + " ";
                    break;
                case 1:
                    actions += "keydown --delay 0 " + modifier + " key --delay 0 " +
                               m_random.Pick(letters) + " keyup --delay 0 " + modifier + " ";
                    break;
                case 2: {
                    const std::string button = m_random.OneIn(3) ? "3" : "1";
                    actions += "keydown --delay 0 " + modifier + " mousedown " + button + " " +
                               pointer() + "mouseup " + button + " keyup --delay 0 " + modifier +
                               " ";
                    break;
                }
                default:
                    actions += "keydown --delay 0 " + modifier + " click " +
                               (m_random.OneIn(2) ? "4" : "5") + " keyup --delay 0 " + modifier +
                               " ";
                    break;
            }
        }
        m_lastEvent = "xdotool " + actions;
        m_xInput.Send(actions);
        UpdateWindowFromShell();
    }

    // One event; returns whether frames may have run during it.
    bool OneEvent() {
        std::ostringstream event;
        switch (NextEvent()) {
            case Event::ModifiedXEvents: ModifiedXEvents(); return true;
            case Event::Key: {
                const unsigned char key = AnyKeyButEscape();
                event << "key " << int{key};
                panel::HandleKeyboard(key, Coordinate(m_width), Coordinate(m_height));
                break;
            }
            case Event::KeyUp: {
                const unsigned char key = AnyKeyButEscape();
                event << "key up " << int{key};
                panel::HandleKeyboardUp(key, Coordinate(m_width), Coordinate(m_height));
                break;
            }
            case Event::Special: {
                const int key = SpecialKey();
                event << "special " << key;
                panel::HandleSpecial(key, Coordinate(m_width), Coordinate(m_height));
                break;
            }
            case Event::SpecialUp: {
                const int key = SpecialKey();
                event << "special up " << key;
                panel::HandleSpecialUp(key, Coordinate(m_width), Coordinate(m_height));
                break;
            }
            case Event::Mouse: {
                const int button = static_cast<int>(m_random.Between(0, 6));
                const int state = m_random.OneIn(2) ? GLUT_DOWN : GLUT_UP;
                const int x = Coordinate(m_width);
                const int y = Coordinate(m_height);
                event << "mouse " << button << (state == GLUT_DOWN ? " down " : " up ") << x << ' '
                      << y;
                if (FeedMouse(button, state, x, y)) {
                    ++m_quitReleasesMoved;
                    event << ", moved off Quit";
                }
                break;
            }
            case Event::Motion: {
                const int x = Coordinate(m_width);
                const int y = Coordinate(m_height);
                event << "motion " << x << ' ' << y;
                panel::HandleMotion(x, y);
                break;
            }
            case Event::PassiveMotion: {
                const int x = Coordinate(m_width);
                const int y = Coordinate(m_height);
                event << "passive motion " << x << ' ' << y;
                panel::HandlePassiveMotion(x, y);
                break;
            }
            case Event::Reshape: {
                static const int sizes[] = {0, 1, 2, 50, 199, 200, 201, 640, 720, 1280, 4096};
                m_width = m_random.OneIn(2) ? m_random.Pick(sizes)
                                            : static_cast<int>(m_random.Between(0, 3000));
                m_height = m_random.OneIn(2) ? m_random.Pick(sizes)
                                             : static_cast<int>(m_random.Between(0, 3000));
                event << "reshape " << m_width << ' ' << m_height;
                panel::HandleReshape(m_width, m_height);
                UpdateWindowFromShell();
                break;
            }
            case Event::Pause:
                // Single steps pause as well: resuming is made likelier than pausing so that the
                // world runs about half of the time.
                if (shell_state::CurrentSettings().pause || m_random.OneIn(3)) {
                    event << "Pause(0)";
                    Pause(0);
                }
                break;
            case Event::SingleStep:
                event << "SingleStep(0)";
                SingleStep(0);
                break;
            case Event::Restart:
                event << "Restart(0)";
                Restart(0);
                break;
            case Event::PanelClick: {
                // A click aimed at the panel's controls, the pointer brought there first as a
                // user's hand would; sometimes so quick that the release beats the next frame.
                const int x =
                    static_cast<int>(m_random.Between(m_viewWidth, b2Max(m_width - 1, 0)));
                const int y = static_cast<int>(m_random.Between(0, b2Max(m_height - 1, 0)));
                event << "panel click " << x << ' ' << y;
                panel::HandlePassiveMotion(x, y);
                panel::HandleMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
                if (m_random.OneIn(2) && FeedMouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y)) {
                    ++m_quitReleasesMoved;
                    event << ", moved off Quit";
                }
                break;
            }
            case Event::PanelWrite: PanelWrite(); return false;
            case Event::FieldEdit: FieldEdit(); return true;
            case Event::StepButtonPress: StepButtonPress(); return true;
        }
        m_lastEvent = event.str();
        return false;
    }

    // One draw in [0, total weight), cut into the mix's shares in the table's order.
    Event NextEvent() {
        int64_t draw = m_random.Between(0, kEventMixTotal - 1);
        for (const EventShare& share : kEventMix) {
            if (draw < share.weight) {
                return share.event;
            }
            draw -= share.weight;
        }
        return kEventMix[std::size(kEventMix) - 1].event;
    }

    Random m_random;
    const XInput& m_xInput;
    const PanelFields m_fields;
    std::string m_broken;  // the first invariant a frame of the fuzzer's own broke
    int m_fieldEdits = 0;
    int m_fieldsEntered = 0;  // edits whose clicks made the field take the keyboard
    int m_stepPresses = 0;
    std::vector<int> m_changes = std::vector<int>(m_fields.fields.size());
    int m_realWidth;  // the window's size on the X server
    int m_realHeight;
    int m_width;  // the window size the shell was last given
    int m_height;
    int m_quitReleasesMoved = 0;
    int m_switches = 0;
    int32 m_viewWidth = 1280;  // the part left of the panel
    std::string m_lastEvent;
};

void FuzzSeed(uint32_t seed, int events) {
    std::printf("fuzzing seed %u with %d events\n", seed, events);
    std::fflush(stdout);  // shown even if a sanitizer ends the process
    testing_support::StartShellForTest();
    static const XInput xInput;
    // Ctrl+Left through the X server moves the world's origin 2 m: the modifiers arrive.
    const auto groundX = [] { return shell_state::CurrentTest()->m_groundBody->GetPosition().x; };
    const float before = groundX();
    xInput.Send("mousemove --window %w 100 100 key --delay 0 ctrl+Left");
    ASSERT_NEAR(groundX() - before, -2.0f, 0.5f) << "Ctrl+Left did not reach the shell";
    std::atexit(ReportExitDuringFuzzing);
    fuzzingSeed = seed;
    fuzzing = true;
    static const PanelFields fields = FindPanelFields(xInput.Screenshot());
    ASSERT_TRUE(fields.Found()) << "the panel's number fields were not found";
    EventFuzzer fuzzer(seed, xInput, fields);
    const std::string broken = fuzzer.Run(events);
    fuzzing = false;
    std::printf("releases moved off Quit: %d\nswitches between tests: %d\n%s\n",
                fuzzer.QuitReleasesMoved(), fuzzer.Switches(), fuzzer.FieldReport().c_str());
    if (shell_state::TestCount() > 1) {
        EXPECT_GT(fuzzer.Switches(), 0) << "the run never switched tests";
    }
    EXPECT_EQ(broken, "") << "seed " << seed
                          << " broke an invariant; replay with KESTOVER_FUZZ_SEED=" << seed
                          << " --gtest_filter=FuzzReplay.SeedFromEnvironment";
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Seeds
//-------------------------------------------------------------------------------------------------

class Fuzz : public testing::TestWithParam<uint32_t> {};

TEST_P(Fuzz, InvariantsHoldUnderRandomEvents) { FuzzSeed(GetParam(), kEventsPerSeed); }

// Ten processes of ten thousand events each, run in parallel by the test driver.
INSTANTIATE_TEST_SUITE_P(Seeds, Fuzz, testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u));

//-------------------------------------------------------------------------------------------------
// [SECTION] Guards and findings
//-------------------------------------------------------------------------------------------------

// The column down the middle of the panel's button with the label, and the rows of it, as the
// window shows them.
struct PanelButtonRows {
    int column;
    std::vector<int> rows;
};

PanelButtonRows FindPanelButton(const char* label) {
    const testing_support::ShellInput screen;  // the pointer off the panel, no tooltip showing
    testing_support::PumpEvents(50);
    SimulationLoop();
    glFinish();
    const testing_support::PanelView view = testing_support::FindPanel(screen.Screenshot());
    if (view.rows.size() != testing_support::Rows().size()) {
        return {0, {}};
    }
    const testing_support::Box& button = view.rows[testing_support::RowOf(label)].boxes.front();
    PanelButtonRows found{button.CenterX(), {}};
    for (int row = button.y0; row <= button.y1; ++row) {
        found.rows.push_back(row);
    }
    return found;
}

TEST(FuzzGuard, KnowsWhereQuitIsAndKeepsAQuickClickOffIt) {
    testing_support::StartShellForTest();
    ASSERT_NE(PanelWindow(), nullptr) << "the panel's window was not found";
    const PanelButtonRows quit = FindPanelButton("Quit");
    ASSERT_FALSE(quit.rows.empty()) << "no pixel down the middle of the panel is over Quit";
    for (const int row : quit.rows) {
        EXPECT_TRUE(OverQuit(ImVec2(quit.column, row))) << "row " << row;
    }

    std::atexit(ReportExitDuringFuzzing);
    fuzzing = true;
    const int row = quit.rows[quit.rows.size() / 2];
    panel::HandleMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, quit.column, row);
    EXPECT_TRUE(FeedMouse(GLUT_LEFT_BUTTON, GLUT_UP, quit.column, row));
    SimulationLoop();
    SimulationLoop();
    fuzzing = false;
}

// Found by the fuzzer: the pixel-to-world mapping formed the vertical difference in int, which
// overflowed for a pixel far above the window and sent it below the view.
TEST(FuzzFindings, PixelsFarOutsideTheWindowStayOnTheirSide) {
    testing_support::StartShellForTest();
    int32 x, y, width, height;
    shell_state::ViewportArea(&x, &y, &width, &height);
    const float top = ConvertScreenToWorld(0, 0).y;
    const float bottom = ConvertScreenToWorld(0, height).y;
    EXPECT_GT(ConvertScreenToWorld(0, INT_MIN).y, top);
    EXPECT_GT(ConvertScreenToWorld(0, INT_MIN + height - 1).y, top);
    EXPECT_LT(ConvertScreenToWorld(0, INT_MAX).y, bottom);
}

// Found while guarding Quit: a press in the world view that the pointer carried onto a panel
// button before the next frame, released there, clicked the button (Quit ended the program).
TEST(FuzzFindings, WorldPressCarriedOntoAPanelButtonClicksNothing) {
    testing_support::StartShellForTest();
    const PanelButtonRows pause = FindPanelButton("Pause");
    ASSERT_FALSE(pause.rows.empty()) << "no pixel down the middle of the panel is over Pause";
    const int row = pause.rows[pause.rows.size() / 2];
    ASSERT_EQ(shell_state::CurrentSettings().pause, 0);

    panel::HandleMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 100);
    panel::HandleMotion(pause.column, row);
    panel::HandleMouse(GLUT_LEFT_BUTTON, GLUT_UP, pause.column, row);
    SimulationLoop();
    SimulationLoop();
    EXPECT_EQ(shell_state::CurrentSettings().pause, 0);

    // A click of its own on the button still pauses.
    panel::HandleMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, pause.column, row);
    panel::HandleMouse(GLUT_LEFT_BUTTON, GLUT_UP, pause.column, row);
    SimulationLoop();
    SimulationLoop();
    EXPECT_EQ(shell_state::CurrentSettings().pause, 1);
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Replaying one seed
//-------------------------------------------------------------------------------------------------

TEST(FuzzReplay, SeedFromEnvironment) {
    const char* seed = std::getenv("KESTOVER_FUZZ_SEED");
    if (seed == nullptr) {
        GTEST_SKIP() << "set KESTOVER_FUZZ_SEED to replay a seed";
    }
    const char* events = std::getenv("KESTOVER_FUZZ_EVENTS");
    FuzzSeed(static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)),
             events ? std::atoi(events) : kEventsPerSeed);
}

}  // namespace
