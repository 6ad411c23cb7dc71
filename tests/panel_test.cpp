// The control panel: its controls in order with their labels, docking on the right edge through
// reshapes, live bindings and clamping, button actions, the routing of keys and clicks between the
// panel and the shell, and the OpenGL state it leaves behind. Controls are found in the pixels the
// window shows, never at fixed coordinates.
//
// Index (search for "[SECTION]"):
//   [SECTION] Reading the panel's pictures
//   [SECTION] Reading tooltips: what a hover changes on screen
//   [SECTION] The shell in this process, driven through the panel's handlers
//   [SECTION] Layout and docking
//   [SECTION] Number fields
//   [SECTION] Check boxes, the list and the buttons
//   [SECTION] Keys, clicks and the wheel between the panel and the shell
//   [SECTION] Tooltips
//   [SECTION] The README's copies of the tables
//   [SECTION] The real program, driven by X events
#include "shell/panel.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "demo/kestover.h"
#include "harness/test.h"
#include "shell/shell.h"
#include "support/demo_run.h"
#include "support/gl_window.h"
#include "support/image.h"
#include "support/panel_view.h"
#include "support/program.h"
#include "support/recording_test.h"
#include "support/shell_input.h"
#include "support/x_session.h"

// Last: the X headers define macros (None, Bool …) that clash with names in the headers above.
#include <GL/glx.h>

using testing_support::Box;
using testing_support::ClickPoint;
using testing_support::Eventually;
using testing_support::ExpectedRow;
using testing_support::FindPanel;
using testing_support::FirstRowOf;
using testing_support::Image;
using testing_support::IsBlack;
using testing_support::IsScreenText;
using testing_support::Kind;
using testing_support::LastRowOf;
using testing_support::ListItemRows;
using testing_support::Near;
using testing_support::PanelView;
using testing_support::Rgb;
using testing_support::Row;
using testing_support::RowOf;
using testing_support::Rows;
using testing_support::RunningProgram;

