// The real program, used only as a person would: X key events, window-system requests, and what
// its window shows, read back as pixels; title and size come from the X server.
//
// Index (search for "[SECTION]"):
//   [SECTION] Reading the window: text bands, colours, the car, the panel, sizes and the title
//   [SECTION] The scene, the window's geometry and resizes beyond what can be drawn
//   [SECTION] Driving, pausing and the keys
//   [SECTION] Windows with no area or hidden
//   [SECTION] Every way out, and a drag across the window's edge
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/gl_window.h"
#include "support/image.h"
#include "support/panel_view.h"
#include "support/private_display.h"
#include "support/program.h"
#include "support/x_session.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with names in the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

using testing_support::Box;
using testing_support::Channel;
using testing_support::Eventually;
using testing_support::Image;
using testing_support::IsBlack;
using testing_support::Near;
using testing_support::Rgb;
using testing_support::RunningProgram;
using testing_support::Sleep;

namespace {

//-------------------------------------------------------------------------------------------------
// [SECTION] Reading the window: text bands, colours, the car, the panel, sizes and the title
//-------------------------------------------------------------------------------------------------

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Generous: the sanitizer build under a loaded machine renders a few frames a second.
constexpr double kPatience = 30.0;

// Text rows: the title's baseline is at y = 25 and every further line 25 pixels lower. A line's
// glyphs (Helvetica 18) lie within 16 pixels above and 4 below its baseline.
constexpr int kBannerBaseline = 50;  // the first line after the title
constexpr int kStatusBaseline = 75;  // "4wd is …" while not paused
struct Band {
    int top, bottom;
};
constexpr Band TextBand(int baseline) { return {baseline - 16, baseline + 5}; }

// The world's colours as the renderer lays them on black: outlines at full colour, fills at a
// quarter (half the colour at half alpha).
const Rgb kText = testing_support::kScreenText;
const Rgb kConcreteFill{Channel(0.9f / 4), Channel(0.9f / 4), Channel(0.9f / 4)};
const Rgb kChassisOutline{255, 0, 0};
const Rgb kChassisFill{Channel(1.0f / 4), 0, 0};
const Rgb kWheelOutline{Channel(0.5f), Channel(0.5f), Channel(0.5f)};
const Rgb kWheelFill{Channel(0.5f / 4), Channel(0.5f / 4), Channel(0.5f / 4)};
const Rgb kGroundOutline{Channel(0.9f), Channel(0.9f), Channel(0.9f)};

bool Matches(const Rgb& pixel, const Rgb& colour) {
    return Near(pixel, colour.r, colour.g, colour.b);
}
std::function<bool(const Rgb&)> Is(const Rgb& colour) {
    return [colour](const Rgb& pixel) { return Matches(pixel, colour); };
}

int WorldWidth(const Image& image) { return testing_support::PanelLeft(image); }

// The panel's buttons: Pause, Single Step, Restart, Quit.
std::vector<Box> WideButtons(const Image& image) {
    return testing_support::FullWidthButtons(testing_support::FindPanel(image));
}

// Centre of the chassis outline's pixels; false when none are on screen.
bool ChassisCentre(const Image& image, double* x, double* y) {
    long sumX = 0, sumY = 0, count = 0;
    for (int py = 0; py < image.height; ++py) {
        for (int px = 0; px < image.width; ++px) {
            if (Matches(image.At(px, py), kChassisOutline)) {
                sumX += px;
                sumY += py;
                ++count;
            }
        }
    }
    if (count == 0) {
        return false;
    }
    *x = static_cast<double>(sumX) / count;
    *y = static_cast<double>(sumY) / count;
    return true;
}

// Columns where a polygon's vertical edge runs through the band of ground below the surface:
// these move sideways as the scene moves under the camera.
std::set<int> GroundEdgeColumns(const Image& image, int top, int bottom) {
    std::set<int> columns;
    for (int x = 0; x < WorldWidth(image); ++x) {
        int lit = 0;
        for (int y = top; y < bottom; ++y) {
            lit += Matches(image.At(x, y), kGroundOutline) ? 1 : 0;
        }
        if (lit > (bottom - top) * 3 / 4) {
            columns.insert(x);
        }
    }
    return columns;
}

// Counts 8 × 8 squares of one grey in the world view (a particle drawn over black or over grey
// concrete) that stand alone: no pixel next to the square has its grey, so no part of a larger
// area (a fill, the sky, a wheel's wedge between rim and radius line) counts.
int GreyPoints(const Image& image) {
    constexpr int kSide = 8;
    const int world = WorldWidth(image);
    int found = 0;
    for (int y = 1; y + kSide < image.height; ++y) {
        for (int x = 1; x + kSide < world; ++x) {
            const Rgb corner = image.At(x, y);
            if (IsBlack(corner) || corner.r != corner.g || corner.g != corner.b) {
                continue;
            }
            auto same = [&](int px, int py) {
                const Rgb p = image.At(px, py);
                return p.r == corner.r && p.g == corner.g && p.b == corner.b;
            };
            bool uniform = true;
            for (int dy = 0; dy < kSide && uniform; ++dy) {
                for (int dx = 0; dx < kSide && uniform; ++dx) {
                    uniform = same(x + dx, y + dy);
                }
            }
            if (!uniform) {
                continue;
            }
            bool bordered = false;
            for (int d = 0; d < kSide && !bordered; ++d) {
                bordered = same(x - 1, y + d) || same(x + kSide, y + d) || same(x + d, y - 1) ||
                           same(x + d, y + kSide);
            }
            found += bordered ? 0 : 1;
        }
    }
    return found;
}

// The positions of text-coloured pixels in a band of rows, left of the given column.
std::set<std::pair<int, int>> TextFootprint(const Image& image, Band band, int right) {
    std::set<std::pair<int, int>> footprint;
    for (int y = band.top; y < band.bottom; ++y) {
        for (int x = 0; x < right; ++x) {
            if (Matches(image.At(x, y), kText)) {
                footprint.insert({x, y});
            }
        }
    }
    return footprint;
}

bool SameWorld(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) {
        return false;
    }
    const int width = WorldWidth(a);
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb p = a.At(x, y);
            const Rgb q = b.At(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) {
                return false;
            }
        }
    }
    return true;
}

