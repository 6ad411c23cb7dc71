// The program against the floor, side by side in one run: an empty GLUT program that only clears
// and swaps every 16 ms, the program itself with a clock around each frame, and the program again
// with the drawing's caches off; each on its own private X server, each program and each server
// pinned to a core of its own. All are left idle, then driven by real key events ('d' held,
// through XTest) for a fixed time; the CPU time of each program and its X server is read from
// /proc over the same stretch of time, with the program's page faults. The summary gives the
// program's CPU as a ratio to the empty program's, idle and driving, its page faults per frame,
// and the frames of its first drive (from the clear to the swap) against its median idle frame:
// by the CPU time each frame took, which a frame pre-empted by other work on the machine does
// not inflate, and, for the record, by the wall clock.
#include "bench/side_by_side.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/median.h"
#include "support/wait.h"
#include "support/x_session.h"
#include "tools/child_process.h"
#include "tools/private_display.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kSettleSeconds = 2.0;  // after the windows show, before anything is measured
constexpr double kIdleSeconds = 8.0;
constexpr double kDriveSeconds = 8.0;
constexpr double kCpuRatioGoal = 2.0;
// A first drive's frame against the median idle frame, both by the CPU time they took.
constexpr double kDriveFrameGoal = 1.8;
constexpr char kEmptyTitle[] = "empty frame";
constexpr char kProgramTitle[] = "Box2D Version";

// The programs side by side: the empty one, then the program as it runs, then the program with
// the drawing's caches off (KESTOVER_DRAW_CACHE=0), which shows in the same run what they save.
constexpr int kPrograms = 3;
constexpr int kCores = 2 * kPrograms;  // each program and its server

// One program against the empty one.
struct Results {
    double idleRatio = NAN;  // program + its server over the empty one + its server
    double driveRatio = NAN;
    double idleProgramRatio = NAN;  // the programs alone
    double driveProgramRatio = NAN;
    double idleFaultsPerFrame = NAN;  // the program's minor page faults
    double driveFaultsPerFrame = NAN;
    double idleFrame = NAN;  // median, seconds of wall clock
    double driveMedianFrame = NAN;
    double driveLongestFrame = NAN;
    double idleFrameCpu = NAN;  // median, seconds of the process's CPU time
    double driveMedianFrameCpu = NAN;
    double driveLongestFrameCpu = NAN;
};
Results cached;
Results uncached;
int cores[kCores];

// What /proc says a process has used so far, every thread of it.
struct Usage {
    double cpuSeconds;  // user and system time
    double minorFaults;
};

Usage UsageOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces; the fields after it are plain numbers.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        throw std::runtime_error("cannot read the CPU time of process " + std::to_string(pid));
    }
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < text.size()) {
        const size_t end = text.find(' ', at);
        fields.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    // After the name: state (field 3 of the file) ... minflt (10) ... utime (14), stime (15).
    const double ticks = std::stod(fields.at(11)) + std::stod(fields.at(12));
    return {ticks / static_cast<double>(sysconf(_SC_CLK_TCK)), std::stod(fields.at(7))};
}

void PinThreads(pid_t pid, int core) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    // Every thread the process has now; threads started later inherit the mask.
    DIR* tasks = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
    if (tasks == nullptr) {
        throw std::runtime_error("cannot list the threads of process " + std::to_string(pid));
    }
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] != '.') {
            sched_setaffinity(std::atoi(task->d_name), sizeof set, &set);
        }
    }
    closedir(tasks);
}

// Cores of those this process may use, the last ones: a shell's builds tend to fill the first.
void ChooseCores() {
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::vector<int> usable;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &allowed)) {
            usable.push_back(core);
        }
    }
    for (size_t i = 0; i < kCores; ++i) {
        cores[i] = usable[(usable.size() * kCores - kCores + i) % usable.size()];
    }
}

// One program on its own server, pinned, its window found; its standard output kept in a pipe.
class SideProgram {
public:
    SideProgram(const char* path, const char* title, int programCore, int serverCore,
                const char* environment = nullptr)
        : m_title(title) {
        PinThreads(m_server.pid(), serverCore);
        int output[2];
        if (pipe(output) != 0) {
            throw std::runtime_error("pipe failed");
        }
        m_pid = child_process::ForkBoundToThisProcess(SIGKILL);
        if (m_pid == 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(programCore, &set);
            sched_setaffinity(0, sizeof set, &set);
            setenv("DISPLAY", m_server.name().c_str(), 1);
            if (environment != nullptr) {
                putenv(const_cast<char*>(environment));
            }
            dup2(output[1], STDOUT_FILENO);
            close(output[0]);
            close(output[1]);
            execl(path, path, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(output[1]);
        m_output = output[0];
        // A connection of its own to each server: the shared session's one is to DISPLAY's.
        m_display = testing_support::OpenConnection(m_server.name());
        if (!testing_support::Eventually([this] {
                return (m_window = testing_support::FindWindowTitled(m_display, m_title)) != 0;
            })) {
            throw std::runtime_error(std::string("no window of ") + path + " showed");
        }
        Xdotool("windowfocus --sync %w");
    }

    ~SideProgram() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0) {
            close(m_output);
        }
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
    }

