// What one frame of the Kestover scene costs, measured in the real window: the world step, the
// demo's own work around it, the whole frame with drawing and the panel, and an empty frame (clear
// and swap) as the floor; plus the time from start to the first frame drawn. The scene is the car
// held at full throttle against the far wall with all 100 particles alive. A summary after the
// benchmarks sets the figures against the goals.
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/median.h"
#include "bench/side_by_side.h"
#include "demo/kestover.h"
#include "shell/shell.h"
#include "support/x_session.h"
#include "tools/child_process.h"
#include "tools/demo_shell.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The goals.
constexpr double kFramePeriod = 0.016;       // the shell's frame timer
constexpr double kFrameBudgetShare = 0.25;   // of the frame period, for the whole frame
constexpr double kEmptyFrameMultiple = 2.0;  // the whole frame against the empty one
constexpr double kDemoWorkShare = 0.10;      // the demo's own work against the world step
constexpr double kStartupBudget = 0.300;     // seconds from start to the first frame

// The scenario: 'd' held from the start. The car crosses the whole track and ends pressed
// against the wall at its far end, rear wheel spinning on concrete, where its smoke keeps all 100
// particles of the pool alive frame after frame. It stays so for as long as the key is held.
constexpr float kFarWallX = 120.0f;  // the car comes to rest at about x = 124.6 m
constexpr float kAtRestSpeed = 0.5f;
constexpr int kPreparationFrameLimit = 5000;
// Frames measured per benchmark. A fixed count: a count chosen to fill a fixed time would run
// hundreds of thousands of world steps around the cheap demo pieces.
constexpr int kMeasuredFrames = 2000;

// Per-frame medians (start-up: means) of the last run of each benchmark, in seconds, for the
// summary. Medians, because other work on the machine now and then stalls a single frame.
struct Figures {
    double worldStep = NAN;
    double demoWork = NAN;
    double frame = NAN;
    double emptyFrame = NAN;
    double shellStartup = NAN;
    double programStartup = NAN;
};
Figures figures;

int* argumentCount = nullptr;
char** arguments = nullptr;
bool shellStarted = false;

// Processes pending window events (map, reshape, exposure) for a while.
void PumpEvents(double seconds) {
    const Clock::time_point start = Clock::now();
    while (Seconds(start, Clock::now()) < seconds) {
        glutMainLoopEvent();
    }
}

// The shell on the registry's Kestover test: the benchmarks measure nothing else, so without it
// the run ends with the reason.
void StartShellOnDemo() {
    if (StartShellWithDemo(arguments[0], argumentCount, arguments, FramePacing::Manual) ==
        nullptr) {
        std::exit(1);
    }
}

void StartShellOnce() {
    if (!shellStarted) {
        shellStarted = true;
        StartShellOnDemo();
        PumpEvents(0.2);
    }
}

// Restart makes the same registry element anew, so the current test stays the demo.
tarvik_Kestover* Demo() { return CurrentDemo(); }

void Frame() {
    SimulationLoop();
    glFinish();
}

int AliveParticles() {
    int alive = 0;
    for (const auto& particle : Demo()->m_particlePool) {
        alive += particle->life > 0.0f ? 1 : 0;
    }
    return alive;
}

// The car rests against the far wall with the pool full.
bool AtFarWall() {
    tarvik_Kestover* demo = Demo();
    return demo->m_carBody->GetPosition().x > kFarWallX &&
           std::fabs(demo->m_carBody->GetLinearVelocity().x) < kAtRestSpeed &&
           static_cast<int>(demo->m_particlePool.size()) == tarvik_Kestover::kMaxParticles;
}

// Drives a fresh demo through the shell's own key handling and frames into the scenario, unless
// it holds already.
void PrepareScenario() {
    StartShellOnce();
    if (AtFarWall()) {
        return;
    }
    Restart(0);
    Keyboard('d', 0, 0);
    for (int frames = 0; !AtFarWall() || AliveParticles() < tarvik_Kestover::kMaxParticles;
         ++frames) {
        if (frames == kPreparationFrameLimit) {
            throw std::runtime_error("the car never reached the benchmark's scenario");
        }
        Frame();
    }
}

// Passes the world's contact callbacks on to the demo and keeps the time spent in the demo's
// contact bookkeeping (BeginContact and EndContact), which runs inside the world step.
class TimedContactListener : public b2ContactListener {
public:
    explicit TimedContactListener(tarvik_Kestover* demo) : m_demo(demo) {}

