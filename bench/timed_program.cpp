// The program as a user runs it (the shell, its 16 ms timer, the windowing library's event loop),
// with clocks around each frame: from its clear to its swap. On SIGTERM it writes the frames to
// standard output, each as three 64-bit nanosecond counts (its start and end on the steady clock,
// and the CPU time the process spent in it, all its threads), and ends. The side by side
// benchmark runs it on a private X server and reads them.
#include <GL/freeglut.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ctime>

#include "shell/shell.h"

namespace {

struct FrameTimes {
    int64_t start;
    int64_t end;
    int64_t cpu;
};

// About 25 minutes of frames; later frames are not recorded.
constexpr int kFrameCapacity = 100000;
FrameTimes frames[kFrameCapacity];
volatile sig_atomic_t frameCount = 0;

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A frame's wall-clock time includes any time the process was pre-empted; its CPU time does not.
int64_t ProcessCpu() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void TimedSimulationLoop() {
    const int64_t start = Now();
    const int64_t cpuStart = ProcessCpu();
    SimulationLoop();
    if (frameCount < kFrameCapacity) {
        frames[frameCount] = {start, Now(), ProcessCpu() - cpuStart};
        frameCount = frameCount + 1;
    }
}

// Only async-signal-safe calls: the frames recorded so far are complete, as the count grows
// after each record is written.
void WriteFramesAndEnd(int) {
    const char* bytes = reinterpret_cast<const char*>(frames);
    size_t left = static_cast<size_t>(frameCount) * sizeof(FrameTimes);
    while (left > 0) {
        const ssize_t written = write(STDOUT_FILENO, bytes, left);
        if (written <= 0) {
            break;
        }
        bytes += written;
        left -= static_cast<size_t>(written);
    }
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGTERM, WriteFramesAndEnd);
    StartShell(&argc, argv, FramePacing::Timer);
    glutDisplayFunc(TimedSimulationLoop);
    glutMainLoop();
    return 0;
}