    Usage ProgramUsage() const { return UsageOf(m_pid); }
    double ServerCpuSeconds() const { return UsageOf(m_server.pid()).cpuSeconds; }

    // Real key events through the server's XTest extension, to the focused window; "%w" stands
    // for the program's window.
    void Xdotool(const std::string& arguments) const {
        if (!testing_support::RunXdotool(m_display, m_window, arguments)) {
            throw std::runtime_error("xdotool " + arguments + " failed");
        }
    }

    // Ends the program with SIGTERM and returns all it wrote.
    std::string EndAndRead() {
        kill(m_pid, SIGTERM);
        std::string output;
        char buffer[65536];
        ssize_t got = 0;
        while ((got = read(m_output, buffer, sizeof buffer)) > 0) {
            output.append(buffer, static_cast<size_t>(got));
        }
        waitpid(m_pid, nullptr, 0);
        m_pid = 0;
        return output;
    }

private:
    const char* m_title;
    private_display::PrivateServer m_server;
    pid_t m_pid = 0;
    int m_output = -1;
    Display* m_display = nullptr;
    Window m_window = 0;
};

int64_t Nanoseconds(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The frames that started in [from, to): how long each took, in seconds, by the wall clock and
// by the CPU time of the program, as it records them (start, end, CPU; nanoseconds).
struct Frames {
    std::vector<double> wall;
    std::vector<double> cpu;
};

Frames FramesBetween(const std::string& records, Clock::time_point from, Clock::time_point to) {
    Frames frames;
    const int64_t first = Nanoseconds(from);
    const int64_t last = Nanoseconds(to);
    int64_t frame[3];
    for (size_t at = 0; at + sizeof frame <= records.size(); at += sizeof frame) {
        std::memcpy(frame, records.data() + at, sizeof frame);
        if (frame[0] >= first && frame[0] < last) {
            frames.wall.push_back(static_cast<double>(frame[1] - frame[0]) * 1e-9);
            frames.cpu.push_back(static_cast<double>(frame[2]) * 1e-9);
        }
    }
    return frames;
}

double Longest(const std::vector<double>& values) {
    return values.empty() ? NAN : *std::max_element(values.begin(), values.end());
}

// CPU seconds of a program and of its server, and the program's page faults, over one stretch of
// time.
struct Cpu {
    double program = 0.0;
    double server = 0.0;
    double faults = 0.0;
};

Cpu Now(const SideProgram& program) {
    const Usage usage = program.ProgramUsage();
    return {usage.cpuSeconds, program.ServerCpuSeconds(), usage.minorFaults};
}

Cpu Measure(const SideProgram& program, Cpu* before) {
    const Cpu now = Now(program);
    const Cpu spent{now.program - before->program, now.server - before->server,
                    now.faults - before->faults};
    *before = now;
    return spent;
}

// The CPU each of the programs and its server used over one stretch of time, and where the next
// one starts.
struct Stretch {
    std::vector<SideProgram*> programs;
    std::vector<Cpu> before;

    explicit Stretch(std::vector<SideProgram*> all) : programs(std::move(all)) {
        for (const SideProgram* program : programs) {
            before.push_back(Now(*program));
        }
    }
    std::vector<Cpu> Take() {
        std::vector<Cpu> spent;
        for (size_t i = 0; i < programs.size(); ++i) {
            spent.push_back(Measure(*programs[i], &before[i]));
        }
        return spent;
    }
};

void Compare(const Cpu& emptyIdle, const Cpu& emptyDrive, const Cpu& idle, const Cpu& drive,
             const std::string& frames, Clock::time_point idleStart, Clock::time_point driveStart,
             Clock::time_point driveEnd, Results* results) {
    results->idleRatio = (idle.program + idle.server) / (emptyIdle.program + emptyIdle.server);
    results->driveRatio = (drive.program + drive.server) / (emptyDrive.program + emptyDrive.server);
    results->idleProgramRatio = idle.program / emptyIdle.program;
    results->driveProgramRatio = drive.program / emptyDrive.program;
    const Frames idling = FramesBetween(frames, idleStart, driveStart);
    const Frames driving = FramesBetween(frames, driveStart, driveEnd);
    results->idleFaultsPerFrame = idle.faults / static_cast<double>(idling.wall.size());
    results->driveFaultsPerFrame = drive.faults / static_cast<double>(driving.wall.size());
    results->idleFrame = Median(idling.wall);
    results->driveMedianFrame = Median(driving.wall);
    results->driveLongestFrame = Longest(driving.wall);
    results->idleFrameCpu = Median(idling.cpu);
    results->driveMedianFrameCpu = Median(driving.cpu);
    results->driveLongestFrameCpu = Longest(driving.cpu);
}

void BM_SideBySide(benchmark::State& state) {
    static char cachesOff[] = "KESTOVER_DRAW_CACHE=0";
    for (auto _ : state) {
        ChooseCores();
        SideProgram empty(EMPTY_PROGRAM, kEmptyTitle, cores[0], cores[1]);
        SideProgram program(TIMED_PROGRAM, kProgramTitle, cores[2], cores[3]);
        SideProgram uncachedProgram(TIMED_PROGRAM, kProgramTitle, cores[4], cores[5], cachesOff);
        const std::vector<SideProgram*> all = {&empty, &program, &uncachedProgram};
        testing_support::Sleep(kSettleSeconds);

        Stretch stretch(all);
        const Clock::time_point idleStart = Clock::now();
        testing_support::Sleep(kIdleSeconds);
        const std::vector<Cpu> idle = stretch.Take();
        const Clock::time_point driveStart = Clock::now();
        for (const SideProgram* each : all) {
            each->Xdotool("keydown d");
        }
        testing_support::Sleep(kDriveSeconds);
        const std::vector<Cpu> drive = stretch.Take();
        const Clock::time_point driveEnd = Clock::now();
        for (const SideProgram* each : all) {
            each->Xdotool("keyup d");
        }

        Compare(idle[0], drive[0], idle[1], drive[1], program.EndAndRead(), idleStart, driveStart,
                driveEnd, &cached);
        Compare(idle[0], drive[0], idle[2], drive[2], uncachedProgram.EndAndRead(), idleStart,
                driveStart, driveEnd, &uncached);
        state.SetIterationTime(kIdleSeconds + kDriveSeconds);
    }
    state.counters["idle_x_empty"] = cached.idleRatio;
    state.counters["drive_x_empty"] = cached.driveRatio;
    state.counters["idle_frame_us"] = cached.idleFrame * 1e6;
    state.counters["idle_faults_per_frame"] = cached.idleFaultsPerFrame;
    state.counters["drive_longest_cpu_x_idle"] = cached.driveLongestFrameCpu / cached.idleFrameCpu;
}
BENCHMARK(BM_SideBySide)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

void PrintSideBySideSummary() {
    auto line = [](const char* name, double value, double goal) {
        std::printf("summary: %-40s %8.3f    (goal <= %.3f): %s\n", name, value, goal,
                    std::isfinite(value) ? (value <= goal ? "met" : "MISSED") : "not measured");
    };
    line("CPU with X server / empty program, idle", cached.idleRatio, kCpuRatioGoal);
    line("CPU with X server / empty program, drive", cached.driveRatio, kCpuRatioGoal);
    line("first drive: median frame CPU / idle", cached.driveMedianFrameCpu / cached.idleFrameCpu,
         kDriveFrameGoal);
    line("first drive: longest frame CPU / idle", cached.driveLongestFrameCpu / cached.idleFrameCpu,
         kDriveFrameGoal);
    // Figures without a goal, one a line in the goals' format, so that the spread of several
    // runs can be read off them alike.
    auto figure = [](const char* name, double value) {
        std::printf("summary: %-40s %8.3f\n", name, value);
    };
    figure("caches off: CPU with X server, idle", uncached.idleRatio);
    figure("caches off: CPU with X server, drive", uncached.driveRatio);
    figure("program alone / empty program, idle", cached.idleProgramRatio);
    figure("program alone / empty program, drive", cached.driveProgramRatio);
    figure("caches off: program alone, idle", uncached.idleProgramRatio);
    figure("caches off: program alone, drive", uncached.driveProgramRatio);
    figure("page faults per frame, idle", cached.idleFaultsPerFrame);
    figure("page faults per frame, drive", cached.driveFaultsPerFrame);
    figure("idle frame CPU, median (us)", cached.idleFrameCpu * 1e6);
    figure("first drive: longest frame CPU (us)", cached.driveLongestFrameCpu * 1e6);
    figure("idle frame wall clock, median (us)", cached.idleFrame * 1e6);
    figure("first drive: longest frame wall / idle", cached.driveLongestFrame / cached.idleFrame);
    std::printf(
        "summary: side by side, each on its own Xvfb, %.0f s idle then %.0f s with 'd' held, "
        "against the empty GLUT program; cores %d, %d (empty program, its server), %d, %d "
        "(program), %d, %d (program with KESTOVER_DRAW_CACHE=0)\n",
        kIdleSeconds, kDriveSeconds, cores[0], cores[1], cores[2], cores[3], cores[4], cores[5]);
}
