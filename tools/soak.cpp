// kestover-soak: a long run of the real shell and demo — 100,000 frames of scripted driving,
// braking, four-wheel drive, bombs, pauses and restarts — that watches the process's resident
// memory and, in sanitizer builds, asks LeakSanitizer for leaks at the end. It prints its figures
// and exits with status 1 when a goal is missed:
//   - resident memory after frame 1,000 never rises more than 1 MiB above its level then;
//   - no leak is found.
// Not part of the test suite: it takes minutes. `make soak` builds and runs it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "shell/shell.h"
#include "tools/demo_shell.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

// AddressSanitizer keeps freed memory in a quarantine of up to 256 MiB to catch late uses, and
// every few seconds hands free pages back to the system: the first would swamp the figure, the
// second makes it rise and fall with the moment of measuring. Without both, freed blocks are
// reused at once and resident memory is the high-water mark of what the program holds.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=0:allocator_release_to_os_interval_ms=-1";
}
#endif

namespace {

constexpr int kDefaultFrames = 100000;
constexpr int kSettleFrames = 1000;  // start-up allocations (driver, panel, pool) come first
constexpr long kAllowedGrowth = 1024 * 1024;
constexpr int kSampleInterval = 100;
constexpr int kReportInterval = 10000;

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// One lap of the script, 1,000 frames: what a user would do, over and over. The first lap ends
// before the baseline is taken, so every kind of allocation has happened once by then.
struct Action {
    int frame;              // within the lap
    unsigned char press;    // pressed through the shell's Keyboard, or 0
    unsigned char release;  // released through KeyboardUp, or 0
};
const Action kLap[] = {
    {0, 'd', 0},   {300, 0, 'd'}, {300, 's', 0}, {380, 0, 's'}, {380, '4', 0}, {381, 'a', 0},
    {560, 0, 'a'}, {560, 's', 0}, {620, 0, 's'}, {620, '4', 0}, {640, ' ', 0}, {680, 'd', 0},
    {700, ' ', 0}, {720, ' ', 0}, {800, 0, 'd'}, {800, 's', 0}, {840, 0, 's'}, {850, 'p', 0},
    {870, 'p', 0}, {950, ' ', 0}, {999, 'r', 0},
};
constexpr int kLapFrames = 1000;

}  // namespace

int main(int argc, char** argv) {
    // An optional frame count shortens the run for a quick look; the goals hold for any length.
    const int frames = argc > 1 ? std::atoi(argv[1]) : kDefaultFrames;
    if (frames <= kSettleFrames) {
        std::fprintf(stderr, "usage: %s [FRAMES], FRAMES above %d\n", argv[0], kSettleFrames);
        return 2;
    }
    int windowingArgc = 1;
    char* windowingArgv[] = {argv[0], nullptr};
    // The demo's keys drive it: the run is the demo's whichever test the program starts on.
    if (StartShellWithDemo(argv[0], &windowingArgc, windowingArgv, FramePacing::Manual) ==
        nullptr) {
        return 1;
    }

    long baseline = 0;
    long highest = 0;
    for (int frame = 0; frame < frames; ++frame) {
        const int lapFrame = frame % kLapFrames;
        for (const Action& action : kLap) {
            if (action.frame == lapFrame) {
                if (action.press) {
                    Keyboard(action.press, 0, 0);
                }
                if (action.release) {
                    KeyboardUp(action.release, 0, 0);
                }
            }
        }
        SimulationLoop();

        const int done = frame + 1;
        if (done == kSettleFrames) {
            baseline = highest = ResidentBytes();
        } else if (done > kSettleFrames && done % kSampleInterval == 0) {
            const long now = ResidentBytes();
            if (now > highest) {
                highest = now;
            }
            if (done % kReportInterval == 0) {
                std::printf("frame %d: resident %.1f KiB\n", done, now / 1024.0);
                std::fflush(stdout);
            }
        }
    }
    const long final = ResidentBytes();

    std::printf("frames: %d\n", frames);
    std::printf("resident after frame %d: %.1f KiB\n", kSettleFrames, baseline / 1024.0);
    std::printf("resident at the end: %.1f KiB\n", final / 1024.0);
    std::printf("highest after frame %d: %.1f KiB (%+.1f KiB, allowed %+.1f KiB)\n", kSettleFrames,
                highest / 1024.0, (highest - baseline) / 1024.0, kAllowedGrowth / 1024.0);
    bool passed = highest - baseline <= kAllowedGrowth;
#if defined(__SANITIZE_ADDRESS__)
    const bool leaks = __lsan_do_recoverable_leak_check() != 0;
    std::printf("LeakSanitizer: %s\n", leaks ? "leaks found (reported above)" : "no leaks");
    passed = passed && !leaks;
#else
    std::printf("LeakSanitizer: not in this build\n");
#endif
    std::printf("%s\n", passed ? "soak passed" : "soak FAILED");
    return passed ? 0 : 1;
}
