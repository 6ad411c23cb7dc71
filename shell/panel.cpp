// The control panel: a Dear ImGui window docked on the right edge of the main window, its
// controls (one table, kControls) bound live to the shell's variables, and the routing of the
// window's events through it.
//
// Index (search for "[SECTION]"):
//   [SECTION] State
//   [SECTION] OpenGL state
//   [SECTION] The table of controls, and tooltips
//   [SECTION] Controls
//   [SECTION] Frames
//   [SECTION] Entry points and event routing
//
// How input reaches the panel: ImGui's GLUT backend only records whether each key and button is
// down now, and a frame reads that once, so two changes between frames (a quick click, two fast
// Backspaces, a click followed at once by a key) would lose all but the last. Every event that
// changes a key or button is therefore seen by a frame of its own, laid out but not drawn, before
// the next event arrives; the panel's focus is known after each event. ImGui 1.87 queues input
// events (io.AddKeyEvent, io.AddMouseButtonEvent) and keeps each change for a frame of its own;
// with it, this frame per event can go.
//
// Known limits:
//   - A typed value reaches its variable, clamped, when the edit ends (Enter, Tab, a click
//     elsewhere), not on every key; the "-" and "+" buttons write it at once.
#include "shell/panel.h"

#include <GL/freeglut.h>
#include <backends/imgui_impl_glut.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "harness/test.h"
#include "shell/panel_cache.h"
#include "shell/panel_gl.h"
#include "shell/platform.h"
#include "shell/shell.h"

namespace panel {

namespace {

//-------------------------------------------------------------------------------------------------
// [SECTION] State
//-------------------------------------------------------------------------------------------------

constexpr float kFontPixels = 13.0f;  // ImGui's own font at its own size, at a scale of 1
constexpr int kWheelUpButton = 3;     // freeglut reports the wheel as buttons 3 and 4
constexpr int kWheelDownButton = 4;
constexpr float kSpinnerWidthInFonts = 8.0f;  // text field and both step buttons
constexpr ImGuiWindowFlags kWindowFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                          ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                          ImGuiWindowFlags_NoSavedSettings;

// A number field with "-" and "+" step buttons, bound to a variable and kept within limits, laid
// out as ImGui's own InputScalar. While the user types, the field edits text of its own, so a
// half-typed number ("1" on the way to "150" Hz) never reaches the simulation; the text goes to
// the variable, clamped, once the field lets go. The step buttons, held or clicked, write the
// variable at once.
template <typename T>
struct Spinner {
    const char* label;
    T* variable;
    T low, high;
    T step;                // per click on "-" or "+"; ten times that with Ctrl
    const char* format;    // how the field shows the value
    char text[64] = "";    // the field's text
    char shown[64] = "";   // the text the field showed before the user started typing
    bool editing = false;  // the text field held the keyboard in the last frame
};

// Everything the panel remembers between events and frames.
struct PanelState {
    Bindings bindings{};   // the shell's variables and button actions
    bool created = false;  // Create has run; before that every event passes straight to the shell
    int windowWidth = 0;   // size of the main window from the last reshape
    int windowHeight = 0;
    int panelWidth = 0;          // as ImGui laid the panel out in its last frame
    float scale = 0.0f;          // the display scale the font and sizes are made at
    ImGuiStyle unscaledStyle;    // the panel's style at a scale of 1
    bool shown = true;           // false while folded away: no window, no clicks, no width
    float pendingScroll = 0.0f;  // pixels to scroll the controls by in the next frame
    bool editingText = false;    // a spinner's text field has the keyboard
    std::array<bool, 8> pressedInPanel{};     // per GLUT button: its last press went to the panel
    void (*pendingAction)(int id) = nullptr;  // a button's action, run once its frame is over
    const char* hoveredLabel = nullptr;  // the control under the pointer, if it explains itself
    double hoveredSince = 0.0;           // ImGui's time when the pointer came to rest on it
    bool hoveredThisFrame = false;       // some control was under the pointer in this frame

    // The number fields' editing state, one per field of the table of controls, in its order.
    std::vector<Spinner<int32>> wholeFields;
    std::vector<Spinner<float>> numberFields;