namespace {

//-------------------------------------------------------------------------------------------------
// [SECTION] Reading the panel's pictures
//-------------------------------------------------------------------------------------------------

constexpr auto& IsText = testing_support::IsPanelText;

// Width of the text drawn in the rectangle [x0, x1] × [y0, y1], or 0 when there is none.
int TextWidth(const Image& image, int x0, int y0, int x1, int y1) {
    int left = x1 + 1;
    int right = x0 - 1;
    for (int y = std::max(0, y0); y <= std::min(image.height - 1, y1); ++y) {
        for (int x = std::max(0, x0); x <= std::min(image.width - 1, x1); ++x) {
            if (IsText(image.At(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right >= left ? right - left + 1 : 0;
}

// The heights, top to bottom, of the lines of text the shell and the test draw at the top left of
// the world view, in their colour.
std::vector<int> TextLineHeights(const Image& image, int right) {
    std::vector<int> heights;
    bool inLine = false;
    for (int y = 0; y < image.height; ++y) {
        bool text = false;
        for (int x = 0; x < std::min(right, image.width) && !text; ++x) {
            text = IsScreenText(image.At(x, y));
        }
        if (text && !inLine) {
            heights.push_back(0);
        }
        if (text) {
            ++heights.back();
        }
        inLine = text;
    }
    return heights;
}

int TextLines(const Image& image, int right) {
    return static_cast<int>(TextLineHeights(image, right).size());
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Reading tooltips: what a hover changes on screen
//-------------------------------------------------------------------------------------------------

// What differs between two pictures of the window outside one rectangle (the hovered control,
// which shows itself hovered): its bounding box, how much of that box changed, its text and the
// lines of text in it, and a digest of its pixels.
struct Change {
    Box box{0, 0, -1, -1};
    int changed = 0;  // changed pixels in the box, outside the rectangle
    int area = 0;     // pixels in the box, outside the rectangle
    int textPixels = 0;
    int textLines = 0;
    size_t digest = 0;
    bool Any() const { return changed > 0; }
};

Change ChangeOutside(const Image& before, const Image& after, const Box& excluded) {
    auto inExcluded = [&](int x, int y) {
        return x >= excluded.x0 && x <= excluded.x1 && y >= excluded.y0 && y <= excluded.y1;
    };
    // The software renderer rounds the same blend a level apart in tiles that hold more drawing.
    auto differs = [&](int x, int y) {
        const Rgb a = before.At(x, y);
        return !Near(after.At(x, y), a.r, a.g, a.b, 2);
    };
    Change change;
    bool first = true;
    for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            if (inExcluded(x, y) || !differs(x, y)) continue;
            if (first) change.box = {x, y, x, y};
            first = false;
            change.box = {std::min(change.box.x0, x), std::min(change.box.y0, y),
                          std::max(change.box.x1, x), std::max(change.box.y1, y)};
        }
    }
    if (first) return change;
    bool inLine = false;
    for (int y = change.box.y0; y <= change.box.y1; ++y) {
        bool text = false;
        for (int x = change.box.x0; x <= change.box.x1; ++x) {
            const Rgb pixel = after.At(x, y);
            change.digest =
                change.digest * 31 + static_cast<size_t>(pixel.r * 65536 + pixel.g * 256 + pixel.b);
            if (inExcluded(x, y)) continue;
            ++change.area;
            change.changed += differs(x, y) ? 1 : 0;
            if (IsText(pixel)) {
                ++change.textPixels;
                text = true;
            }
        }
        change.textLines += text && !inLine ? 1 : 0;
        inLine = text;
    }
    return change;
}

// A tooltip is a solid box over what was there, with text in it.
void ExpectTooltip(const Change& change, const std::string& label) {
    ASSERT_TRUE(change.Any()) << label << ": no tooltip";
    EXPECT_GE(change.changed, change.area * 9 / 10)
        << label << ": what changed is not one box, " << change.box.x0 << "," << change.box.y0
        << " to " << change.box.x1 << "," << change.box.y1;
    EXPECT_GE(change.textLines, 1) << label;
    EXPECT_GT(change.textPixels, 100) << label;
}

// The rectangle a hover over a row may change by itself: its controls, with a pixel around them.
Box RowBox(const Row& row) {
    Box box = row.boxes.front();
    for (const Box& part : row.boxes) {
        box = {std::min(box.x0, part.x0), std::min(box.y0, part.y0), std::max(box.x1, part.x1),
               std::max(box.y1, part.y1)};
    }
    return {box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1};
}

// A point on the "Tests" heading, the text line above the list.
void HeadingPoint(const PanelView& view, int* x, int* y) {
    const Box& list = view.rows.front().boxes.front();
    *x = list.x0 + 8;
    *y = list.y0 - 10;
}

//-------------------------------------------------------------------------------------------------
// [SECTION] The shell in this process, driven through the panel's handlers
//-------------------------------------------------------------------------------------------------

// The shell on the Kestover demo, as the program starts.
class PanelInProcess : public ::testing::Test {
protected:
    void SetUp() override {
        StartShellOnItsTest();
        m_screen = std::make_unique<testing_support::ShellInput>();
        Frames(3);
    }

    virtual void StartShellOnItsTest() { testing_support::StartShellOnDemo(); }

    static void Frames(int count) {
        for (int i = 0; i < count; ++i) SimulationLoop();
    }

    // The window as the X server shows it after the last frame.
    Image Shown() const {
        glFinish();
        XSync(glXGetCurrentDisplay(), False);
        return m_screen->Screenshot();
    }

    // The panel with the pointer off it, so that no tooltip covers a control.
    PanelView View() const {
        panel::HandlePassiveMotion(10, 300);
        Frames(1);
        return FindPanel(Shown());
    }

    // A press and release with nothing between them, as a quick tap or a scripted click gives.
    static void Click(int x, int y, int button = GLUT_LEFT_BUTTON) {
        panel::HandlePassiveMotion(x, y);
        panel::HandleMouse(button, GLUT_DOWN, x, y);
        panel::HandleMouse(button, GLUT_UP, x, y);
        Frames(3);
    }

    void ClickControl(const char* label) const {
        int x = 0;
        int y = 0;
        ClickPoint(View(), label, &x, &y);
        Click(x, y);
    }

    // Keys as the windowing library gives them, one byte each. A character it has no byte for
    // (the minus sign U+2212, written here in UTF-8) goes to ImGui's character input, as a
    // backend that knows Unicode hands it over.
    static void Type(const std::string& keys) {
        for (size_t i = 0; i < keys.size(); ++i) {
            const auto key = static_cast<unsigned char>(keys[i]);
            if (key >= 0x80) {
                const size_t length = key >= 0xF0 ? 4 : key >= 0xE0 ? 3 : 2;
                ImGui::GetIO().AddInputCharactersUTF8(keys.substr(i, length).c_str());
                i += length - 1;
                continue;
            }
            panel::HandleKeyboard(key, 0, 0);
            panel::HandleKeyboardUp(key, 0, 0);
        }
        Frames(2);
    }

    // A real reshape: the window system resizes the window and delivers the event, which has
    // arrived once the world view is as tall as the window (every size asked for here changes
    // the height).
    static void Reshape(int width, int height) {
        glutReshapeWindow(width, height);
        ASSERT_TRUE(testing_support::PumpUntil([&] {
            int32 x, y, w, h;
            shell_state::ViewportArea(&x, &y, &w, &h);
            return h == height && glutGet(GLUT_WINDOW_WIDTH) == width;
        }));
        Frames(3);
    }

    // The picture with the pointer resting at a window pixel, once it has settled: a tooltip
    // takes a few frames to size and place itself.
    Image Hovered(int x, int y) const {
        panel::HandlePassiveMotion(x, y);
        // Frames for longer than a tooltip waits for the pointer to rest.
        const auto rested = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
        testing_support::RunFramesUntil([&] { return std::chrono::steady_clock::now() > rested; });
        Image last = Shown();
        for (int frame = 0; frame < 30; ++frame) {
            Frames(1);
            Image now = Shown();
            if (frame >= 2 && !ChangeOutside(last, now, Box{0, 0, -1, -1}).Any()) break;
            last = std::move(now);
        }
        return last;
    }

    std::unique_ptr<testing_support::ShellInput> m_screen;

    static Settings& CurrentSettings() { return shell_state::CurrentSettings(); }
    static ::Test* CurrentTest() { return shell_state::CurrentTest(); }

    static int ViewportWidth() {
        int32 x, y, w, h;
        shell_state::ViewportArea(&x, &y, &w, &h);
        return w;
    }
};

//-------------------------------------------------------------------------------------------------
// [SECTION] Layout and docking
//-------------------------------------------------------------------------------------------------

TEST_F(PanelInProcess, ShowsItsControlsTopToBottomWithTheirLabels) {
    Frames(1);
    const Image image = Shown();
    const PanelView view = FindPanel(image);
    EXPECT_EQ(view.left, ViewportWidth()) << "the world view ends where the panel begins";
    EXPECT_GT(image.width - view.left, 100);
    EXPECT_LT(image.width - view.left, 400);
    ASSERT_EQ(view.rows.size(), Rows().size());

    // Labels are told apart by their width: the font gives every character the same advance.
    auto expectLabel = [&](const char* label, int measured) {
        const int expected = static_cast<int>(ImGui::CalcTextSize(label).x);
        EXPECT_LE(measured, expected) << label;
        EXPECT_GE(measured, expected - 5) << label;
    };
    const int right = image.width - 1;
    const Row& list = view.rows[FirstRowOf(Kind::List)];
    const Row& firstCheckBox = view.rows[FirstRowOf(Kind::CheckBox)];
    const Row& lastCheckBox = view.rows[LastRowOf(Kind::CheckBox)];
    const Row& firstFramed = view.rows[FirstRowOf(Kind::DrawCheckBox)];
    const Row& lastFramed = view.rows[LastRowOf(Kind::DrawCheckBox)];
    const Row& firstButton = view.rows[FirstRowOf(Kind::Button)];
    for (size_t i = 0; i < Rows().size(); ++i) {
        const Row& row = view.rows[i];
        const Box& first = row.boxes.front();
        const Box& last = row.boxes.back();
        switch (Rows()[i].kind) {
            case Kind::List:
                ASSERT_EQ(row.boxes.size(), 1u);
                expectLabel(Rows()[i].label, TextWidth(image, first.x0, first.y0,
                                                       first.x1 - first.Height(), first.y1));
                break;
            case Kind::Spinner:
                ASSERT_EQ(row.boxes.size(), 3u) << Rows()[i].label << ": field, '-' and '+'";
                EXPECT_NEAR(row.boxes[1].Width(), row.boxes[1].Height(), 1);
                EXPECT_NEAR(row.boxes[2].Width(), row.boxes[2].Height(), 1);
                expectLabel(Rows()[i].label,
                            TextWidth(image, last.x1 + 1, first.y0, right, first.y1));
                break;
            case Kind::CheckBox:
            case Kind::DrawCheckBox:
                ASSERT_EQ(row.boxes.size(), 1u) << Rows()[i].label;
                EXPECT_NEAR(first.Width(), first.Height(), 1) << Rows()[i].label;
                EXPECT_EQ(first.x0,
                          (Rows()[i].kind == Kind::CheckBox ? list : firstFramed).boxes.front().x0)
                    << Rows()[i].label << " lines up with the controls of its group";
                expectLabel(Rows()[i].label, TextWidth(image, first.x1 + 1, first.y0,
                                                       Rows()[i].kind == Kind::CheckBox
                                                           ? right
                                                           : firstFramed.boxes.front().x1 + 150,
                                                       first.y1));
                break;
            case Kind::Button:
                ASSERT_EQ(row.boxes.size(), 1u) << Rows()[i].label;
                EXPECT_EQ(first.Width(), firstButton.boxes.front().Width());
                expectLabel(Rows()[i].label,
                            TextWidth(image, first.x0, first.y0, first.x1, first.y1));
                break;
        }
    }
    EXPECT_GT(firstFramed.boxes.front().x0, firstCheckBox.boxes.front().x0)
        << "the \"Draw\" check boxes sit inside its frame";

    // The static text above the list, and the frame's title above its first check box.
    expectLabel("Tests", TextWidth(image, view.left + 1, 0, right, list.Top() - 1));
    expectLabel("Draw", TextWidth(image, view.left + 1, lastCheckBox.Bottom() + 1, right,
                                  firstFramed.Top() - 1));

    // The separator: one line across the panel between the list and the first spinner.
    int longest = 0;
    for (int y = list.Bottom() + 1; y < view.rows[FirstRowOf(Kind::Spinner)].Top(); ++y) {
        int run = 0;
        for (int x = view.left + 1; x < image.width; ++x) {
            run += Near(image.At(x, y), view.background.r, view.background.g, view.background.b, 12)
                       ? 0
                       : 1;
        }
        longest = std::max(longest, run);
    }
    EXPECT_GT(longest, (image.width - view.left) * 3 / 4);

    // The frame's left border runs beside all of its check boxes.
    const int frameColumn = firstCheckBox.boxes.front().x0;
    int framed = 0;
    for (int y = firstFramed.Top(); y <= lastFramed.Bottom(); ++y) {
        framed += Near(image.At(frameColumn, y), view.background.r, view.background.g,
                       view.background.b, 12)
                      ? 0
                      : 1;
    }
    EXPECT_EQ(framed, lastFramed.Bottom() - firstFramed.Top() + 1);
}

TEST_F(PanelInProcess, StaysOnTheRightEdgeThroughReshapes) {
    struct Size {
        int width, height;
    };
    // A still camera: only reshapes and the panel's own width changes re-apply the view.
    g_followCar = false;
    const int panelWidth = 1280 - ViewportWidth();
    // Shorter than the controls, the panel scrolls and its scroll bar makes it wider.
    for (const Size size : {Size{800, 500}, Size{1000, 720}, Size{640, 300}, Size{1280, 720}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Reshape(size.width, size.height);
        const Image image = Shown();
        const PanelView view = FindPanel(image);
        int32 x, y, w, h;
        shell_state::ViewportArea(&x, &y, &w, &h);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(w, view.left);
        EXPECT_EQ(h, size.height);
        if (size.height == 720) {
            EXPECT_EQ(w, size.width - panelWidth);
            EXPECT_EQ(view.rows.size(), Rows().size());
        } else {
            EXPECT_GT(size.width - w, panelWidth) << "room for the scroll bar";
            EXPECT_LT(view.rows.size(), Rows().size());
        }
        // The world's projection spans exactly the viewport left beside the panel.
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], w);
        EXPECT_EQ(viewport[3], h);
    }
}

TEST_F(PanelInProcess, WindowWithoutAreaSkipsThePanelAndGetsItBack) {
    const int panelWidth = 1280 - ViewportWidth();
    for (const auto& [w, h] : {std::pair{800, 0}, {0, 500}, {0, 0}, {1, 1}, {3, 2}}) {
        panel::HandleReshape(w, h);
        Frames(2);
        int32 x, y, tw, th;
        shell_state::ViewportArea(&x, &y, &tw, &th);
        EXPECT_EQ(tw, std::max(0, w - panelWidth));
        EXPECT_EQ(th, h);
        panel::HandleMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
        panel::HandleMouse(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
        Frames(1);
    }
    EXPECT_EQ(shell_state::ViewZoom(), 0.25f);

    panel::HandleReshape(1280, 720);
    Frames(3);
    EXPECT_EQ(ViewportWidth(), 1280 - panelWidth);
    EXPECT_EQ(FindPanel(Shown()).rows.size(), Rows().size());
}

TEST_F(PanelInProcess, DrawingLeavesEveryOpenGlStateAsItFoundIt) {
    glClear(GL_COLOR_BUFFER_BIT);
    // Unusual values everywhere, so that a state the panel changed and failed to restore shows.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glViewport(10, 20, 300, 200);
    glEnable(GL_SCISSOR_TEST);
    glScissor(5, 6, 700, 800);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glPointSize(7.0f);
    glLineWidth(3.0f);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glShadeModel(GL_FLAT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 3);
    glEnableClientState(GL_NORMAL_ARRAY);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1.0f, 2.0f, 0.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(-3.0, 7.0, -2.0, 9.0);

    auto integers = [](GLenum name, int count) {
        std::vector<GLint> values(static_cast<size_t>(count));
        glGetIntegerv(name, values.data());
        return values;
    };
    auto floats = [](GLenum name, int count) {
        std::vector<GLfloat> values(static_cast<size_t>(count));
        glGetFloatv(name, values.data());
        return values;
    };
    auto state = [&] {
        std::vector<std::vector<GLfloat>> values;
        for (const GLenum flag : {GL_TEXTURE_2D, GL_SCISSOR_TEST, GL_BLEND, GL_CULL_FACE,
                                  GL_DEPTH_TEST, GL_LIGHTING, GL_ALPHA_TEST}) {
            values.push_back({static_cast<GLfloat>(glIsEnabled(flag))});
        }
        for (const GLenum array :
             {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_NORMAL_ARRAY}) {
            values.push_back({static_cast<GLfloat>(glIsEnabled(array))});
        }
        for (const auto& [name, count] :
             std::vector<std::pair<GLenum, int>>{{GL_VIEWPORT, 4},
                                                 {GL_SCISSOR_BOX, 4},
                                                 {GL_BLEND_SRC, 1},
                                                 {GL_BLEND_DST, 1},
                                                 {GL_TEXTURE_BINDING_2D, 1},
                                                 {GL_MATRIX_MODE, 1},
                                                 {GL_SHADE_MODEL, 1},
                                                 {GL_POLYGON_MODE, 2},
                                                 {GL_UNPACK_ROW_LENGTH, 1}}) {
            const std::vector<GLint> read = integers(name, count);
            values.emplace_back(read.begin(), read.end());
        }
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        values.push_back({static_cast<GLfloat>(mode)});
        for (const auto& [name, count] :
             std::vector<std::pair<GLenum, int>>{{GL_PROJECTION_MATRIX, 16},
                                                 {GL_MODELVIEW_MATRIX, 16},
                                                 {GL_POINT_SIZE, 1},
                                                 {GL_LINE_WIDTH, 1},
                                                 {GL_CURRENT_COLOR, 4}}) {
            values.push_back(floats(name, count));
        }
        return values;
    };

    const auto before = state();
    panel::Draw();
    const auto after = state();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i], after[i]) << "state #" << i;
    }
    // The panel did draw: its controls are in the back buffer.
    EXPECT_EQ(FindPanel(testing_support::ReadWindow(GL_BACK)).rows.size(), Rows().size());
    glDeleteTextures(1, &texture);
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Number fields
//-------------------------------------------------------------------------------------------------

TEST_F(PanelInProcess, SpinnersTakeTypedValuesWithinTheirLimits) {
    struct Case {
        const char* spinner;
        std::string typed;
        float expected;
    };
    const std::string kMinusSign = "\u2212";
    const float& hz = CurrentSettings().hz;  // a copy of the spinner's variable, every frame
    const int32& velocity = CurrentSettings().velocityIterations;
    const int32& position = CurrentSettings().positionIterations;
    const std::map<std::string, std::function<float()>> value{
        {"Vel Iters", [&] { return static_cast<float>(velocity); }},
        {"Pos Iters", [&] { return static_cast<float>(position); }},
        {"Hertz", [&] { return hz; }}};
    const Case cases[] = {
        {"Vel Iters", "1000", 500},
        {"Vel Iters", "0", 1},
        {"Vel Iters", "42", 42},
        // Beyond what the variable's type holds, still to the nearest limit; a sign is a sign.
        {"Vel Iters", "2147483648", 500},
        {"Vel Iters", "99999999999999999999", 500},
        {"Vel Iters", "+2147483647", 500},
        {"Vel Iters", "-2147483649", 1},
        {"Pos Iters", "+7", 7},
        {"Hertz", "1e40", 200},
        {"Hertz", "-1e40", 5},
        {"Hertz", "2.5E1", 25},
        // Text that holds no number leaves the value as it was.
        {"Pos Iters", "-", 7},
        {"Hertz", ".", 25},
        // A whole-number field reads the number typed, rounded to the nearest whole one, then
        // clamped.
        {"Vel Iters", "2.5", 3},
        {"Vel Iters", "1e3", 500},
        {"Vel Iters", "7.49", 7},
        {"Pos Iters", "1e1", 10},
        {"Pos Iters", "2.5e1", 25},
        // The minus sign U+2212 is a "-" in every field.
        {"Vel Iters", kMinusSign + "3", 1},
        {"Pos Iters", kMinusSign + "1e1", 0},
        {"Hertz", kMinusSign + "12", 5},
        {"Hertz", "1e" + kMinusSign + "1", 5},
        {"Pos Iters", "1000", 100},
        {"Pos Iters", "0", 0},
        {"Hertz", "2", 5},
        {"Hertz", "500", 200},
        {"Hertz", "150", 150},
        {"Hertz", "62.5", 62.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.spinner) + " <- " + c.typed);
        ClickControl(c.spinner);
        // Half typed, the value has not reached the variable yet.
        const float before = value.at(c.spinner)();
        Type(c.typed);
        EXPECT_EQ(value.at(c.spinner)(), before);
        Type("\r");
        Frames(1);
        EXPECT_EQ(value.at(c.spinner)(), c.expected);
    }

    // The step buttons act at once and stop at the limits.
    const PanelView view = View();
    const Row& hertz = view.rows[RowOf("Hertz")];
    Click(hertz.boxes[2].CenterX(), hertz.boxes[2].CenterY());
    Frames(1);
    EXPECT_EQ(hz, 63.5f);
    const Row& positions = view.rows[RowOf("Pos Iters")];
    Click(positions.boxes[1].CenterX(), positions.boxes[1].CenterY());
    EXPECT_EQ(position, 0) << "already at the lower limit";
}

// Input through the X server, as fast as a script or a quick hand gives it: the panel keeps every
// press and release in order, and takes the keyboard from the click on.
class PanelInput : public PanelInProcess {
protected:
    // Sends the events and lets the windowing library deliver them all before the next frame.
    void SendAtOnce(const std::string& xdotoolArguments) {
        m_screen->Xdotool(xdotoolArguments);
        testing_support::PumpUntil([] { return false; }, 100);
        Frames(3);
    }

    std::string At(const Box& box) const {
        return "mousemove --window %w " + std::to_string(box.CenterX()) + " " +
               std::to_string(box.CenterY()) + " ";
    }
};

TEST_F(PanelInput, KeysRightAfterAClickIntoAFieldGoToTheField) {
    const PanelView view = View();
    const Box field = view.rows[RowOf("Hertz")].boxes.front();
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        SendAtOnce(At(field) + "click 1 key --delay 0 p 7 5 Return");
        EXPECT_EQ(CurrentSettings().pause, 0) << "p went to the field, not to the shell";
        EXPECT_EQ(CurrentSettings().hz, 75.0f) << "\"p75\" typed, the p refused";
        SendAtOnce(At(field) + "click 1 key --delay 0 6 0 Return");
        EXPECT_EQ(CurrentSettings().hz, 60.0f);
    }
}

// The minus sign U+2212 typed as a user types it, with a layout that has it (AltGr+m on the
// typographic level): the windowing library passes no character beyond Latin-1, so the shell takes
// it from the X server. "−5" is -5, clamped to 0.
TEST_F(PanelInput, AUnicodeMinusTypedOnTheKeyboardCountsAsMinus) {
    ASSERT_TRUE(
        testing_support::SetKeyboardLayout("-layout us -option misc:typo -option lv3:ralt_switch"));
    const Box field = View().rows[RowOf("Pos Iters")].boxes.front();
    SendAtOnce(At(field) + "click 1 key --delay 0 7 Return");
    ASSERT_EQ(CurrentSettings().positionIterations, 7);
    SendAtOnce(At(field) + "click 1 key --delay 0 U2212 5 Return");
    EXPECT_EQ(CurrentSettings().positionIterations, 0) << "the minus sign dropped";
}

TEST_F(PanelInput, TwoPressesBetweenFramesBothCount) {
    const PanelView view = View();
    const Row& velocity = view.rows[RowOf("Vel Iters")];
    SendAtOnce(At(velocity.boxes[0]) + "click 1 key --delay 0 1 2 3 4 BackSpace BackSpace Return");
    EXPECT_EQ(CurrentSettings().velocityIterations, 12);

    SendAtOnce(At(velocity.boxes[1]) + "click --repeat 2 --delay 1 1");
    EXPECT_EQ(CurrentSettings().velocityIterations, 10) << "a double click on - steps twice";
    SendAtOnce(At(velocity.boxes[2]) + "click --repeat 3 --delay 1 1");
    EXPECT_EQ(CurrentSettings().velocityIterations, 13);
}

// A step button held down repeats; the variable follows while it is held and stops at the limit.
TEST_F(PanelInput, HeldStepButtonsActAtOnceWithinTheirLimits) {
    const PanelView view = View();
    struct Case {
        const char* spinner;
        int button;  // in the row: 1 is "-", 2 is "+"
        float limit;
    };
    const Settings& settings = CurrentSettings();
    const std::map<std::string, std::function<float()>> value{
        {"Vel Iters", [&] { return static_cast<float>(settings.velocityIterations); }},
        {"Pos Iters", [&] { return static_cast<float>(settings.positionIterations); }},
        {"Hertz", [&] { return settings.hz; }}};
    const Case cases[] = {
        {"Pos Iters", 2, 100.0f},
        {"Hertz", 2, 200.0f},
        {"Vel Iters", 1, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spinner);
        const float start = value.at(c.spinner)();
        // With Ctrl each repeat steps ten times as far.
        m_screen->Xdotool(At(view.rows[RowOf(c.spinner)].boxes[c.button]) +
                          "keydown ctrl mousedown 1");
        bool moved = false;
        bool within = true;
        testing_support::RunFramesUntil([&] {
            const float now = value.at(c.spinner)();
            moved = moved || now != start;
            within = within && (c.button == 2 ? now <= c.limit : now >= c.limit);
            return now == c.limit;
        });
        EXPECT_TRUE(moved) << "the variable follows while the button is held";
        EXPECT_EQ(value.at(c.spinner)(), c.limit);
        Frames(20);
        EXPECT_TRUE(within);
        EXPECT_EQ(value.at(c.spinner)(), c.limit) << "held at the limit";
        SendAtOnce("mouseup 1 keyup ctrl");
        EXPECT_EQ(value.at(c.spinner)(), c.limit) << "nothing more on release";
    }
}

// A control that writes its variable has the window redrawn, so that the change runs a frame at
// once. This shell has no frame timer, and without a change nothing asks for a frame.
TEST_F(PanelInput, AControlThatWritesItsVariableRunsAFrameAtOnce) {
    const PanelView view = View();
    testing_support::PumpEvents(100);
    const int32 idle = CurrentTest()->m_stepCount;
    testing_support::PumpEvents(200);
    ASSERT_EQ(CurrentTest()->m_stepCount, idle) << "frames ran without a change";

    const Settings& settings = CurrentSettings();
    struct Case {
        const char* label;
        size_t box;  // in the control's row
        std::function<int32()> value;
    };
    const Case cases[] = {
        {"Statistics", 0, [&] { return settings.drawStats; }},
        {"Vel Iters", 2, [&] { return settings.velocityIterations; }},  // its "+"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int32 steps = CurrentTest()->m_stepCount;
        const int32 value = c.value();
        m_screen->Xdotool(At(view.rows[RowOf(c.label)].boxes[c.box]) + "click 1");
        EXPECT_TRUE(testing_support::PumpUntil([&] { return c.value() != value; }));
        EXPECT_TRUE(testing_support::PumpUntil([&] { return CurrentTest()->m_stepCount > steps; }))
            << "no frame ran after the change";
    }
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Check boxes, the list and the buttons
//-------------------------------------------------------------------------------------------------

TEST_F(PanelInProcess, CheckBoxesEditTheirFlags) {
    Settings& settings = CurrentSettings();
    std::vector<std::pair<const char*, int32*>> boxes;
    for (const panel::Control& control : panel::Controls()) {
        if (panel::IsCheckBox(control)) {
            boxes.push_back({control.label, &(settings.*control.setting)});
        }
    }
    ASSERT_FALSE(boxes.empty());
    // Clicking changes nothing of the layout: the panel is found once.
    const PanelView view = View();
    for (const auto& [label, flag] : boxes) {
        const int32 initial = *flag;
        int x = 0;
        int y = 0;
        ClickPoint(view, label, &x, &y);
        Click(x, y);
        EXPECT_EQ(*flag, 1 - initial) << label;
        Click(x, y);
        EXPECT_EQ(*flag, initial) << label;
    }
    // A flag the program sets shows in its check box: the same pixels as a click gave.
    const Box box = View().rows[RowOf("AABBs")].boxes.front();
    auto looks = [&] {
        panel::HandlePassiveMotion(0, 0);
        Frames(1);
        const Image image = Shown();
        std::vector<int> pixels;
        for (int y = box.y0; y <= box.y1; ++y) {
            for (int x = box.x0; x <= box.x1; ++x) pixels.push_back(image.At(x, y).b);
        }
        return pixels;
    };
    const auto unticked = looks();
    settings.drawAABBs = 1;
    const auto ticked = looks();
    EXPECT_NE(ticked, unticked);
    settings.drawAABBs = 0;
    EXPECT_EQ(looks(), unticked);
}

TEST_F(PanelInProcess, PickingTheCurrentTestFromTheListChangesNothing) {
    const ::Test* test = CurrentTest();
    const int32 current = shell_state::TestIndex();
    const Box list = View().rows.front().boxes.front();
    Click(list.CenterX(), list.CenterY());
    ASSERT_EQ(shell_state::TestSelection(), current);

    // The open list shows an item per registered test below the box: click on the current one.
    Frames(1);
    const std::vector<int> items = ListItemRows(Shown(), list, shell_state::TestCount());
    ASSERT_EQ(items.size(), static_cast<size_t>(shell_state::TestCount())) << "the list is open";
    EXPECT_NE(View().rows.size(), Rows().size()) << "open, the list covers other controls";
    const int32 steps = CurrentTest()->m_stepCount;
    Click(list.CenterX(), items[current]);
    EXPECT_EQ(shell_state::TestSelection(), current);
    EXPECT_EQ(CurrentTest(), test);
    EXPECT_GT(CurrentTest()->m_stepCount, steps) << "the same test, still stepping";
    EXPECT_EQ(View().rows.size(), Rows().size()) << "closed again";
}

TEST_F(PanelInProcess, SingleStepAdvancesExactlyOneStep) {
    CurrentSettings().pause = 1;
    Frames(2);
    const int32 steps = CurrentTest()->m_stepCount;
    ClickControl("Single Step");
    Frames(5);
    EXPECT_EQ(CurrentTest()->m_stepCount, steps + 1);
    EXPECT_EQ(CurrentSettings().pause, 1);
    ClickControl("Single Step");
    Frames(5);
    EXPECT_EQ(CurrentTest()->m_stepCount, steps + 2);

    // "Pause" resumes; from then on every frame steps.
    ClickControl("Pause");
    EXPECT_EQ(CurrentSettings().pause, 0);
    const int32 resumed = CurrentTest()->m_stepCount;
    Frames(4);
    EXPECT_EQ(CurrentTest()->m_stepCount, resumed + 4);
}

TEST_F(PanelInProcess, RestartMakesANewTestAndKeepsTheView) {
    panel::HandleKeyboard('z', 0, 0);
    panel::HandleKeyboardUp('z', 0, 0);
    Frames(5);
    const float zoom = shell_state::ViewZoom();
    ASSERT_NE(zoom, 0.25f);
    ASSERT_GT(CurrentTest()->m_stepCount, 5);
    ClickControl("Restart");
    // The frame that ran the action stepped only the old test; the new one has stepped since.
    EXPECT_LE(CurrentTest()->m_stepCount, 3);
    EXPECT_EQ(shell_state::ViewZoom(), zoom);
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Keys, clicks and the wheel between the panel and the shell
//-------------------------------------------------------------------------------------------------

TEST_F(PanelInProcess, TextBeingEditedKeepsTheKeysFromTheShell) {
    ClickControl("Vel Iters");
    const ::Test* test = CurrentTest();
    const int32 selection = shell_state::TestSelection();
    const int32 steps = test->m_stepCount;
    Type("pr]");  // pause, restart, next test: none of them
    panel::HandleSpecial(GLUT_KEY_HOME, 0, 0);
    panel::HandleSpecialUp(GLUT_KEY_HOME, 0, 0);
    panel::HandleSpecial(GLUT_KEY_LEFT, 0, 0);
    panel::HandleSpecialUp(GLUT_KEY_LEFT, 0, 0);
    Frames(2);
    EXPECT_EQ(CurrentSettings().pause, 0);
    EXPECT_EQ(CurrentTest(), test);
    EXPECT_GT(CurrentTest()->m_stepCount, steps) << "not restarted";
    EXPECT_EQ(shell_state::TestSelection(), selection);
    EXPECT_EQ(shell_state::ViewZoom(), 0.25f) << "Home did not reach the shell";

    // Releases and motion reach the shell all the same.
    auto* demo = static_cast<tarvik_Kestover*>(CurrentTest());
    demo->m_controlState = tarvik_Kestover::kDriveRight;
    panel::HandleKeyboardUp('d', 0, 0);
    EXPECT_EQ(demo->m_controlState, 0);
    panel::HandleMotion(100, 200);
    EXPECT_EQ(demo->m_mouseWorldPoint, ConvertScreenToWorld(100, 200));

    // Typing "42" (after "8", where Home left the cursor) then clicking into the world: the
    // value is kept, the focus gone, and the click and the keys reach the shell again.
    Type("42");
    const b2Vec2 world = ConvertScreenToWorld(300, 150);
    panel::HandleMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 300, 150);
    EXPECT_EQ(demo->m_mouseWorldPoint, world) << "the press reached the shell's Mouse";
    panel::HandleMouse(GLUT_LEFT_BUTTON, GLUT_UP, 300, 150);
    Type("p");
    EXPECT_EQ(CurrentSettings().pause, 1);
    EXPECT_EQ(CurrentSettings().velocityIterations, 428);
}

TEST_F(PanelInProcess, ClicksInThePanelStayInThePanel) {
    const PanelView view = View();
    const int x = (view.left + 1280) / 2;
    const int y = 700;  // below the buttons, on the panel's background
    auto* demo = static_cast<tarvik_Kestover*>(CurrentTest());
    const b2Vec2 point = demo->m_mouseWorldPoint;
    for (const int button : {GLUT_LEFT_BUTTON, GLUT_RIGHT_BUTTON, GLUT_MIDDLE_BUTTON, 3, 4}) {
        panel::HandleMouse(button, GLUT_DOWN, x, y);
        EXPECT_FALSE(shell_state::RightButtonDown());
        panel::HandleMouse(button, GLUT_UP, x, y);
        Frames(1);
    }
    EXPECT_EQ(demo->m_mouseWorldPoint, point);

    // The same press in the world view is the shell's; its release follows it even when the
    // pointer has moved over the panel by then.
    panel::HandleMouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 200, y);
    EXPECT_TRUE(shell_state::RightButtonDown());
    panel::HandleMouse(GLUT_RIGHT_BUTTON, GLUT_UP, x, y);
    EXPECT_FALSE(shell_state::RightButtonDown());
}

TEST_F(PanelInProcess, WheelScrollsAPanelTallerThanTheWindow) {
    Reshape(800, 400);
    const PanelView top = View();
    ASSERT_FALSE(top.rows.empty());
    const int x = (top.left + 800) / 2;
    for (int i = 0; i < 5; ++i) {
        panel::HandleMouse(4, GLUT_DOWN, x, 200);
        panel::HandleMouse(4, GLUT_UP, x, 200);
        Frames(1);
    }
    const PanelView scrolled = View();
    ASSERT_FALSE(scrolled.rows.empty());
    // Scrolled to the end: the controls moved up, and the last one, "Quit", shows whole.
    EXPECT_LT(scrolled.rows.front().Top(), top.rows.front().Top());
    const Box& quit = scrolled.rows.back().boxes.front();
    EXPECT_GT(quit.Width(), 4 * quit.Height()) << "a button";
    EXPECT_LT(quit.y1, 400 - 4);

    // Over the world the wheel does nothing at all.
    const float zoom = shell_state::ViewZoom();
    for (const int button : {3, 4}) {
        panel::HandleMouse(button, GLUT_DOWN, 100, 200);
        panel::HandleMouse(button, GLUT_UP, 100, 200);
    }
    Frames(1);
    EXPECT_EQ(shell_state::ViewZoom(), zoom);
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Tooltips
//-------------------------------------------------------------------------------------------------

// Every control shows a tooltip of its own while hovered, the heading "Tests" the whole table of
// keys and mouse, and nothing else on screen changes; when the pointer leaves, the picture is as
// before.
TEST_F(PanelInProcess, EveryControlShowsItsOwnTooltipAndNothingElseChanges) {
    CurrentSettings().pause = 1;  // a still world: any pixel that changes is the panel's doing
    const PanelView view = View();
    ASSERT_EQ(view.rows.size(), Rows().size());
    auto hover = [this](int x, int y) { return Hovered(x, y); };
    const Image idle = hover(10, 300);

    int x = 0;
    int y = 0;
    HeadingPoint(view, &x, &y);
    const Change keys = ChangeOutside(idle, hover(x, y), Box{0, 0, -1, -1});
    ExpectTooltip(keys, "Tests");
    EXPECT_GE(keys.textLines, 1 + static_cast<int>(panel::KeysAndMouse().size()))
        << "a line of text per key and mouse action, and the line above them";

    std::map<size_t, std::string> seen{{keys.digest, "Tests"}};
    for (const ExpectedRow& expected : Rows()) {
        ClickPoint(view, expected.label, &x, &y);
        const Change change =
            ChangeOutside(idle, hover(x, y), RowBox(view.rows[RowOf(expected.label)]));
        ExpectTooltip(change, expected.label);
        const auto [other, added] = seen.emplace(change.digest, expected.label);
        EXPECT_TRUE(added) << expected.label << " shows the tooltip of " << other->second;
    }

    const Image after = hover(10, 300);
    EXPECT_FALSE(ChangeOutside(idle, after, Box{0, 0, -1, -1}).Any()) << "the tooltip stays";
}

// The shell running a test that leaves the world's own drawing on.
class PanelWithAnotherTest : public PanelInProcess {
protected:
    void StartShellOnItsTest() override {
        testing_support::UseRecordingTestInShell();
        testing_support::StartShellForTest();
    }
};

// The tooltips of the world's drawing options speak of the test that runs: the demo's add that
// they change nothing there (the program's own tooltip test sees that note); another test's say
// only what the option draws.
TEST_F(PanelWithAnotherTest, WorldDrawingTooltipsSayNothingOfTheDemo) {
    CurrentSettings().pause = 1;
    const PanelView view = View();
    ASSERT_EQ(view.rows.size(), Rows().size());
    const Image idle = Hovered(10, 300);
    // The lines of each option's own text at the tooltip's width; the demo's note adds two.
    const struct {
        const char* label;
        int lines;
    } cases[] = {{"Shapes", 1}, {"Joints", 1}, {"AABBs", 2}, {"Center of Masses", 2}};
    for (const auto& c : cases) {
        int x = 0;
        int y = 0;
        ClickPoint(view, c.label, &x, &y);
        const Change change = ChangeOutside(idle, Hovered(x, y), RowBox(view.rows[RowOf(c.label)]));
        ExpectTooltip(change, c.label);
        EXPECT_EQ(change.textLines, c.lines) << c.label << ": its own text, no note";
    }
}

//-------------------------------------------------------------------------------------------------
// [SECTION] The README's copies of the tables
//-------------------------------------------------------------------------------------------------

// The README, whole.
std::string Readme() {
    std::ifstream file(KESTOVER_README);
    EXPECT_TRUE(file) << KESTOVER_README;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The heading's table is the README's, in the same words and order.
TEST(PanelHelp, KeysTableIsTheReadmes) {
    std::istringstream readme(Readme());
    std::vector<std::pair<std::string, std::string>> table;
    bool inSection = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## Keys and mouse";
        if (!inSection || line.rfind("| ", 0) != 0 || line == "| input | action |") continue;
        line.erase(std::remove(line.begin(), line.end(), '`'), line.end());
        const size_t middle = line.find(" | ");
        ASSERT_NE(middle, std::string::npos) << line;
        table.emplace_back(line.substr(2, middle - 2),
                           line.substr(middle + 3, line.size() - middle - 3 - 2));
    }
    std::vector<std::pair<std::string, std::string>> shown;
    for (const panel::KeyHelp& row : panel::KeysAndMouse())
        shown.emplace_back(row.input, row.action);
    EXPECT_FALSE(table.empty());
    EXPECT_EQ(shown, table);
}

// The README names, in quotes, the draw options that change nothing in the demo: the options of
// the world's own drawing, in the panel's order.
TEST(PanelHelp, ReadmeNamesTheWorldDrawingOptions) {
    std::string readme = Readme();
    std::replace(readme.begin(), readme.end(), '\n', ' ');
    const std::string before = "so the draw options ";
    const size_t start = readme.find(before);
    ASSERT_NE(start, std::string::npos) << before;
    const size_t end = readme.find(" change nothing", start);
    ASSERT_NE(end, std::string::npos);
    std::vector<std::string> named;
    for (size_t open = readme.find('"', start); open < end; open = readme.find('"', open)) {
        const size_t close = readme.find('"', open + 1);
        named.push_back(readme.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    std::vector<std::string> options;
    for (const panel::Control& control : panel::Controls()) {
        if (control.noteFromTest) {
            options.emplace_back(control.label);
        }
    }
    EXPECT_FALSE(options.empty());
    EXPECT_EQ(named, options);
}

//-------------------------------------------------------------------------------------------------
// [SECTION] The real program, driven by X events
//-------------------------------------------------------------------------------------------------

// The panel once all its controls show, in a frame after the test's first. The first frame of a
// test draws its text from where the test left it on creation, a few pixels under the title, so
// the title and the first line run together as one line taller than any line of the font (18
// pixels): a count of lines taken then comes out one short.
PanelView WaitForPanel(const RunningProgram& program) {
    constexpr int kTallestLine = 18;
    PanelView view;
    EXPECT_TRUE(Eventually([&] {
        const Image image = program.Screenshot();
        view = FindPanel(image);
        const std::vector<int> heights = TextLineHeights(image, view.left);
        return view.rows.size() == Rows().size() && !heights.empty() &&
               heights.front() <= kTallestLine;
    })) << "found "
        << view.rows.size() << " rows";
    return view;
}

void ClickControl(const RunningProgram& program, const PanelView& view, const char* label) {
    int x = 0;
    int y = 0;
    ClickPoint(view, label, &x, &y);
    program.Click(x, y);
}

TEST(PanelProgram, PauseButtonTogglesThePauseBanner) {
    RunningProgram program;
    const PanelView view = WaitForPanel(program);
    ASSERT_EQ(view.rows.size(), Rows().size());
    const int lines = TextLines(program.Screenshot(), view.left);
    ASSERT_GE(lines, 1);

    ClickControl(program, view, "Pause");
    EXPECT_TRUE(Eventually([&] { return TextLines(program.Screenshot(), view.left) == lines + 1; }))
        << "****PAUSED**** appears";
    ClickControl(program, view, "Pause");
    EXPECT_TRUE(Eventually([&] { return TextLines(program.Screenshot(), view.left) == lines; }));
}

TEST(PanelProgram, StatisticsAndProfileAddTheirLines) {
    RunningProgram program;
    const PanelView view = WaitForPanel(program);
    ASSERT_EQ(view.rows.size(), Rows().size());
    const int lines = TextLines(program.Screenshot(), view.left);
    auto showsLines = [&](int count) {
        return Eventually([&] { return TextLines(program.Screenshot(), view.left) == count; });
    };

    ClickControl(program, view, "Statistics");
    EXPECT_TRUE(showsLines(lines + 2));
    ClickControl(program, view, "Profile");
    EXPECT_TRUE(showsLines(lines + 10));
    ClickControl(program, view, "Statistics");
    EXPECT_TRUE(showsLines(lines + 8));
    ClickControl(program, view, "Profile");
    EXPECT_TRUE(showsLines(lines));
}

TEST(PanelProgram, KeysTypedIntoASpinnerStayThere) {
    RunningProgram program;
    const PanelView view = WaitForPanel(program);
    ASSERT_EQ(view.rows.size(), Rows().size());
    const int lines = TextLines(program.Screenshot(), view.left);
    const Box field = view.rows[RowOf("Hertz")].boxes.front();
    auto fieldPixels = [&] {
        const Image image = program.Screenshot();
        std::vector<int> pixels;
        for (int y = field.y0; y <= field.y1; ++y) {
            for (int x = field.x0; x <= field.x1; ++x) pixels.push_back(image.At(x, y).b);
        }
        return pixels;
    };
    program.Xdotool("mousemove --window %w 10 300");
    testing_support::Sleep(0.2);
    const auto idle = fieldPixels();

    ClickControl(program, view, "Hertz");
    program.Xdotool("mousemove --window %w 10 300");
    // Selected for typing, the field's text shows highlighted.
    ASSERT_TRUE(Eventually([&] { return fieldPixels() != idle; }));
    program.Key("p Escape");  // Escape cancels the edit rather than ending the program
    testing_support::Sleep(0.5);
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(TextLines(program.Screenshot(), view.left), lines) << "not paused";

    // With the edit over, the same key reaches the shell.
    ASSERT_TRUE(Eventually([&] { return fieldPixels() == idle; }));
    program.Key("p");
    EXPECT_TRUE(
        Eventually([&] { return TextLines(program.Screenshot(), view.left) == lines + 1; }));
}

TEST(PanelProgram, HoverShowsATooltipAndChangesNothingElse) {
    RunningProgram program;
    const PanelView view = WaitForPanel(program);
    ASSERT_EQ(view.rows.size(), Rows().size());
    program.Key("p");  // a still world
    program.Xdotool("mousemove --window %w 10 300");
    testing_support::Sleep(0.5);
    const Image idle = program.Screenshot();

    const Row& row = view.rows[RowOf("Shapes")];
    program.Xdotool("mousemove --window %w " + std::to_string(row.boxes.front().CenterX()) + " " +
                    std::to_string(row.boxes.front().CenterY()));
    // Settled: two pictures a moment apart are the same.
    Change change;
    Image last = program.Screenshot();
    EXPECT_TRUE(Eventually([&] {
        testing_support::Sleep(0.1);
        Image now = program.Screenshot();
        const bool settled = !ChangeOutside(last, now, Box{0, 0, -1, -1}).Any();
        change = ChangeOutside(idle, now, RowBox(row));
        last = std::move(now);
        return settled && change.textLines >= 2;
    })) << "the text and its note";
    ExpectTooltip(change, "Shapes");

    program.Xdotool("mousemove --window %w 10 300");
    EXPECT_TRUE(Eventually([&] {
        return !ChangeOutside(idle, program.Screenshot(), Box{0, 0, -1, -1}).Any();
    })) << "once the pointer leaves, the picture is as before";
}

TEST(PanelProgram, QuitEndsTheProgramWithStatusZero) {
    RunningProgram program;
    const PanelView view = WaitForPanel(program);
    ASSERT_EQ(view.rows.size(), Rows().size());
    ClickControl(program, view, "Quit");
    EXPECT_EQ(program.WaitForExit(10.0), 0);
}

TEST(PanelProgram, FollowsTheWindowThroughReshapes) {
    RunningProgram program;
    const PanelView start = WaitForPanel(program);
    ASSERT_EQ(start.rows.size(), Rows().size());
    const int panelWidth = 1280 - start.left;

    program.Xdotool("windowsize %w 800 500");
    PanelView small;
    ASSERT_TRUE(Eventually([&] {
        const Image image = program.Screenshot();
        small = FindPanel(image);
        return image.width == 800 && image.height == 500 && !small.rows.empty() &&
               small.left < 800 - panelWidth;
    }));
    // Right edge on the window's, the scroll bar beside the controls, the world to its left.
    EXPECT_LT(small.rows.size(), Rows().size());
    EXPECT_EQ(small.rows.front().boxes.front().x0 - small.left,
              start.rows.front().boxes.front().x0 - start.left);
    const Image image = program.Screenshot();
    EXPECT_GT(image.Count([](const Rgb& p) { return !IsBlack(p); }, 0, 0, small.left, 500), 1000)
        << "the world is drawn beside the panel";

    for (const char* size : {"1 1", "2 300", "300 2"}) {
        program.Xdotool(std::string("windowsize %w ") + size);
        testing_support::Sleep(0.3);
        ASSERT_TRUE(program.Running()) << size;
    }
    program.Xdotool("windowsize %w 1280 720");
    const PanelView back = WaitForPanel(program);
    EXPECT_EQ(back.left, start.left);
}

}  // namespace
