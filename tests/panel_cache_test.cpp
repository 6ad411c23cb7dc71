// The drawing's caches change the picture by no more than the software renderer's own rounding:
// the same states, reached by the same steps in two processes of the shell, one with the caches
// on and one with them off (KESTOVER_DRAW_CACHE=0), give every pixel within 1 level. Not exactly
// the same: llvmpipe rasterises in 64 × 64 pixel tiles and blends a tile a triangle covers wholly
// by another path than a tile it covers in part, 1 level apart for the same half-alpha fill; the
// panel's quad, where it stands for the panel's triangles, changes which tiles the translucent
// ground next to the panel covers wholly in some zoom and pan states. The states are paused ones
// of the panel (tooltips, lists, editing, overlays), a sweep of zoom and pan, and driving frames
// with particles alive, each driving stretch a fixed number of frames so that both processes
// step alike. With the caches on, the states in which the panel's window is drawn alone are drawn
// from the panel's picture; a tooltip or an open list is not.
#include "shell/panel_cache.h"

#include <GL/freeglut.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo/kestover.h"
#include "harness/test.h"
#include "shell/shell.h"
#include "support/demo_run.h"
#include "support/gl_window.h"
#include "support/image.h"
#include "support/panel_view.h"
#include "support/private_display.h"
#include "support/program.h"
#include "support/shell_input.h"
#include "tools/child_process.h"

// Last: the X headers define macros (None, Bool …) that clash with names in the headers above.
#include <GL/glx.h>

// The profile lines print the wall-clock time each world step took, which differs between any two
// runs. The physics library's timer reads this clock: in the runs compared here it stands still
// for that library, so that both print the same timings, and runs on for everything else (the
// windowing library's time, by which a tooltip appears).
namespace {
bool clockStoppedForPhysics = false;
}  // namespace

extern "C" int gettimeofday(struct timeval* time, void*) noexcept {
    timespec now{};
    Dl_info caller{};
    const bool fromPhysics =
        clockStoppedForPhysics && dladdr(__builtin_return_address(0), &caller) != 0 &&
        caller.dli_fname != nullptr && std::strstr(caller.dli_fname, "libbox2d") != nullptr;
    if (!fromPhysics) {
        clock_gettime(CLOCK_REALTIME, &now);
    }
    time->tv_sec = now.tv_sec;
    time->tv_usec = now.tv_nsec / 1000;
    return 0;
}

using testing_support::ClickPoint;
using testing_support::FindPanel;
using testing_support::Image;
using testing_support::PanelView;
using testing_support::Rgb;

namespace {

constexpr int kSettlingSteps = 40;  // single steps before the first picture: the car lands
// How far a cached picture may be from the uncached one, in levels of each channel.
constexpr int kRenderersRounding = 1;

// The shell in a child process, brought from state to state as a user would bring it.
class Session {
public:
    Session() {
        testing_support::StartShellOnDemo();
        m_screen = std::make_unique<testing_support::ShellInput>();
        // A field's cursor blinks by the clock; steady, it shows the same in both runs.
        ImGui::GetIO().ConfigInputTextCursorBlink = false;
        // A fresh test, paused before its first step, then stepped alike in both runs; the
        // frames that the start-up's events ran are gone with the test they stepped.
        Settings().pause = 1;
        Restart(0);
        for (int i = 0; i < kSettlingSteps; ++i) {
            SingleStep(0);
            SimulationLoop();
        }
        PointerAt(10, 300);
    }

    static ::Settings& Settings() { return shell_state::CurrentSettings(); }

    // The window as the X server shows it after the last frame.
    Image Shown() const {
        glFinish();
        XSync(glXGetCurrentDisplay(), False);
        return m_screen->Screenshot();
    }

    PanelView Panel() const { return FindPanel(Shown()); }

    // Moves the real pointer, so that no motion event still on its way moves it back later.
    void PointerAt(int x, int y) const {
        m_screen->MovePointer(x, y);
        const ImVec2 target(static_cast<float>(x), static_cast<float>(y));
        if (!testing_support::PumpUntil([&] {
                const ImVec2 at = ImGui::GetIO().MousePos;
                return at.x == target.x && at.y == target.y;
            })) {
            throw std::runtime_error("the pointer did not arrive");
        }
        Frames(2);
    }
    // A real click, then events until what it does has happened.
    void Click(int x, int y, const std::function<bool()>& done) const {
        PointerAt(x, y);
        m_screen->Xdotool("click 1");
        Until(done, "a click did nothing");
    }
    void ClickControl(const char* label, const std::function<bool()>& done) const {
        int x = 0;
        int y = 0;
        ClickPoint(Panel(), label, &x, &y);
        Click(x, y, done);
    }
    // A real key, then events until what it does has happened.
    void Key(const std::string& key, const std::function<bool()>& done) const {
        m_screen->Key(key);
        Until(done, "a key did nothing");
    }
    static void Until(const std::function<bool()>& condition, const char* failure) {
        if (!testing_support::RunFramesUntil(condition)) {
            throw std::runtime_error(failure);
        }
    }
    static void Frames(int count) {
        for (int i = 0; i < count; ++i) SimulationLoop();
    }
    // Whether the panel draws a window besides its own (a tooltip, an open list), and whether
    // one of its fields has the keyboard.
    static bool SecondWindow() { return ImGui::GetDrawData()->CmdListsCount > 1; }
    static bool Editing() { return ImGui::GetIO().WantTextInput; }