// The scene is on screen: concrete fills most of the lower half and the chassis is drawn.
bool ShowsScene(const Image& image) {
    if (image.width != kWidth || image.height != kHeight) {
        return false;
    }
    const int width = WorldWidth(image);
    const int ground = image.Count(Is(kConcreteFill), 0, kHeight * 2 / 3, width, kHeight);
    return ground > width * (kHeight / 3) / 2 && image.Count(Is(kChassisOutline)) > 100;
}

// Asks the program to close its window the way a window manager does (ICCCM WM_DELETE_WINDOW).
void SendWindowManagerClose(unsigned long window) {
    Display* display = testing_support::XConnection();
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

int lastXError = 0;
int RecordXError(Display*, XErrorEvent* error) {
    lastXError = error->error_code;
    return 0;
}

// Resizes the window with a direct request to the X server, which may refuse it (the protocol
// has no zero sizes; xdotool quietly treats a 0 as "unchanged"). Returns whether it was accepted.
bool RequestWindowSize(unsigned long window, unsigned width, unsigned height) {
    Display* display = testing_support::XConnection();
    const auto previous = XSetErrorHandler(RecordXError);
    lastXError = 0;
    XResizeWindow(display, window, width, height);
    XSync(display, False);
    XSetErrorHandler(previous);
    return lastXError == 0;
}

// The panel's list of tests is open: it covers the controls below it.
bool TestsListOpen(const RunningProgram& program) {
    return testing_support::FindPanel(program.Screenshot()).rows.size() !=
           testing_support::Rows().size();
}

// Runs `keys`, then types 4 and waits until the status line shows the toggle, by when every key
// sent before it has been handled. True when the program still runs then.
bool StillRunningAfter(RunningProgram& program, const std::function<void()>& keys) {
    const auto status = [&] {
        const Image image = program.Screenshot();
        return TextFootprint(image, TextBand(kStatusBaseline), WorldWidth(image));
    };
    const auto before = status();
    keys();
    if (!program.Running()) {
        return false;
    }
    program.Key("4");
    Eventually([&] { return !program.Running() || status() != before; }, kPatience);
    return program.Running();
}

// Holds Escape down long enough for the X server to repeat it many times, sooner and faster than a
// desk's keyboard would, to keep the hold short. `whileDown` runs just after the press.
void HoldEscape(
    const RunningProgram& program, const std::function<void()>& whileDown = [] {}) {
    Display* display = testing_support::XConnection();
    XkbSetAutoRepeatRate(display, XkbUseCoreKbd, 150, 30);
    XSync(display, False);
    program.KeyDown("Escape");
    whileDown();
    Sleep(0.8);
    // Let go even when a repeat ended the program and its window is gone.
    testing_support::RunXdotool(program.window(), "keyup Escape");
}

// A window of this process's own, mapped and viewable, that can take the keyboard focus.
Window MapOtherWindow() {
    Display* display = testing_support::XConnection();
    const Window other =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 1400, 800, 100, 100, 0, 0, 0);
    XMapWindow(display, other);
    XSync(display, False);
    Eventually([&] {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, other, &attributes) &&
               attributes.map_state == IsViewable;
    });
    return other;
}