    // The shell's callbacks for the main window, which the panel's handlers forward to.
    void (*shellReshape)(int, int) = nullptr;
    void (*shellKeyboard)(unsigned char, int, int) = nullptr;
    void (*shellKeyboardUp)(unsigned char, int, int) = nullptr;
    void (*shellSpecial)(int, int, int) = nullptr;
    void (*shellMouse)(int, int, int, int) = nullptr;
    void (*shellMotion)(int, int) = nullptr;
};

PanelState panelState;

bool HasArea() { return panelState.windowWidth > 0 && panelState.windowHeight > 0; }

bool InsidePanel(int x) { return HasArea() && x >= panelState.windowWidth - panelState.panelWidth; }

// The shell's variables that the controls are bound to, as they stand. Every field is 4 bytes
// wide, so the records hold no padding and compare byte for byte.
struct BoundValues {
    Settings settings;
    float hz;
    int32 testSelection;
};

BoundValues ReadBoundValues() {
    const Bindings& bindings = panelState.bindings;
    return {*bindings.settings, *bindings.hz, *bindings.testSelection};
}

//-------------------------------------------------------------------------------------------------
// [SECTION] OpenGL state
//-------------------------------------------------------------------------------------------------

// Every OpenGL state a panel frame may change, saved on construction and put back on destruction,
// so the world's viewport, projection, blending, point size and colour are as the shell left them.
class SavedGlState {
public:
    SavedGlState() {
        glGetIntegerv(GL_MATRIX_MODE, &m_matrixMode);
        glGetFloatv(GL_PROJECTION_MATRIX, m_projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, m_modelView);
        panel_gl::SaveState();
    }
    ~SavedGlState() {
        panel_gl::RestoreState();
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(m_projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(m_modelView);
        glMatrixMode(static_cast<GLenum>(m_matrixMode));
    }
    SavedGlState(const SavedGlState&) = delete;
    SavedGlState& operator=(const SavedGlState&) = delete;

private:
    GLint m_matrixMode = GL_MODELVIEW;
    GLfloat m_projection[16];
    GLfloat m_modelView[16];
};

//-------------------------------------------------------------------------------------------------
// [SECTION] The table of controls, and tooltips
//-------------------------------------------------------------------------------------------------

constexpr float kTooltipWidthInFonts = 28.0f;  // where a tooltip's text wraps
// A tooltip waits until the pointer rests on a control, so that moving down the panel or clicking
// one control after another never has the next one covered.
constexpr double kTooltipDelaySeconds = 0.5;

// The rows of the table of controls, one maker per kind.
Control HeadingRow(const char* label) { return {ControlKind::Heading, label}; }
Control TestListRow(const char* label, int32* Bindings::*selection, const char* tooltip,
                    const char* key, const char* note) {
    Control row{ControlKind::TestList, label};
    row.shellChoice = selection;
    row.tooltip = tooltip;
    row.key = key;
    row.note = note;
    return row;
}
Control SeparatorRow() { return {ControlKind::Separator, ""}; }
Control WholeFieldRow(const char* label, int32 Settings::*count, double low, double high,
                      const char* tooltip) {
    Control row{ControlKind::WholeField, label, count};
    row.low = low;
    row.high = high;
    row.step = 1.0;
    row.format = "%d";
    row.tooltip = tooltip;
    return row;
}
Control NumberFieldRow(const char* label, float* Bindings::*value, double low, double high,
                       const char* format, const char* tooltip) {
    Control row{ControlKind::NumberField, label};
    row.shellNumber = value;
    row.low = low;
    row.high = high;
    row.step = 1.0;
    row.format = format;
    row.tooltip = tooltip;
    return row;
}
Control CheckBoxRow(const char* label, int32 Settings::*flag, const char* tooltip,
                    const char* note = nullptr) {
    Control row{ControlKind::CheckBox, label, flag};
    row.tooltip = tooltip;
    row.note = note;
    return row;
}
Control FrameRow(const char* title) { return {ControlKind::Frame, title}; }
Control FramedCheckBoxRow(const char* label, int32 Settings::*flag, const char* tooltip,
                          const char* note = nullptr) {
    Control row = CheckBoxRow(label, flag, tooltip, note);
    row.kind = ControlKind::FramedCheckBox;
    return row;
}
// An option of the world's own drawing: whether it shows depends on the test.
Control WorldDrawingRow(const char* label, int32 Settings::*flag, const char* tooltip) {
    Control row = FramedCheckBoxRow(label, flag, tooltip);
    row.noteFromTest = true;
    return row;
}
Control ButtonRow(const char* label, void (*Bindings::*action)(int), const char* tooltip,
                  const char* key = nullptr) {
    Control row{ControlKind::Button, label};
    row.action = action;
    row.tooltip = tooltip;
    row.key = key;
    return row;
}

constexpr char kNumberFieldNote[] =
    "\"-\" and \"+\" step by %g, by %g with Ctrl. A typed value is clamped to the limits when you "
    "press Enter or click elsewhere.";
constexpr double kCtrlStepFactor = 10.0;  // "-" and "+" with Ctrl held
constexpr char kContactPointsNote[] = "Shows only while \"Contact Points\" is on.";

// Every control of the panel, top to bottom. The heading's tooltip is the keys-and-mouse table.
const std::vector<Control> kControls = {
    HeadingRow("Tests"),
    TestListRow("##tests", &Bindings::testSelection,
                "The test that runs; choosing one starts it afresh and resets the view.",
                "Keys: [ and ] for the previous and next test.",
                "Hover over \"Tests\" above for every key and mouse action."),
    SeparatorRow(),
    WholeFieldRow("Vel Iters", &Settings::velocityIterations, 1, 500,
                  "Velocity iterations of the solver per step: more make contacts and joints "
                  "stiffer and cost more."),
    WholeFieldRow("Pos Iters", &Settings::positionIterations, 0, 100,
                  "Position iterations of the solver per step: more push overlapping bodies apart "
                  "harder and cost more."),
    NumberFieldRow("Hertz", &Bindings::hz, 5, 200, "%.1f",
                   "Steps per second of simulated time. Every frame takes one step of 1/Hertz s, "
                   "so the world runs faster at low values and slower at high ones."),
    CheckBoxRow("Sleep", &Settings::enableSleep,
                "Lets bodies that have come to rest fall asleep: they cost nothing until "
                "something touches them or the drive changes."),
    CheckBoxRow("Warm Starting", &Settings::enableWarmStarting,
                "Starts the solver from the last step's impulses, so that contacts and joints "
                "settle sooner."),
    CheckBoxRow("Time of Impact", &Settings::enableContinuous,
                "Continuous collision: fast bodies cannot pass through the ground between two "
                "steps."),
    CheckBoxRow("Sub-Stepping", &Settings::enableSubStepping,
                "Solves each time of impact in a step of its own; a debugging aid of the physics "
                "library."),
    FrameRow("Draw"),
    WorldDrawingRow("Shapes", &Settings::drawShapes,
                    "The physics library's own drawing of every shape."),
    WorldDrawingRow("Joints", &Settings::drawJoints,
                    "The physics library's own drawing of the joints."),
    WorldDrawingRow("AABBs", &Settings::drawAABBs,
                    "The physics library's own drawing of each shape's bounding box."),
    FramedCheckBoxRow("Contact Points", &Settings::drawContactPoints,
                      "Marks the contact points of the last step: large for new contacts, small "
                      "for lasting ones.",
                      "A bomb is simulated but not drawn: its contacts show here."),
    FramedCheckBoxRow("Contact Normals", &Settings::drawContactNormals,
                      "A short line along each contact's normal.", kContactPointsNote),
    FramedCheckBoxRow("Contact Impulses", &Settings::drawContactImpulses,
                      "A line along each contact's normal, as long as its impulse; \"Contact "
                      "Normals\" takes its place while both are on.",
                      kContactPointsNote),
    FramedCheckBoxRow("Friction Impulses", &Settings::drawFrictionImpulses,
                      "A line along each contact's surface, as long as its friction impulse.",
                      kContactPointsNote),
    WorldDrawingRow("Center of Masses", &Settings::drawCentersOfMass,
                    "The physics library's own mark at each body's centre of mass."),
    FramedCheckBoxRow("Statistics", &Settings::drawStats,
                      "Two lines of counts: bodies, contacts, joints and the broad-phase tree."),
    FramedCheckBoxRow("Profile", &Settings::drawProfile,
                      "Eight lines of step timings in ms: the last step, the average and the "
                      "maximum."),
    ButtonRow("Pause", &Bindings::pause, "Stops or resumes the simulation; the picture stays.",
              "Key: p."),
    ButtonRow("Single Step", &Bindings::singleStep,
              "Pauses, then advances the simulation by exactly one step per click."),
    ButtonRow("Restart", &Bindings::restart, "Starts the test afresh and keeps the view.",
              "Key: r."),
    ButtonRow("Quit", &Bindings::exit, "Ends the program.", "Key: Escape."),
};

bool IsNumberField(const Control& control) {
    return control.kind == ControlKind::WholeField || control.kind == ControlKind::NumberField;
}

// A key's action with one of the code's values in it, so that the value is written once.
std::string Worded(const char* format, float value) {
    char text[256];
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    return text;
}

// The README's keys-and-mouse table, in its words.
constexpr char kKeysIntro[] = "Keys are case-sensitive: only the lower-case letters below act.";
const std::vector<int> kArrowKeys = {GLUT_KEY_LEFT, GLUT_KEY_RIGHT, GLUT_KEY_UP, GLUT_KEY_DOWN};
const std::vector<KeyHelp> kKeysAndMouse = {
    {"a / d (held)", "drive left / right (rear wheel; both wheels with four-wheel drive)", "ad"},
    {"s (held)", "brake both wheels; wins over a and d", "s"},
    {"4", "toggle four-wheel drive (the status line shows \"4wd is on\" / \"off\")", "4"},
    {"f", "toggle the camera following the car (on at start)", "f"},
    {"z / x", "zoom out / in (the view is 1 m to 1000 m tall)", "zx"},
    {"arrow keys", Worded("pan the view by %g m; not while the camera follows the car", kPanStep),
     "", kArrowKeys},
    {"Ctrl + arrow key",
     Worded("shift the world's origin by %g m: every body moves, the view stays", kOriginShift), "",
     kArrowKeys},
    {"Home", "reset the view: zoom 1, centred on (0, 20)", "", {GLUT_KEY_HOME}},
    {"p", "pause or resume", "p"},
    {"r", "restart the test, keeping the view", "r"},
    {"[ / ]", "previous / next test in the list (wraps around)", "[]"},
    {"space", "drop a bomb from a random point above the scene", " "},
    {"Escape", "quit", "\x1b"},
    {"left button drag", "pick a dynamic body and drag it", ""},
    {"Shift + left button drag",
     Worded("sling a bomb: it starts where you pressed and flies away from where you release, %g "
            "m/s per metre of drag",
            kAimedBombSpeedPerMetre),
     ""},
    {"right button drag",
     "pan the view; the grabbed point stays under the cursor; not while the camera follows the "
     "car",
     ""},
};

float TooltipWidth() { return kTooltipWidthInFonts * ImGui::GetFontSize(); }

void ShowKeysAndMouse() {
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(kKeysIntro);
    ImGui::Separator();
    float inputWidth = 0.0f;
    for (const KeyHelp& row : kKeysAndMouse) {
        inputWidth = std::max(inputWidth, ImGui::CalcTextSize(row.input).x);
    }
    const float actionX = ImGui::GetCursorPosX() + inputWidth + 2.0f * ImGui::GetFontSize();
    for (const KeyHelp& row : kKeysAndMouse) {
        ImGui::TextUnformatted(row.input);
        ImGui::SameLine(actionX);
        ImGui::PushTextWrapPos(actionX + TooltipWidth());
        ImGui::TextUnformatted(row.action.c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::EndTooltip();
}

// A tooltip's first paragraph: what the control does, a number field's limits, the keys.
std::string TooltipText(const Control& control) {
    std::string text = control.tooltip;
    if (IsNumberField(control)) {
        char limits[64];
        std::snprintf(limits, sizeof limits, " %g to %g.", control.low, control.high);
        text += limits;
    }
    if (control.key != nullptr) {
        text += ' ';
        text += control.key;
    }
    return text;
}

// Called right after a control is drawn: its tooltip while the pointer rests on it. Tooltips are
// windows of their own that take no input, so no key, click or world pixel changes.
void Explain(const Control& control) {
    if (!ImGui::IsItemHovered() || ImGui::IsAnyMouseDown()) {
        return;
    }
    panelState.hoveredThisFrame = true;
    if (panelState.hoveredLabel != control.label) {
        panelState.hoveredLabel = control.label;
        panelState.hoveredSince = ImGui::GetTime();
    }
    if (ImGui::GetTime() - panelState.hoveredSince < kTooltipDelaySeconds) {
        return;
    }
    if (control.kind == ControlKind::Heading) {
        ShowKeysAndMouse();
        return;
    }
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(TooltipWidth());
    ImGui::TextUnformatted(TooltipText(control).c_str());
    if (IsNumberField(control)) {
        char note[sizeof kNumberFieldNote + 32];
        std::snprintf(note, sizeof note, kNumberFieldNote, control.step,
                      control.step * kCtrlStepFactor);
        ImGui::TextUnformatted(note);
    }
    const char* note =
        control.noteFromTest ? shell_state::CurrentTest()->WorldDrawingNote() : control.note;
    if (note != nullptr) {
        ImGui::TextUnformatted(note);
    }
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Controls
//-------------------------------------------------------------------------------------------------

float SpinnerWidth() { return kSpinnerWidthInFonts * ImGui::GetFontSize(); }

// The characters a number may be typed with: digits, a sign, a point and an exponent ("1e40"),
// in every field, so that a whole-number field reads "2.5" as the number it is, not as 25. The
// minus sign U+2212 is taken for "-".
int FilterNumberCharacter(ImGuiInputTextCallbackData* data) {
    constexpr ImWchar kMinusSign = 0x2212;
    if (data->EventChar == kMinusSign) {
        data->EventChar = '-';
    }
    const ImWchar c = data->EventChar;
    const bool allowed =
        (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    return allowed ? 0 : 1;
}

// The value nearest to `value` that the spinner's variable holds within its limits: a whole-number
// variable takes the nearest whole number. Worked in double, where any typed number or step fits:
// a number too large for the variable's type still goes to the nearest limit.
template <typename T>
T Clamped(const Spinner<T>& spinner, double value) {
    const double held = std::is_integral<T>::value ? std::round(value) : value;
    const double clamped =
        std::clamp(held, static_cast<double>(spinner.low), static_cast<double>(spinner.high));
    return static_cast<T>(clamped);
}

// Typed text to the variable. Text that holds no number ("", "-", "e5") leaves it as it was.
template <typename T>
void Commit(Spinner<T>* spinner) {
    if (std::strcmp(spinner->text, spinner->shown) == 0) {
        return;  // nothing typed, or the edit was cancelled: keep the value, not its rounded text
    }
    char* end = nullptr;
    const double value = std::strtod(spinner->text, &end);
    if (end != spinner->text && !std::isnan(value)) {
        *spinner->variable = Clamped(*spinner, value);
    }
}

template <typename T>
void DrawSpinner(Spinner<T>* spinner) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float buttonSize = ImGui::GetFrameHeight();
    if (!spinner->editing) {
        std::snprintf(spinner->shown, sizeof spinner->shown, spinner->format, *spinner->variable);
        std::memcpy(spinner->text, spinner->shown, sizeof spinner->text);
    }

    ImGui::BeginGroup();
    ImGui::PushID(spinner->label);
    ImGui::SetNextItemWidth(
        std::max(1.0f, SpinnerWidth() - 2.0f * (buttonSize + style.ItemInnerSpacing.x)));
    ImGui::InputText("", spinner->text, sizeof spinner->text,
                     ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_CallbackCharFilter,
                     FilterNumberCharacter);
    const bool editing = ImGui::IsItemActive();
    if (spinner->editing && !editing) {
        Commit(spinner);
    }
    spinner->editing = editing;

    const double step =
        static_cast<double>(spinner->step) * (ImGui::GetIO().KeyCtrl ? kCtrlStepFactor : 1.0);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        ImVec2(style.FramePadding.y, style.FramePadding.y));
    ImGui::PushButtonRepeat(true);
    for (const double direction : {-1.0, 1.0}) {
        ImGui::SameLine(0.0f, style.ItemInnerSpacing.x);
        if (ImGui::Button(direction < 0.0 ? "-" : "+", ImVec2(buttonSize, buttonSize))) {
            *spinner->variable =
                Clamped(*spinner, static_cast<double>(*spinner->variable) + direction * step);
        }
    }
    ImGui::PopButtonRepeat();
    ImGui::PopStyleVar();
    ImGui::SameLine(0.0f, style.ItemInnerSpacing.x);
    ImGui::TextUnformatted(spinner->label);
    ImGui::PopID();
    ImGui::EndGroup();
}

// Flags are 32-bit integers holding 0 or 1; ImGui's check box edits a bool.
void CheckBox(const Control& control) {
    int32* flag = &(panelState.bindings.settings->*control.setting);
    bool checked = *flag != 0;
    if (ImGui::Checkbox(control.label, &checked)) {
        *flag = checked ? 1 : 0;
    }
    Explain(control);
}

// A drop-down list of the registry, bound to the selection; no label of its own.
void DrawTestList(const Control& control) {
    int32* selection = panelState.bindings.*control.shellChoice;
    const bool known = *selection >= 0 && *selection < panelState.bindings.testCount;
    ImGui::SetNextItemWidth(SpinnerWidth());
    if (!ImGui::BeginCombo(control.label, known ? g_testEntries[*selection].name : "")) {
        return;
    }
    for (int32 i = 0; i < panelState.bindings.testCount; ++i) {
        ImGui::PushID(i);
        const bool selected = i == *selection;
        if (ImGui::Selectable(g_testEntries[i].name, selected)) {
            *selection = i;
        }
        if (selected) {
            ImGui::SetItemDefaultFocus();
        }
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

// An etched frame around the controls that `contents` draws, its title set into the top border.
template <typename Contents>
void TitledFrame(const char* title, Contents contents) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float inset = style.WindowPadding.x;
    const ImVec2 titleSize = ImGui::CalcTextSize(title);
    const ImVec2 origin = ImGui::GetCursorScreenPos();

    ImGui::Dummy(ImVec2(0.0f, titleSize.y));
    ImGui::Indent(inset);
    ImGui::BeginGroup();
    contents();
    ImGui::EndGroup();
    ImGui::Unindent(inset);
    const ImVec2 inner = ImGui::GetItemRectMax();

    const float right = std::max(inner.x, origin.x + 2.0f * inset + titleSize.x) + inset;
    const ImVec2 top(origin.x, origin.y + 0.5f * titleSize.y);
    const ImVec2 bottom(right, ImGui::GetCursorScreenPos().y);
    ImGui::Dummy(ImVec2(right - origin.x, 1.0f));  // the bottom border, and the frame's width

    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 etch(1.0f, 1.0f);
    drawList->AddRect(ImVec2(top.x + etch.x, top.y + etch.y),
                      ImVec2(bottom.x + etch.x, bottom.y + etch.y),
                      ImGui::GetColorU32(ImGuiCol_Text, 0.25f));
    drawList->AddRect(top, bottom, ImGui::GetColorU32(ImGuiCol_Border));
    const ImVec2 titleAt(origin.x + inset, origin.y);
    drawList->AddRectFilled(ImVec2(titleAt.x - 0.5f * inset, titleAt.y),
                            ImVec2(titleAt.x + titleSize.x + 0.5f * inset, titleAt.y + titleSize.y),
                            ImGui::GetColorU32(ImGuiCol_WindowBg, 1.0f));
    drawList->AddText(titleAt, ImGui::GetColorU32(ImGuiCol_Text), title);
}

// A button as wide as the panel whose action runs after the frame, with the control id 0.
void ActionButton(const Control& control) {
    if (ImGui::Button(control.label, ImVec2(-FLT_MIN, 0.0f))) {
        panelState.pendingAction = panelState.bindings.*control.action;
    }
    Explain(control);
}

// One control of the table, other than a frame. The number fields take their editing state in
// the table's order, counted by `wholeFields` and `numberFields`.
void DrawControl(const Control& control, size_t* wholeFields, size_t* numberFields) {
    switch (control.kind) {
        case ControlKind::Heading:
            ImGui::TextUnformatted(control.label);
            Explain(control);
            break;
        case ControlKind::TestList:
            DrawTestList(control);
            Explain(control);
            break;
        case ControlKind::Separator: ImGui::Separator(); break;
        case ControlKind::WholeField:
            DrawSpinner(&panelState.wholeFields[(*wholeFields)++]);
            Explain(control);
            break;
        case ControlKind::NumberField:
            DrawSpinner(&panelState.numberFields[(*numberFields)++]);
            Explain(control);
            break;
        case ControlKind::CheckBox:
        case ControlKind::FramedCheckBox: CheckBox(control); break;
        case ControlKind::Button: ActionButton(control); break;
        case ControlKind::Frame: break;  // drawn by DrawControls around its check boxes
    }
}

// The table's controls, top to bottom; a frame holds the framed check boxes right after it.
void DrawControls() {
    size_t wholeFields = 0;
    size_t numberFields = 0;
    for (auto row = kControls.begin(); row != kControls.end(); ++row) {
        if (row->kind != ControlKind::Frame) {
            DrawControl(*row, &wholeFields, &numberFields);
            continue;
        }
        const auto first = row + 1;
        const auto end = std::find_if(first, kControls.end(), [](const Control& control) {
            return control.kind != ControlKind::FramedCheckBox;
        });
        TitledFrame(row->label, [&] {
            for (auto framed = first; framed != end; ++framed) {
                DrawControl(*framed, &wholeFields, &numberFields);
            }
        });
        row = end - 1;
    }
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Frames
//-------------------------------------------------------------------------------------------------

// One ImGui frame of the panel: right edge on the window's, full height, width from its contents
// (a scroll bar appears when the window is shorter than the controls). Returns the panel's width.
// Without `render` the frame only lays the panel out and takes in the input it has been given.
int RunFrame(bool render) {
    const SavedGlState saved;
    ImGuiIO& io = ImGui::GetIO();
    panel_gl::NewFrame();
    ImGui_ImplGLUT_NewFrame();

    panelState.hoveredThisFrame = false;
    if (!panelState.shown) {
        // The frame still takes in the input, so that ImGui's buttons are as the mouse's.
        panelState.hoveredLabel = nullptr;
        ImGui::Render();
        panelState.editingText = false;
        return 0;
    }
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x, 0.0f), ImGuiCond_Always, ImVec2(1.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(0.0f, io.DisplaySize.y), ImGuiCond_Always);
    ImGui::Begin("Control panel", nullptr, kWindowFlags);
    if (panelState.pendingScroll != 0.0f) {
        ImGui::SetScrollY(ImGui::GetScrollY() + panelState.pendingScroll);
        panelState.pendingScroll = 0.0f;
    }
    const BoundValues before = ReadBoundValues();
    DrawControls();
    // A control that wrote its variable has the main window redrawn, so that the change also
    // runs a frame at once rather than waiting for the frame timer.
    const BoundValues after = ReadBoundValues();
    if (std::memcmp(&before, &after, sizeof before) != 0) {
        glutPostRedisplay();
    }
    if (!panelState.hoveredThisFrame) {
        panelState.hoveredLabel = nullptr;
    }
    const int width = static_cast<int>(ImGui::GetWindowWidth());
    const ImVec2 position = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    const panel_cache::WindowRect window{position,
                                         ImVec2(position.x + size.x, position.y + size.y)};
    ImGui::End();
    ImGui::Render();
    if (render) {
        panel_cache::Render(ImGui::GetDrawData(), window);
    }

    // Known at the end of this frame, where io.WantTextInput would only tell it in the next one.
    const ImGuiID active = ImGui::GetActiveID();
    panelState.editingText = active != 0 && ImGui::GetInputTextState(active) != nullptr;
    return width;
}

// What follows a frame: the action of a button it clicked runs, with the frame's OpenGL state
// restored (Restart re-applies the view), and a new panel width reshapes the world view.
void FinishFrame(int width) {
    if (panelState.pendingAction) {
        void (*action)(int) = panelState.pendingAction;
        panelState.pendingAction = nullptr;
        action(0);
    }
    if (width != panelState.panelWidth) {
        panelState.panelWidth = width;
        if (panelState.shellReshape) {
            panelState.shellReshape(panelState.windowWidth, panelState.windowHeight);
        }
    }
}

// Runs a backend handler; when it changed a key or a button, a frame sees the change before the
// next event can undo it.
template <typename Handler>
void Feed(Handler handler) {
    ImGuiIO& io = ImGui::GetIO();
    bool keys[std::extent<decltype(ImGuiIO::KeysDown)>::value];
    bool buttons[std::extent<decltype(ImGuiIO::MouseDown)>::value];
    std::copy(std::begin(io.KeysDown), std::end(io.KeysDown), keys);
    std::copy(std::begin(io.MouseDown), std::end(io.MouseDown), buttons);
    handler();
    const bool changed = !std::equal(std::begin(keys), std::end(keys), io.KeysDown) ||
                         !std::equal(std::begin(buttons), std::end(buttons), io.MouseDown);
    // ImGui asserts on a frame without area; a window without area gets no clicks, and keys
    // wait for the next drawn frame.
    if (changed && HasArea()) {
        FinishFrame(RunFrame(false));
    }
}

// The font made at the display scale, for crisp glyphs, rather than a scale-1 font stretched, and
// the style's sizes scaled from the unscaled ones, so that no rounding gathers over changes.
// False when the scale is the one they have.
bool ScaleTo(float scale) {
    if (scale == panelState.scale) {
        return false;
    }
    const bool rebuild = panelState.scale != 0.0f;
    panelState.scale = scale;
    ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
    fonts.Clear();
    // As ImGui's AddFontDefault sets a font up when given no settings of its own.
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    config.SizePixels = kFontPixels * scale;
    fonts.AddFontDefault(&config);
    ImGuiStyle& style = ImGui::GetStyle();
    style = panelState.unscaledStyle;
    style.ScaleAllSizes(scale);
    if (rebuild) {
        panel_gl::RebuildFontsTexture();
    }
    return true;
}

// ImGui sizes a window from the contents of its previous frame: lay the panel out until its width
// settles, so that the Resize that follows already leaves the world view the right width.
void SettleWidth() {
    int width = -1;
    for (int pass = 0; pass < 4 && width != panelState.panelWidth; ++pass) {
        width = panelState.panelWidth;
        panelState.panelWidth = RunFrame(false);
    }
}

}  // namespace

//-------------------------------------------------------------------------------------------------
// [SECTION] Entry points and event routing
//-------------------------------------------------------------------------------------------------

const std::vector<Control>& Controls() { return kControls; }

const std::vector<KeyHelp>& KeysAndMouse() { return kKeysAndMouse; }

bool UsesKey(unsigned char character) {
    if (panelState.created && panelState.editingText) {
        return true;
    }
    return character != 0 &&
           std::any_of(kKeysAndMouse.begin(), kKeysAndMouse.end(), [character](const KeyHelp& row) {
               return std::strchr(row.characters, character) != nullptr;
           });
}

bool UsesSpecialKey(int key) {
    if (panelState.created && panelState.editingText) {
        return key < GLUT_KEY_F1 || key > GLUT_KEY_F12;
    }
    return std::any_of(kKeysAndMouse.begin(), kKeysAndMouse.end(), [key](const KeyHelp& row) {
        return std::find(row.specialKeys.begin(), row.specialKeys.end(), key) !=
               row.specialKeys.end();
    });
}

void SetReshapeFunc(void (*function)(int, int)) { panelState.shellReshape = function; }
void SetKeyboardFunc(void (*function)(unsigned char, int, int)) {
    panelState.shellKeyboard = function;
}
void SetSpecialFunc(void (*function)(int, int, int)) { panelState.shellSpecial = function; }
void SetMouseFunc(void (*function)(int, int, int, int)) { panelState.shellMouse = function; }
void SetMotionFunc(void (*function)(int, int)) { panelState.shellMotion = function; }
void SetKeyboardUpFunc(void (*function)(unsigned char, int, int)) {
    panelState.shellKeyboardUp = function;
}

void HandleReshape(int w, int h) {
    panelState.windowWidth = w;
    panelState.windowHeight = h;
    if (panelState.created && HasArea()) {
        ImGui_ImplGLUT_ReshapeFunc(w, h);
        if (ScaleTo(DisplayScale())) {
            SettleWidth();
        }
    }
    if (panelState.shellReshape) {
        panelState.shellReshape(w, h);
    }
}

void HandleKeyboard(unsigned char key, int x, int y) {
    if (panelState.created && panelState.editingText) {
        Feed([=] { ImGui_ImplGLUT_KeyboardFunc(key, x, y); });
        return;
    }
    // Escape closes an open list of the panel, as it does any drop-down, instead of reaching the
    // shell, which would quit.
    if (panelState.created && key == 27 &&
        ImGui::IsPopupOpen(0u, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) {
        ImGui::ClosePopupsOverWindow(nullptr, true);
        return;
    }
    if (panelState.shellKeyboard) {
        panelState.shellKeyboard(key, x, y);
    }
}

void HandleKeyboardUp(unsigned char key, int x, int y) {
    if (panelState.created) {
        Feed([=] { ImGui_ImplGLUT_KeyboardUpFunc(key, x, y); });
    }
    if (panelState.shellKeyboardUp) {
        panelState.shellKeyboardUp(key, x, y);
    }
}

void HandleSpecial(int key, int x, int y) {
    if (panelState.created && panelState.editingText) {
        Feed([=] { ImGui_ImplGLUT_SpecialFunc(key, x, y); });
        return;
    }
    if (panelState.shellSpecial) {
        panelState.shellSpecial(key, x, y);
    }
}

void HandleSpecialUp(int key, int x, int y) {
    if (panelState.created) {
        Feed([=] { ImGui_ImplGLUT_SpecialUpFunc(key, x, y); });
    }
}

void HandleMouse(int button, int state, int x, int y) {
    if (!panelState.created) {
        if (panelState.shellMouse) {
            panelState.shellMouse(button, state, x, y);
        }
        return;
    }

    // A press goes where it lands; its release follows it there, wherever the pointer is by then.
    const bool press = state == GLUT_DOWN;
    bool toPanel = InsidePanel(x);
    if (button >= 0 && button < static_cast<int>(panelState.pressedInPanel.size())) {
        if (press) {
            panelState.pressedInPanel[button] = toPanel;
        } else {
            toPanel = panelState.pressedInPanel[button];
        }
    }

    ImGuiIO& io = ImGui::GetIO();
    const int modifiers = glutGetModifiers();
    io.KeyCtrl = (modifiers & GLUT_ACTIVE_CTRL) != 0;
    io.KeyShift = (modifiers & GLUT_ACTIVE_SHIFT) != 0;
    io.KeyAlt = (modifiers & GLUT_ACTIVE_ALT) != 0;
    if (button == kWheelUpButton || button == kWheelDownButton) {
        // What the GLUT backend's wheel handler does; it exists only where the windowing
        // library is freeglut, and both report the wheel as buttons.
        if (toPanel && press) {
            io.MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
            io.MouseWheel += button == kWheelUpButton ? 1.0f : -1.0f;
        }
    } else {
        // The panel sees world clicks too: a click outside its window takes its focus away.
        Feed([=] { ImGui_ImplGLUT_MouseFunc(button, state, x, y); });
    }
    if (!toPanel && panelState.shellMouse) {
        panelState.shellMouse(button, state, x, y);
    }
}

void HandleMotion(int x, int y) {
    if (panelState.created) {
        ImGui_ImplGLUT_MotionFunc(x, y);
    }
    if (panelState.shellMotion) {
        panelState.shellMotion(x, y);
    }
}

void HandlePassiveMotion(int x, int y) {
    if (panelState.created) {
        ImGui_ImplGLUT_MotionFunc(x, y);
    }
}

namespace {
// The pointer left the window: nothing in the panel stays hovered.
void HandleEntry(int state) {
    if (panelState.created && state == GLUT_LEFT) {
        ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    }
}
}  // namespace

void Create(int window, const Bindings& shellBindings) {
    panelState.bindings = shellBindings;
    for (const Control& control : kControls) {
        if (control.kind == ControlKind::WholeField) {
            panelState.wholeFields.push_back(
                {control.label, &(panelState.bindings.settings->*control.setting),
                 static_cast<int32>(control.low), static_cast<int32>(control.high),
                 static_cast<int32>(control.step), control.format});
        } else if (control.kind == ControlKind::NumberField) {
            panelState.numberFields.push_back(
                {control.label, panelState.bindings.*control.shellNumber,
                 static_cast<float>(control.low), static_cast<float>(control.high),
                 static_cast<float>(control.step), control.format});
        }
    }

    glutSetWindow(window);
    panelState.windowWidth = glutGet(GLUT_WINDOW_WIDTH);
    panelState.windowHeight = glutGet(GLUT_WINDOW_HEIGHT);

    // The context lives as long as the process, like the panel.
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the program writes no files
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0.0f;               // docked against the window's edges
    style.Colors[ImGuiCol_WindowBg].w = 1.0f;  // solid: world text running under it stays hidden
    style.Colors[ImGuiCol_PopupBg].w = 1.0f;   // and tooltips read clearly over the world and panel
    panelState.unscaledStyle = style;
    ScaleTo(DisplayScale());
    ImGui_ImplGLUT_Init();
    panel_gl::Init();
    ImGui_ImplGLUT_ReshapeFunc(panelState.windowWidth, panelState.windowHeight);

    // The shell's handlers stay installed: the panel forwards to them, never the backend's own.
    glutReshapeFunc(HandleReshape);
    glutKeyboardFunc(HandleKeyboard);
    glutKeyboardUpFunc(HandleKeyboardUp);
    glutSpecialFunc(HandleSpecial);
    glutSpecialUpFunc(HandleSpecialUp);
    glutMouseFunc(HandleMouse);
    glutMotionFunc(HandleMotion);
    glutPassiveMotionFunc(HandlePassiveMotion);
    glutEntryFunc(HandleEntry);
    panelState.created = true;

    if (HasArea()) {
        SettleWidth();
    }
}

void HandleCharacter(unsigned character) {
    if (panelState.created && panelState.editingText) {
        ImGui::GetIO().AddInputCharacter(character);
    }
}

void ReleaseKeys() {
    if (panelState.created) {
        ImGui::GetIO().AddFocusEvent(false);  // the next frame lets go of every key
    }
}

void SetShown(bool shown) {
    if (shown == panelState.shown) {
        return;
    }
    panelState.shown = shown;
    if (panelState.created) {
        if (HasArea()) {
            SettleWidth();
        }
        if (panelState.shellReshape) {
            panelState.shellReshape(panelState.windowWidth, panelState.windowHeight);
        }
    }
}

void ScrollBy(float pixels) { panelState.pendingScroll += pixels; }

void GetViewportArea(int32* x, int32* y, int32* w, int32* h) {
    *x = 0;
    *y = 0;
    *w = std::max(0, panelState.windowWidth - panelState.panelWidth);
    *h = panelState.windowHeight;
}

void Draw() {
    // ImGui asserts on a frame without area (a minimised window); the panel returns with the area.
    if (!panelState.created || !HasArea()) {
        return;
    }
    FinishFrame(RunFrame(true));
}

}  // namespace panel