    // Presses a key of the view `times` times, each a real key event, each waited for until the
    // view has moved. Paused, the frames that wait step nothing.
    void MoveView(const std::string& key, int times) const {
        for (int i = 0; i < times; ++i) {
            const float zoom = shell_state::ViewZoom();
            const b2Vec2 centre = Settings().viewCenter;
            Key(key,
                [&] { return shell_state::ViewZoom() != zoom || Settings().viewCenter != centre; });
        }
    }
    // A toggle of the demo ('f'), a real key event, waited for by its effect.
    void ToggleFollowing() const {
        const bool before = g_followCar;
        Key("f", [&] { return g_followCar != before; });
    }
    // Unpaused for exactly `frames` frames, then paused again: the same steps in both
    // processes, whatever the time between frames.
    static void Steps(int frames) {
        Settings().pause = 0;
        Frames(frames);
        Settings().pause = 1;
    }
    // The driving states are of particles in the air.
    static void ExpectParticles() {
        const auto* demo = dynamic_cast<const tarvik_Kestover*>(shell_state::CurrentTest());
        for (const auto& particle : demo->m_particlePool) {
            if (particle->life > 0.0f) {
                return;
            }
        }
        throw std::runtime_error("no particles alive while driving");
    }

private:
    std::unique_ptr<testing_support::ShellInput> m_screen;
};

// One state: how it is reached from the one before, and whether the panel is then drawn from its
// picture when the caches are on.
struct State {
    const char* name;
    std::function<void(Session&)> reach;
    bool fromPicture;
};

const std::vector<State>& States() {
    static const std::vector<State> states = {
        {"panel idle", [](Session&) {}, true},
        // A sweep of zoom and pan with the camera still, the panel drawn alone.
        {"following off, the view at home",
         [](Session& session) {
             session.ToggleFollowing();
             session.Key("Home", [] { return shell_state::ViewZoom() == 1.0f; });
         },
         true},
        {"zoomed in 10 times", [](Session& session) { session.MoveView("x", 10); }, true},
        {"zoomed in 20 times", [](Session& session) { session.MoveView("x", 10); }, true},
        // From the 38th press on the view is as close as it goes.
        {"zoomed in all the way", [](Session& session) { session.MoveView("x", 18); }, true},
        {"zoomed in, panned down 20", [](Session& session) { session.MoveView("Down", 20); }, true},
        {"zoomed in, panned down 40", [](Session& session) { session.MoveView("Down", 20); }, true},
        {"zoomed in, panned down 40 and left 25",
         [](Session& session) { session.MoveView("Left", 25); }, true},
        {"zoomed out 45 times from there", [](Session& session) { session.MoveView("z", 45); },
         true},
        // Driving frames, the camera following the car, with particles in the air.
        {"driving, following the car",
         [](Session& session) {
             session.Key("Home", [] { return shell_state::ViewZoom() == 1.0f; });
             session.ToggleFollowing();
             Keyboard('d', 0, 0);
             Session::Steps(150);
             Session::ExpectParticles();
             Session::Settings().pause = 0;  // the two frames of the picture step too
         },
         true},
        {"paused while driving",
         [](Session&) {
             Session::Settings().pause = 1;
             Session::ExpectParticles();
         },
         true},
        {"driving, zoomed in 15 times",
         [](Session& session) {
             session.MoveView("x", 15);
             Session::Steps(20);
             Session::Settings().pause = 0;
         },
         true},
        // Braking hard at speed: the locked wheels throw smoke.
        {"braking, following off, panned down 10 and right 12",
         [](Session& session) {
             Session::Settings().pause = 1;
             session.ToggleFollowing();
             session.MoveView("Down", 10);
             session.MoveView("Right", 12);
             KeyboardUp('d', 0, 0);
             Keyboard('s', 0, 0);
             Session::Steps(20);
             Session::ExpectParticles();
             KeyboardUp('s', 0, 0);
             Session::Settings().pause = 0;
         },
         true},
        // Paused again: the states after this one wait on frames that must not step.
        {"paused after braking", [](Session&) { Session::Settings().pause = 1; }, true},
        {"a tooltip showing",
         [](Session& session) {
             int x = 0;
             int y = 0;
             ClickPoint(session.Panel(), "Sleep", &x, &y);
             session.PointerAt(x, y);
             Session::Until(Session::SecondWindow, "no tooltip appeared");
         },
         false},
        {"the Tests list open",
         [](Session& session) {
             session.PointerAt(10, 300);
             session.ClickControl("Kestover", Session::SecondWindow);
             session.PointerAt(10, 300);  // off the panel: no tooltip joins the list
         },
         false},
        {"a field being edited",
         [](Session& session) {
             session.Click(10, 300, [] { return !Session::SecondWindow(); });  // closes the list
             session.ClickControl("Hertz", Session::Editing);
             session.PointerAt(10, 300);  // off the panel: no tooltip covers the field
             // The field's text as ImGui edits it.
             auto text = [] {
                 const ImGuiInputTextState* field = ImGui::GetInputTextState(ImGui::GetActiveID());
                 return std::vector<ImWchar>(field->TextW.begin(),
                                             field->TextW.begin() + field->CurLenW);
             };
             const std::vector<ImWchar> before = text();
             session.Key("5", [&] { return text() != before; });
         },
         true},
        {"statistics and profile on",
         [](Session& session) {
             session.Click(10, 300, [] { return !Session::Editing(); });  // ends the edit
             Session::Settings().drawStats = 1;
             Session::Settings().drawProfile = 1;
             SingleStep(0);
             Session::Frames(1);
         },
         true},
        {"every draw option on",
         [](Session&) {
             ::Settings& settings = Session::Settings();
             for (int32* flag : {&settings.drawShapes, &settings.drawJoints, &settings.drawAABBs,
                                 &settings.drawContactPoints, &settings.drawContactNormals,
                                 &settings.drawContactImpulses, &settings.drawFrictionImpulses,
                                 &settings.drawCentersOfMass}) {
                 *flag = 1;
             }
             SingleStep(0);
             Session::Frames(1);
         },
         true},
        {"zoomed out",
         [](Session& session) {
             for (int i = 0; i < 6; ++i) {
                 const float zoom = shell_state::ViewZoom();
                 session.Key("z", [&] { return shell_state::ViewZoom() > zoom; });
             }
         },
         true},
        {"after origin shifts",
         [](Session&) {
             shell_state::CurrentTest()->ShiftOrigin(b2Vec2(2.0f, 0.0f));
             shell_state::CurrentTest()->ShiftOrigin(b2Vec2(0.0f, -2.0f));
             SingleStep(0);
             Session::Frames(1);
         },
         true},
        {"after a resize",
         [](Session&) {
             glutReshapeWindow(1000, 560);
             // Arrived once the panel and the view have had the reshape.
             if (!testing_support::PumpUntil([] {
                     int32 x, y, w, h;
                     shell_state::ViewportArea(&x, &y, &w, &h);
                     return h == 560 && ImGui::GetIO().DisplaySize.x == 1000.0f;
                 })) {
                 throw std::runtime_error("the window was not resized");
             }
             Session::Frames(1);
         },
         true},
    };
    return states;
}

// What a child sends back per state: the picture, and how many of the state's last frame's
// panels came from the picture (0 or 1).
struct Shot {
    Image image;
    long fromPicture = 0;
};

bool WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// In the child: every state in turn, each shown by two frames, the first of which may take the
// panel's picture and the second may draw from it.
void CaptureStates(int fd) {
    Session session;
    for (const State& state : States()) {
        state.reach(session);
        SimulationLoop();
        const long before = panel_cache::FramesFromPicture();
        SimulationLoop();
        const int64_t fromPicture = panel_cache::FramesFromPicture() - before;
        const Image image = session.Shown();
        const int32_t size[2] = {image.width, image.height};
        std::vector<unsigned char> bytes;
        for (const Rgb& pixel : image.pixels) {
            bytes.insert(bytes.end(),
                         {static_cast<unsigned char>(pixel.r), static_cast<unsigned char>(pixel.g),
                          static_cast<unsigned char>(pixel.b)});
        }
        if (!WriteAll(fd, size, sizeof size) || !WriteAll(fd, &fromPicture, sizeof fromPicture) ||
            !WriteAll(fd, bytes.data(), bytes.size())) {
            throw std::runtime_error("cannot send a picture");
        }
    }
}

// A child process with its own X server and shell, the caches on or off; returns its pid and
// the end of the pipe its pictures come through.
pid_t StartCapture(bool caches, int* fd) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = child_process::ForkBoundToThisProcess(SIGKILL);
    if (child == 0) {
        close(fds[0]);
        if (!caches) setenv("KESTOVER_DRAW_CACHE", "0", 1);
        clockStoppedForPhysics = true;
        int status = 0;
        try {
            CaptureStates(fds[1]);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "capture with caches %s: %s\n", caches ? "on" : "off",
                         error.what());
            status = 1;
        }
        close(fds[1]);
        std::fflush(nullptr);
        _exit(status);
    }
    close(fds[1]);
    *fd = fds[0];
    return child;
}