void SetFocus(Window window) {
    Display* display = testing_support::XConnection();
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

// The largest window the renderer draws, as a GL context of this process's own reports it.
int LargestDrawableSize() {
    const testing_support::GlWindow window(1, 1, b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 1.0f));
    GLint size[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, size);
    return std::min(size[0], size[1]);
}

std::string Shown(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// The window's size once it is the expected one, or when that did not come in time; what ended
// the program, when that came first.
std::string SizeOnceItComes(RunningProgram& program, int width, int height) {
    int w = 0;
    int h = 0;
    Eventually([&] {
        if (!program.Running()) {
            return true;
        }
        program.Size(&w, &h);
        return w == width && h == height;
    });
    if (!program.Running()) {
        return "ended with status " + std::to_string(program.WaitForExit(0).value_or(-1));
    }
    return Shown(w, h);
}

// Paints over the window's top-left corner from this process, where the program draws its title.
void PaintOverTitle(const RunningProgram& program) {
    Display* display = testing_support::XConnection();
    XFillRectangle(display, program.window(), DefaultGC(display, DefaultScreen(display)), 0, 0, 300,
                   TextBand(25).bottom);
    XSync(display, False);
}

// The title is on screen at the window's top-left: after PaintOverTitle, the program has drawn a
// frame since.
bool ShowsTitle(const RunningProgram& program) {
    Display* display = testing_support::XConnection();
    int x = 0;
    int y = 0;
    program.Position(&x, &y);
    const Image screen = testing_support::CaptureWindow(display, DefaultRootWindow(display));
    return screen.Count(testing_support::IsScreenText, x, y, x + 300, y + TextBand(25).bottom) > 50;
}

}  // namespace

//-------------------------------------------------------------------------------------------------
// [SECTION] The scene, the window's geometry and resizes beyond what can be drawn
//-------------------------------------------------------------------------------------------------