    void BeginContact(b2Contact* contact) override {
        const Clock::time_point start = Clock::now();
        m_demo->BeginContact(contact);
        m_seconds += Seconds(start, Clock::now());
    }
    void EndContact(b2Contact* contact) override {
        const Clock::time_point start = Clock::now();
        m_demo->EndContact(contact);
        m_seconds += Seconds(start, Clock::now());
    }
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override {
        m_demo->PreSolve(contact, oldManifold);
    }
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override {
        m_demo->PostSolve(contact, impulse);
    }

    double TakeSeconds() {
        const double seconds = m_seconds;
        m_seconds = 0.0;
        return seconds;
    }

private:
    tarvik_Kestover* m_demo;
    double m_seconds = 0.0;
};

// Start-up inside this process: the shell from nothing to its first frame finished. The shell
// starts once per process, so this runs once, before anything else starts it.
void BM_ShellStartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        if (shellStarted) {
            state.SkipWithError("the shell was already started by an earlier benchmark");
            break;
        }
        const Clock::time_point start = Clock::now();
        shellStarted = true;
        StartShellOnDemo();
        Frame();
        figures.shellStartup = Seconds(start, Clock::now());
        state.SetIterationTime(figures.shellStartup);
    }
    PumpEvents(0.2);
}
BENCHMARK(BM_ShellStartToFirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The frame's simulation without its drawing, piece by piece: the demo's own work before the
// world step (motors, particle ageing and generation), then the world step, which calls the
// demo's contact bookkeeping. The world step is the benchmark's time; both are recorded, and one
// run gives the row's counters and the summary's figures alike.
void BM_Simulation(benchmark::State& state) {
    const Settings& settings = shell_state::CurrentSettings();
    std::vector<double> worldSeconds;
    std::vector<double> demoSeconds;
    double alive = 0.0;
    double contacts = 0.0;
    PrepareScenario();
    TimedContactListener listener(Demo());
    Demo()->m_world->SetContactListener(&listener);

    for (auto _ : state) {
        if (!AtFarWall()) {
            Demo()->m_world->SetContactListener(Demo());
            PrepareScenario();
            listener = TimedContactListener(Demo());
            Demo()->m_world->SetContactListener(&listener);
        }
        tarvik_Kestover* demo = Demo();

        const Clock::time_point demoStart = Clock::now();
        demo->driveMotors();
        demo->ageAndSpawnParticles();
        const Clock::time_point demoEnd = Clock::now();

        // The harness empties its record of contact points before every step.
        demo->m_contactPointCount = 0;
        const Clock::time_point stepStart = Clock::now();
        demo->m_world->Step(1.0f / settings.hz, settings.velocityIterations,
                            settings.positionIterations);
        const Clock::time_point stepEnd = Clock::now();

        const double world = Seconds(stepStart, stepEnd);
        const double demoWork = Seconds(demoStart, demoEnd) + listener.TakeSeconds();
        state.SetIterationTime(world);
        worldSeconds.push_back(world);
        demoSeconds.push_back(demoWork);
        alive += AliveParticles();
        contacts += demo->m_world->GetContactCount();
    }
    Demo()->m_world->SetContactListener(Demo());

    const double iterations = static_cast<double>(state.iterations());
    figures.worldStep = Median(worldSeconds);
    figures.demoWork = Median(demoSeconds);
    state.counters["alive"] = alive / iterations;
    state.counters["contacts"] = contacts / iterations;
    state.counters["step_us"] = figures.worldStep * 1e6;
    state.counters["demo_us"] = figures.demoWork * 1e6;
    state.counters["demo_share"] = figures.demoWork / figures.worldStep;
}
BENCHMARK(BM_Simulation)
    ->Iterations(kMeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void EmptyFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
    glFinish();
}

// Pairs of frames in the same window, one after the other so that both see the same load on the
// machine: the whole frame as the program runs it (SimulationLoop: the demo's step, its drawing,
// the title, the panel, the swap) and the floor no frame can beat here, an empty frame that only
// clears and swaps. Both are finished on the GPU. The whole frame is the benchmark's time; both
// are recorded, and one run gives the row's counters and the summary's figures alike.
void BM_FramePair(benchmark::State& state) {
    std::vector<double> whole;
    std::vector<double> empty;
    double alive = 0.0;
    PrepareScenario();
    for (auto _ : state) {
        if (!AtFarWall()) {
            PrepareScenario();
        }
        const Clock::time_point start = Clock::now();
        Frame();
        const Clock::time_point middle = Clock::now();
        EmptyFrame();
        const Clock::time_point end = Clock::now();
        whole.push_back(Seconds(start, middle));
        empty.push_back(Seconds(middle, end));
        state.SetIterationTime(whole.back());
        alive += AliveParticles();
    }
    figures.frame = Median(whole);
    figures.emptyFrame = Median(empty);
    state.counters["alive"] = alive / static_cast<double>(state.iterations());
    state.counters["frame_us"] = figures.frame * 1e6;
    state.counters["empty_us"] = figures.emptyFrame * 1e6;
    state.counters["period_share"] = figures.frame / kFramePeriod;
    state.counters["x_empty"] = figures.frame / figures.emptyFrame;
}
BENCHMARK(BM_FramePair)
    ->Iterations(kMeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The first frame has been drawn once the title's text shows in the window's top-left corner.
// The corner's first pixel row and column are skipped: with no window manager the window sits
// one pixel off the screen, where nothing can be read.
bool TitleDrawn(Display* display, Window window) {
    XImage* image = XGetImage(display, window, 1, 1, 120, 30, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    bool drawn = false;
    for (int y = 0; y < image->height && !drawn; ++y) {
        for (int x = 0; x < image->width && !drawn; ++x) {
            drawn = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
        }
    }
    XDestroyImage(image);
    return drawn;
}

// The real program, as a user starts it: from the fork to the first frame on screen. Errors are
// ignored meanwhile, since the window may go between finding it and reading it.
void BM_ProgramStartToFirstFrame(benchmark::State& state) {
    Display* display = testing_support::XConnection();
    const auto previousHandler = XSetErrorHandler(IgnoreXError);
    double seconds = 0.0;
    bool measured = true;
    for (auto _ : state) {
        // The shell these benchmarks run in has a window of the same title.
        const std::set<Window> before = testing_support::WindowsOnScreen(display);
        const Clock::time_point start = Clock::now();
        const pid_t child = child_process::ForkBoundToThisProcess(SIGKILL);
        if (child == 0) {
            execl(KESTOVER_PROGRAM, KESTOVER_PROGRAM, static_cast<char*>(nullptr));
            _exit(127);
        }
        Window window = 0;
        bool drawn = false;
        while (!drawn && Seconds(start, Clock::now()) < 20.0 &&
               waitpid(child, nullptr, WNOHANG) == 0) {
            if (window == 0) {
                window = testing_support::FindProgramWindow(display, before);
            } else {
                drawn = TitleDrawn(display, window);
            }
            if (!drawn) {
                usleep(500);
            }
        }
        const double elapsed = Seconds(start, Clock::now());
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        if (!drawn) {
            state.SkipWithError("the program showed no first frame");
            measured = false;
            break;
        }
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    XSetErrorHandler(previousHandler);
    if (measured) {
        figures.programStartup = seconds / static_cast<double>(state.iterations());
    }
}
BENCHMARK(BM_ProgramStartToFirstFrame)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One line per goal: the figure, the goal, and whether it is met.
void PrintSummary() {
    auto line = [](const char* name, double value, const char* unit, double goal, bool atMost) {
        const bool met = atMost ? value <= goal : value < goal;
        std::printf("summary: %-40s %8.3f%-3s (goal %s %.3f%s): %s\n", name, value, unit,
                    atMost ? "<=" : "<", goal, unit,
                    std::isfinite(value) ? (met ? "met" : "MISSED") : "not measured");
    };
    std::printf("\n");
    line("demo's own work / world step", figures.demoWork / figures.worldStep, "", kDemoWorkShare,
         true);
    line("whole frame / 16 ms frame period", figures.frame / kFramePeriod, "", kFrameBudgetShare,
         true);
    line("whole frame / empty frame", figures.frame / figures.emptyFrame, "", kEmptyFrameMultiple,
         true);
    line("program start to first frame", figures.programStartup * 1000.0, " ms",
         kStartupBudget * 1000.0, false);
    line("shell start to first frame, in process", figures.shellStartup * 1000.0, " ms",
         kStartupBudget * 1000.0, false);
    // Medians per frame, without a goal, in the goals' format.
    auto figure = [](const char* name, double value) {
        std::printf("summary: %-40s %8.3f\n", name, value);
    };
    figure("world step, median (us)", figures.worldStep * 1e6);
    figure("demo's own work, median (us)", figures.demoWork * 1e6);
    figure("whole frame, median (us)", figures.frame * 1e6);
    figure("empty frame, median (us)", figures.emptyFrame * 1e6);
    PrintSideBySideSummary();
    std::printf(
        "summary: a row's Time is the mean over its frames; its counters (_us, _share, x_) and "
        "this summary are per-frame medians of the same run, which a stalled frame does not move\n"
        "summary: \"Library was built as DEBUG\" above is about Debian's build of Google Benchmark "
        "(libbenchmark-dev), not this program (Release); every figure here comes from the "
        "program's own clock, which that build does not touch\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    argumentCount = &argc;
    arguments = argv;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