std::vector<Shot> ReceiveShots(int fd) {
    std::vector<Shot> shots;
    int32_t size[2];
    while (ReadAll(fd, size, sizeof size)) {
        Shot shot;
        int64_t fromPicture = 0;
        shot.image.width = size[0];
        shot.image.height = size[1];
        std::vector<unsigned char> bytes(static_cast<size_t>(size[0]) * size[1] * 3);
        if (!ReadAll(fd, &fromPicture, sizeof fromPicture) ||
            !ReadAll(fd, bytes.data(), bytes.size())) {
            break;
        }
        shot.fromPicture = static_cast<long>(fromPicture);
        for (size_t i = 0; i < bytes.size(); i += 3) {
            shot.image.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
        }
        shots.push_back(std::move(shot));
    }
    close(fd);
    return shots;
}

int ExitStatus(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(DrawCaches, EveryPixelIsWithinTheRenderersRoundingWithTheCachesOnAndOff) {
    int cachedFd = -1;
    int uncachedFd = -1;
    const pid_t cachedChild = StartCapture(true, &cachedFd);
    const pid_t uncachedChild = StartCapture(false, &uncachedFd);
    const std::vector<Shot> cached = ReceiveShots(cachedFd);
    const std::vector<Shot> uncached = ReceiveShots(uncachedFd);
    EXPECT_EQ(ExitStatus(cachedChild), 0);
    EXPECT_EQ(ExitStatus(uncachedChild), 0);
    ASSERT_EQ(cached.size(), States().size());
    ASSERT_EQ(uncached.size(), States().size());

    for (size_t i = 0; i < States().size(); ++i) {
        const State& state = States()[i];
        const Image& on = cached[i].image;
        const Image& off = uncached[i].image;
        SCOPED_TRACE(state.name);
        EXPECT_EQ(cached[i].fromPicture, state.fromPicture ? 1 : 0);
        EXPECT_EQ(uncached[i].fromPicture, 0);
        ASSERT_EQ(on.width, off.width);
        ASSERT_EQ(on.height, off.height);
        int differing = 0;
        int firstX = -1;
        int firstY = -1;
        int largest = 0;
        for (int y = 0; y < on.height; ++y) {
            for (int x = 0; x < on.width; ++x) {
                const Rgb a = on.At(x, y);
                const Rgb b = off.At(x, y);
                const int difference =
                    std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                if (difference > kRenderersRounding) {
                    if (differing++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
                }
                largest = std::max(largest, difference);
            }
        }
        EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY << "; up to " << largest
                                << " levels apart";
    }
    // The pictures are of the states named: the last one is of the resized window.
    EXPECT_EQ(cached.back().image.width, 1000);
}

// The panel's pixels, from its border to the window's right edge, top to bottom.
std::vector<int> PanelPixels(const Image& image) {
    std::vector<int> pixels;
    for (int y = 0; y < image.height; ++y) {
        for (int x = testing_support::PanelLeft(image); x < image.width; ++x) {
            const Rgb pixel = image.At(x, y);
            pixels.push_back((pixel.r << 16) | (pixel.g << 8) | pixel.b);
        }
    }
    return pixels;
}

// On a screen taller than the renderer's largest texture the panel's picture, as tall as the
// screen, cannot be made: the real program then draws its panel as it does without the caches.
TEST(DrawCaches, OnAScreenTallerThanTheLargestTextureThePanelIsDrawnAsWithoutThem) {
    testing_support::UsePrivateDisplay({"-screen", "0", "1300x17000x24"});
    std::vector<int> uncached;
    {
        testing_support::Launch launch;
        launch.environment = {"KESTOVER_DRAW_CACHE=0"};
        const testing_support::RunningProgram program({}, KESTOVER_PROGRAM, launch);
        ASSERT_TRUE(testing_support::Eventually([&] {
            return FindPanel(program.Screenshot()).rows.size() == testing_support::Rows().size();
        })) << "the panel's controls never showed without the caches";
        uncached = PanelPixels(program.Screenshot());
    }
    const testing_support::RunningProgram program;
    std::vector<int> cached;
    EXPECT_TRUE(testing_support::Eventually([&] {
        cached = PanelPixels(program.Screenshot());
        return cached == uncached;
    })) << "the panel with the caches on differs in "
        << [&] {
               if (cached.size() != uncached.size()) return std::string("size");
               size_t differing = 0;
               for (size_t i = 0; i < cached.size(); ++i) differing += cached[i] != uncached[i];
               return std::to_string(differing) + " pixels";
           }();
}

}  // namespace