TEST(EndToEnd, WindowShowsTrackAndCarInTheirColoursOnBlack) {
    RunningProgram program;
    int width = 0;
    int height = 0;
    program.Size(&width, &height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    char title[32];
    std::snprintf(title, sizeof title, "Box2D Version %d.%d.%d", b2_version.major, b2_version.minor,
                  b2_version.revision);
    EXPECT_EQ(program.Title(), title);

    Image image;
    ASSERT_TRUE(Eventually([&] {
        image = program.Screenshot();
        return ShowsScene(image);
    }));
    const int world = WorldWidth(image);

    // The view is centred on the car, which stands on the track just below the middle.
    double carX = 0, carY = 0;
    ASSERT_TRUE(ChassisCentre(image, &carX, &carY));
    EXPECT_NEAR(carX, world / 2.0, 40.0);
    EXPECT_NEAR(carY, kHeight / 2.0, 60.0);
    const int left = world / 2 - 150, right = world / 2 + 150;
    const int top = kHeight / 2 - 100, bottom = kHeight / 2 + 100;
    EXPECT_GT(image.Count(Is(kChassisOutline), left, top, right, bottom), 300);
    EXPECT_GT(image.Count(Is(kChassisFill), left, top, right, bottom), 5000);
    EXPECT_GT(image.Count(Is(kWheelOutline), left, top, right, bottom), 100);
    EXPECT_GT(image.Count(Is(kWheelFill), left, top, right, bottom), 1000);

    // From the car rightwards (the start wall stands behind it): concrete below, its surface a
    // bright outline, black sky above.
    const int area = (world - left) * 200;
    EXPECT_GT(image.Count(Is(kConcreteFill), left, kHeight - 200, world, kHeight), area * 9 / 10);
    EXPECT_GT(image.Count(Is(kGroundOutline), left, kHeight / 2, world, kHeight),
              (world - left) * 9 / 10);
    const int skyTop = TextBand(kStatusBaseline).bottom + 5;
    EXPECT_EQ(image.Count([](const Rgb& p) { return !IsBlack(p); }, left, skyTop, world, top), 0);

    // The control panel is docked on the right edge: a solid strip over the full height.
    EXPECT_GT(kWidth - world, 100);
    EXPECT_LT(kWidth - world, kWidth / 3);
    EXPECT_EQ(image.Count(IsBlack, world, 0, kWidth, kHeight), 0);
    EXPECT_EQ(WideButtons(image).size(), 4u) << "Pause, Single Step, Restart, Quit";

    // The three text lines: title, help, status.
    for (int baseline : {25, kBannerBaseline, kStatusBaseline}) {
        const Band band = TextBand(baseline);
        EXPECT_GT(image.Count(Is(kText), 0, band.top, world, band.bottom), 50) << baseline;
    }
}

// A size on the command line wins over the default.
TEST(EndToEnd, GeometryOnTheCommandLineSizesTheWindow) {
    RunningProgram program({"-geometry", "1024x600"});
    int width = 0;
    int height = 0;
    program.Size(&width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 600);
    Image image;
    ASSERT_TRUE(Eventually([&] {
        image = program.Screenshot();
        return image.width == 1024 && WorldWidth(image) < 1024 &&
               image.Count(Is(kWheelFill)) > 1000;
    })) << "the car in the world view beside the panel";
    EXPECT_EQ(image.height, 600);
    EXPECT_EQ(WideButtons(image).size(), 4u);
}

// Every form of X's geometry, whole or in part, opens a window that draws: a size or position
// left out stays the default, an x offset alone places the window at the top edge, and a size
// beyond what the renderer draws is cut to it. What is no geometry is named on stderr, and the
// default window opens.
TEST(EndToEnd, EveryGeometryOnTheCommandLineOpensAWindowThatDraws) {
    const int largest = LargestDrawableSize();
    Display* display = testing_support::XConnection();
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    constexpr int kAnywhere = -1;  // no position asked for
    const std::string kIgnored = "kestover: ignored -geometry ";
    struct Case {
        const char* geometry;
        int width, height;
        int x, y;
        std::string errors;  // all of stderr
    };
    const Case cases[] = {
        {"+100+100", kWidth, kHeight, 100, 100, ""},
        {"-0-0", kWidth, kHeight, screenWidth - kWidth, screenHeight - kHeight, ""},
        {"800", 800, kHeight, kAnywhere, kAnywhere, ""},
        {"x600", kWidth, 600, kAnywhere, kAnywhere, ""},
        {"800x+600", 800, 600, kAnywhere, kAnywhere, ""},
        {"800x600+5", 800, 600, 5, 0, ""},
        {"800x", kWidth, kHeight, kAnywhere, kAnywhere,
         kIgnored + "\"800x\": not of the form WIDTHxHEIGHT+X+Y\n"},
        {"X600", kWidth, kHeight, kAnywhere, kAnywhere,
         kIgnored + "\"X600\": not of the form WIDTHxHEIGHT+X+Y\n"},
        {"0x0", kWidth, kHeight, kAnywhere, kAnywhere, ""},
        {"junk", kWidth, kHeight, kAnywhere, kAnywhere,
         kIgnored + "\"junk\": not of the form WIDTHxHEIGHT+X+Y\n"},
        {"640x480junk", kWidth, kHeight, kAnywhere, kAnywhere,
         kIgnored + "\"640x480junk\": not of the form WIDTHxHEIGHT+X+Y\n"},
        {"40000x40000", largest, largest, kAnywhere, kAnywhere, ""},
        {"65535x65535", largest, largest, kAnywhere, kAnywhere, ""},
        {"99999x600", largest, 600, kAnywhere, kAnywhere, ""},
        // The corner of the window at the size it asked for, not at the size it opened with.
        {"1600x900-0-0", 1600, 900, screenWidth - 1600, screenHeight - 900, ""},
        // Negative positions, which the windowing library's own would drop.
        {"+-50+100", kWidth, kHeight, -50, 100, ""},
        {"4294967396x720", largest, kHeight, kAnywhere, kAnywhere, ""},
        {"-1x-1", kWidth, kHeight, kAnywhere, kAnywhere,
         kIgnored + "\"-1x-1\": not of the form WIDTHxHEIGHT+X+Y\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.geometry);
        testing_support::Launch launch;
        launch.keepErrorOutput = true;
        launch.placeAtOrigin = c.x == kAnywhere;
        std::optional<RunningProgram> started;
        try {
            started.emplace(std::vector<std::string>{"-geometry", c.geometry}, KESTOVER_PROGRAM,
                            launch);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
            continue;
        }
        RunningProgram& program = *started;
        EXPECT_EQ(SizeOnceItComes(program, c.width, c.height), Shown(c.width, c.height));
        if (c.x != kAnywhere) {
            int x = 0;
            int y = 0;
            program.Position(&x, &y);
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
        PaintOverTitle(program);
        EXPECT_TRUE(Eventually([&] { return ShowsTitle(program); })) << "a frame drawn since";
        EXPECT_TRUE(program.Running()) << "exit status " << program.WaitForExit(0).value_or(-1);
        EXPECT_EQ(program.ErrorOutput(), c.errors);
    }
}

// A resize beyond what the renderer draws, as any X client may ask for, is cut to it; the
// program draws on at that size and at the next ones.
TEST(EndToEnd, AResizeBeyondWhatTheRendererDrawsIsCutToIt) {
    const int largest = LargestDrawableSize();
    RunningProgram program;
    ASSERT_TRUE(Eventually([&] { return ShowsScene(program.Screenshot()); }));
    program.Xdotool("windowsize %w 65535 65535");
    ASSERT_EQ(SizeOnceItComes(program, largest, largest), Shown(largest, largest));
    PaintOverTitle(program);
    EXPECT_TRUE(Eventually([&] { return ShowsTitle(program); })) << "a frame drawn since";
    ASSERT_TRUE(program.Running()) << "exit status " << program.WaitForExit(0).value_or(-1);

    program.Xdotool("windowsize %w 1280 720");
    EXPECT_TRUE(Eventually([&] { return ShowsScene(program.Screenshot()); }));

    // A drawable size asked for right after a huge one stays: the cut is made to the size the
    // window has by then, not to the huge one reported first. Both requests go in one flush, so
    // that the X server has taken the second before the program can answer the first.
    Display* display = testing_support::XConnection();
    XResizeWindow(display, program.window(), 65535, 65535);
    XResizeWindow(display, program.window(), kWidth, kHeight);
    XSync(display, False);
    PaintOverTitle(program);
    EXPECT_TRUE(Eventually([&] { return ShowsTitle(program); })) << "a frame drawn since";
    PaintOverTitle(program);
    EXPECT_TRUE(Eventually([&] { return ShowsTitle(program); })) << "and another";
    int width = 0;
    int height = 0;
    program.Size(&width, &height);
    EXPECT_EQ(Shown(width, height), Shown(kWidth, kHeight));
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Driving, pausing and the keys
//-------------------------------------------------------------------------------------------------

TEST(EndToEnd, DrivingMovesTheGroundUnderTheFollowedCarAndThrowsSmoke) {
    RunningProgram program;
    Image start;
    ASSERT_TRUE(Eventually([&] {
        start = program.Screenshot();
        return ShowsScene(start);
    }));
    // The band of concrete below the surface, clear of the car and its particles.
    const int bandTop = kHeight * 2 / 3;
    const int bandBottom = kHeight - 20;
    const std::set<int> startEdges = GroundEdgeColumns(start, bandTop, bandBottom);
    ASSERT_FALSE(startEdges.empty()) << "the wall behind the car is in view at start";
    ASSERT_EQ(GreyPoints(start), 0) << "no particle before the car moves";

    program.KeyDown("d");
    Image smoky;
    const bool smoke = Eventually([&] {
        smoky = program.Screenshot();
        return GreyPoints(smoky) > 0;
    });
    Image moved;
    const bool groundMoved = Eventually([&] {
        moved = program.Screenshot();
        const std::set<int> edges = GroundEdgeColumns(moved, bandTop, bandBottom);
        for (int column : startEdges) {
            if (edges.count(column) != 0) {
                return false;
            }
        }
        return true;
    });
    program.KeyUp("d");

    EXPECT_TRUE(smoke) << "a spinning wheel on concrete throws grey 8-pixel points";
    EXPECT_TRUE(groundMoved) << "the track's edges moved away from where they were";
    for (const Image* image : {&smoky, &moved}) {
        double carX = 0, carY = 0;
        ASSERT_TRUE(ChassisCentre(*image, &carX, &carY));
        EXPECT_NEAR(carX, WorldWidth(*image) / 2.0, 60.0) << "the camera follows the car";
        EXPECT_NEAR(carY, kHeight / 2.0, 60.0);
    }
    EXPECT_TRUE(program.Running());
}

TEST(EndToEnd, PauseFreezesThePictureAndShowsTheBanner) {
    RunningProgram program;
    const Band banner = TextBand(kBannerBaseline);
    // "****PAUSED****" is short; the help line that otherwise fills this row runs much further.
    const int bannerRight = 200;
    auto bannerShown = [&](const Image& image) {
        return image.Count(Is(kText), 0, banner.top, bannerRight, banner.bottom) > 50 &&
               image.Count(Is(kText), bannerRight, banner.top, WorldWidth(image), banner.bottom) ==
                   0;
    };
    auto moving = [&] {
        const Image before = program.Screenshot();
        Sleep(0.2);
        return !SameWorld(before, program.Screenshot());
    };

    program.KeyDown("d");
    ASSERT_TRUE(Eventually(moving)) << "the car drives off";
    EXPECT_FALSE(bannerShown(program.Screenshot()));

    program.Key("p");
    Image paused;
    ASSERT_TRUE(Eventually([&] {
        paused = program.Screenshot();
        return bannerShown(paused);
    }));
    // Keep the key held: the motors are still set while paused, but nothing moves.
    Sleep(0.3);
    const Image first = program.Screenshot();
    Sleep(0.3);
    EXPECT_TRUE(SameWorld(first, program.Screenshot()));
    EXPECT_TRUE(bannerShown(first));

    program.Key("p");
    EXPECT_TRUE(Eventually([&] { return !bannerShown(program.Screenshot()); }));
    EXPECT_TRUE(Eventually(moving)) << "the car drives on after the pause";
    program.KeyUp("d");
}

TEST(EndToEnd, FourKeyTogglesTheDriveStatusLine) {
    RunningProgram program;
    const Band status = TextBand(kStatusBaseline);
    auto footprint = [&] {
        const Image image = program.Screenshot();
        return TextFootprint(image, status, WorldWidth(image));
    };
    std::set<std::pair<int, int>> off;
    ASSERT_TRUE(Eventually([&] {
        off = footprint();
        return !off.empty();
    }));

    program.Key("4");
    std::set<std::pair<int, int>> on;
    ASSERT_TRUE(Eventually([&] {
        on = footprint();
        return !on.empty() && on != off;
    })) << "\"4wd is off\" becomes \"4wd is on\"";
    // The common prefix "4wd is " stays where it was.
    int shared = 0;
    for (const auto& pixel : off) {
        shared += on.count(pixel) ? 1 : 0;
    }
    EXPECT_GT(shared, static_cast<int>(off.size()) / 2);

    program.Key("4");
    EXPECT_TRUE(Eventually([&] { return footprint() == off; })) << "and back to \"4wd is off\"";
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Windows with no area or hidden
//-------------------------------------------------------------------------------------------------

TEST(EndToEnd, SurvivesTinyEmptyAndHiddenWindowsAndRedrawsAfterwards) {
    RunningProgram program;
    ASSERT_TRUE(Eventually([&] { return ShowsScene(program.Screenshot()); }));

    // Each change of size or visibility as a window system might make it; the ones the X server
    // may refuse are tried all the same. The program must outlive every one.
    struct Change {
        const char* name;
        std::function<bool()> apply;  // false when the server refused it
        bool mayBeRefused;
    };
    auto xdotool = [&](const std::string& arguments) {
        return [&program, arguments] {
            program.Xdotool(arguments);
            return true;
        };
    };
    auto size = [&](unsigned width, unsigned height) {
        return [&program, width, height] {
            return RequestWindowSize(program.window(), width, height);
        };
    };
    const Change changes[] = {
        {"50 x 50", xdotool("windowsize --sync %w 50 50"), false},
        {"1 x 1", xdotool("windowsize --sync %w 1 1"), false},
        {"1280 x 0", size(kWidth, 0), true},
        {"0 x 0", size(0, 0), true},
        {"640 x 1", xdotool("windowsize --sync %w 640 1"), false},
        {"minimise (a no-op without a window manager)", xdotool("windowminimize %w"), false},
        {"unmap, as iconifying does", xdotool("windowunmap --sync %w"), false},
        {"map again", xdotool("windowmap --sync %w"), false},
        {"1280 x 720", xdotool("windowsize --sync %w 1280 720"), false},
    };
    for (const Change& change : changes) {
        const bool accepted = change.apply();
        EXPECT_TRUE(accepted || change.mayBeRefused) << change.name;
        Sleep(0.5);
        ASSERT_TRUE(program.Running())
            << "after " << change.name << ": exit status " << program.WaitForExit(0).value_or(-1);
    }

    int width = 0, height = 0;
    program.Size(&width, &height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    EXPECT_TRUE(Eventually([&] { return ShowsScene(program.Screenshot()); }))
        << "the scene is drawn again at full size";
    EXPECT_TRUE(program.Running());
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Every way out, and a drag across the window's edge
//-------------------------------------------------------------------------------------------------

// Every way out of the program, with the status it means. The program runs with an exit() of the
// test's preloaded that ends the process with status 99 when exit is called a second time, which
// the C library would allow without a word while the later call's status replaced the first.
struct ExitPath {
    const char* name;
    std::function<void(RunningProgram&)> leave;
    int status;
    const char* message;  // a line the program must write on stderr, or null
};

void PrintTo(const ExitPath& path, std::ostream* out) { *out << path.name; }

class ExitPaths : public testing::TestWithParam<ExitPath> {};

TEST_P(ExitPaths, EndTheProgramOnceWithTheirStatus) {
    const ExitPath& path = GetParam();
    // A sanitizer runtime insists on coming first among the preloaded libraries.
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    testing_support::Launch launch;
    launch.environment = {"LD_PRELOAD=" KESTOVER_EXIT_ONCE, std::string("ASAN_OPTIONS=") +
                                                                (asanOptions ? asanOptions : "") +
                                                                ":verify_asan_link_order=0"};
    launch.keepErrorOutput = true;
    RunningProgram program({}, KESTOVER_PROGRAM, launch);
    ASSERT_TRUE(Eventually([&] { return ShowsScene(program.Screenshot()); }));

    path.leave(program);
    EXPECT_EQ(program.WaitForExit(kPatience), path.status);
    const std::string errors = program.ErrorOutput();
    EXPECT_EQ(errors.find("exit called again"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
    if (path.message != nullptr) {
        EXPECT_NE(errors.find(std::string(path.message) + "\n"), std::string::npos) << errors;
    }
}

const char* const kWindowDestroyed = "kestover: the window was destroyed by another X client";

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, ExitPaths,
    testing::Values(
        ExitPath{"EscapeWhileDriving",
                 [](RunningProgram& program) {
                     program.KeyDown("d");
                     Sleep(0.3);
                     program.Key("Escape");
                 },
                 0, nullptr},
        // Escape closes the open list first, as it does any drop-down; the next one quits.
        ExitPath{
            "EscapeClosesTheTestsListFirst",
            [](RunningProgram& program) {
                const Box list =
                    testing_support::FindPanel(program.Screenshot()).rows.front().boxes.front();
                program.Click(list.CenterX(), list.CenterY());
                ASSERT_TRUE(Eventually([&] { return TestsListOpen(program); }));
                program.Key("Escape");
                EXPECT_TRUE(
                    Eventually([&] { return !program.Running() || !TestsListOpen(program); }));
                ASSERT_TRUE(program.Running()) << "the first Escape quit";
                program.Key("Escape");
            },
            0, nullptr},
        // Held, Escape closes the list and does nothing more: its repeats are no new presses.
        ExitPath{
            "HeldEscapeOnlyClosesTheTestsList",
            [](RunningProgram& program) {
                const Box list =
                    testing_support::FindPanel(program.Screenshot()).rows.front().boxes.front();
                program.Click(list.CenterX(), list.CenterY());
                ASSERT_TRUE(Eventually([&] { return TestsListOpen(program); }));
                ASSERT_TRUE(StillRunningAfter(program, [&] { HoldEscape(program); }))
                    << "a repeat of Escape quit";
                EXPECT_FALSE(TestsListOpen(program));
                program.Key("Escape");
            },
            0, nullptr},
        ExitPath{"HeldEscapeOnlyEndsAnEdit",
                 [](RunningProgram& program) {
                     int x = 0;
                     int y = 0;
                     testing_support::ClickPoint(testing_support::FindPanel(program.Screenshot()),
                                                 "Hertz", &x, &y);
                     program.Click(x, y);
                     ASSERT_TRUE(StillRunningAfter(program, [&] { HoldEscape(program); }))
                         << "a repeat of Escape quit";
                     program.Key("Escape");
                 },
                 0, nullptr},
        // Pressed while another window had the focus and held as it comes back: the repeats that
        // reach the program are no press of its own.
        ExitPath{"EscapeDownBeforeTheFocusCameDoesNotQuit",
                 [](RunningProgram& program) {
                     const Window other = MapOtherWindow();
                     SetFocus(other);
                     ASSERT_TRUE(StillRunningAfter(program, [&] {
                         HoldEscape(program, [] { SetFocus(PointerRoot); });
                     })) << "a repeat of Escape quit";
                     XDestroyWindow(testing_support::XConnection(), other);
                     program.Key("Escape");
                 },
                 0, nullptr},
        // The windowing library reports both chords as character 27, as it does Escape.
        ExitPath{"CtrlBracketAndCtrlThreeDoNotQuit",
                 [](RunningProgram& program) {
                     ASSERT_TRUE(StillRunningAfter(program, [&] {
                         program.Key("ctrl+bracketleft ctrl+3");
                         for (const char* chord : {"ctrl+bracketleft", "ctrl+3"}) {
                             program.KeyDown(chord);
                             Sleep(0.3);  // held while the program looks
                             program.KeyUp(chord);
                         }
                     }));
                     program.Key("Escape");
                 },
                 0, nullptr},
        ExitPath{"QuitButton",
                 [](RunningProgram& program) {
                     const Image image = program.Screenshot();
                     const std::vector<Box> buttons = WideButtons(image);
                     ASSERT_FALSE(buttons.empty());
                     // The last of Pause, Single Step, Restart, Quit.
                     const Box quit = buttons.back();
                     program.Click(quit.CenterX(), quit.CenterY());
                 },
                 0, nullptr},
        ExitPath{"WindowManagerClose",
                 [](RunningProgram& program) { SendWindowManagerClose(program.window()); }, 0,
                 nullptr},
        // The X server closes the program's connection, as when it goes away or an ssh -X
        // session drops; Xlib ends the program with status 1.
        ExitPath{"XConnectionKilled",
                 [](RunningProgram& program) { program.Xdotool("windowkill %w"); }, 1, nullptr},
        // A frame in flight may meet the loss first, or the window's DestroyNotify does.
        ExitPath{"WindowDestroyedByAnotherClient",
                 [](RunningProgram& program) { program.Xdotool("windowclose %w"); }, 1,
                 kWindowDestroyed},
        // Hidden, the window draws nothing: only the DestroyNotify tells of the loss.
        ExitPath{"HiddenWindowDestroyedByAnotherClient",
                 [](RunningProgram& program) {
                     program.Xdotool("windowunmap --sync %w");
                     Sleep(0.3);
                     program.Xdotool("windowclose %w");
                 },
                 1, kWindowDestroyed}),
    [](const testing::TestParamInfo<ExitPath>& info) { return std::string(info.param.name); });

// Started with stderr closed, the program must not hand that descriptor to its X connection,
// where its last message would corrupt the protocol and the exit would wait for ever.
TEST(EndToEnd, WithStderrClosedAWindowDestroyedByAnotherClientStillEndsIt) {
    testing_support::Launch launch;
    launch.closeErrorOutput = true;
    RunningProgram program({}, KESTOVER_PROGRAM, launch);
    ASSERT_TRUE(Eventually([&] { return ShowsScene(program.Screenshot()); }));
    program.Xdotool("windowclose %w");
    EXPECT_EQ(program.WaitForExit(kPatience), 1);
}

// On a server with one client slot left, the program still watches its window: the one connection
// it has is enough. Here a hidden window destroyed by another client (this process, which holds
// the other slots), which only the watch can tell of, ends it with its status and line, and
// nothing else is said.
TEST(EndToEnd, WithOneConnectionSlotLeftTheWindowIsStillWatched) {
    testing_support::UsePrivateDisplay({"-maxclients", "64"});
    Display* display = testing_support::XConnection();
    std::vector<Display*> held;
    while (Display* connection = XOpenDisplay(DisplayString(display))) {
        held.push_back(connection);
    }
    ASSERT_FALSE(held.empty());
    XCloseDisplay(held.back());  // the program's slot
    held.pop_back();

    testing_support::Launch launch;
    launch.keepErrorOutput = true;
    RunningProgram program({}, KESTOVER_PROGRAM, launch);
    ASSERT_TRUE(Eventually([&] { return ShowsScene(program.Screenshot()); }));
    XUnmapWindow(display, program.window());
    XSync(display, False);
    Sleep(0.3);  // hidden for a few frames
    XDestroyWindow(display, program.window());
    XSync(display, False);
    EXPECT_EQ(program.WaitForExit(kPatience), 1);
    EXPECT_EQ(program.ErrorOutput(), std::string(kWindowDestroyed) + "\n");
    for (Display* connection : held) {
        XCloseDisplay(connection);
    }
}

// A left-button drag whose pointer crosses the window's edge hundreds of times, then Escape. The
// windowing library leaks a little of libXi's memory at every crossing; in sanitizer builds the
// run must still end with status 0 and no report.
TEST(EndToEnd, DragAcrossTheWindowEdgeHundredsOfTimesThenEscapeEndsWithStatusZero) {
    testing_support::Launch launch;
    launch.keepErrorOutput = true;
    RunningProgram program({}, KESTOVER_PROGRAM, launch);
    std::string drag = "mousemove --window %w 600 600 mousedown 1 ";
    // Out through the bottom edge and back in, 200 times.
    for (int crossing = 0; crossing < 200; ++crossing) {
        drag += "mousemove --window %w 600 760 mousemove --window %w 600 700 ";
    }
    program.Xdotool(drag + "mouseup 1");
    EXPECT_TRUE(program.Running());
    program.Key("Escape");
    EXPECT_EQ(program.WaitForExit(kPatience), 0);
    const std::string errors = program.ErrorOutput();
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
}
