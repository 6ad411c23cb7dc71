// kestover-trace: runs the real shell and the registered test for a scripted sequence of held
// keys, pacing the frames itself, and prints the car's state and the particle counts as it goes.
// Two runs with the same arguments print the same lines, which makes the output a determinism
// record of the whole frame loop.
//
//   kestover-trace SEGMENT...     SEGMENT is KEYS:FRAMES
//
// For each segment the keys are pressed through the shell's Keyboard, FRAMES frames run, and the
// same keys are released through KeyboardUp; KEYS "-" holds nothing. The first line names the
// columns, "# frame x y angle speed records smoke spark dirt"; a line of those values follows
// every 60th frame and the last one. Without a display the tool starts a private X server.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "demo/kestover.h"
#include "shell/command_line.h"
#include "shell/shell.h"
#include "shell/usage.h"
#include "tools/demo_shell.h"
#include "tools/private_display.h"

namespace {

constexpr int kReportInterval = 60;
constexpr int kUsageStatus = 2;

struct Segment {
    std::string keys;  // pressed in order before the first frame, released after the last
    int frames;
};

int Usage(const char* program, const std::string& problem) {
    std::fprintf(stderr,
                 "%s: %s; usage: %s KEYS:FRAMES... (KEYS the keys to hold, - for none; FRAMES a "
                 "whole number of frames, 0 or more)\n",
                 program, problem.c_str(), program);
    return kUsageStatus;
}

void Help(const char* program) {
    std::printf(R"(usage: %s SEGMENT...
Drives the Kestover car through the program's real frame loop and prints its state.

Each SEGMENT is KEYS:FRAMES: the KEYS are pressed (- for none), FRAMES frames run, and the keys
are released. The keys act as in the program: 'a' and 'd' drive left and right, 's' brakes,
'4' toggles four-wheel drive, space drops a bomb. Example: %s d:600 s:300

The first line names the columns; a line of values follows every 60 frames and the last one:
  # frame x y angle speed records smoke spark dirt
the frame; the car's position (m), angle (rad) and speed (m/s); the particle records in the
pool, and of those the smoke, spark and dirt particles. The same arguments always print the same
lines. Without a display (DISPLAY unset) the tool runs on a private X server (Xvfb).

-h, --help shows this help; -V, --version the version.
Exit status: 0 when done; 1 when no X server can be used or the output cannot be written
(a message on stderr says which); 2 for bad arguments.
kestover-trace %s
)",
                program, program, KESTOVER_VERSION);
}

// The keys a segment may hold: the drive keys, four-wheel drive and the bomb, as the help names
// them. Any other key would run as if it were nothing, or change only the picture.
constexpr char kKeys[] = "ads4 ";

// Reads "KEYS:FRAMES". Returns the problem, or an empty text when the segment is good.
std::string ParseSegment(const std::string& text, Segment* segment) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        return "segment \"" + text + "\" has no colon";
    }
    segment->keys = text.substr(0, colon);
    if (segment->keys.empty()) {
        return "segment \"" + text + "\" names no keys (use - for none)";
    }
    if (segment->keys == "-") {
        segment->keys.clear();
    }
    if (segment->keys.find_first_not_of(kKeys) != std::string::npos) {
        return "segment \"" + text + "\" holds a key other than a, d, s, 4 and space";
    }
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, segment->frames);
    if (first == last || error != std::errc() || end != last || segment->frames < 0 ||
        *first == '-') {
        return "segment \"" + text + "\" has no whole, non-negative frame count";
    }
    return "";
}

void PrintState(const tarvik_Kestover* demo, int frame) {
    const b2Body* car = demo->m_carBody;
    const b2Vec2 position = car->GetPosition();
    std::printf("%d %.6f %.6f %.6f %.6f %zu", frame, static_cast<double>(position.x),
                static_cast<double>(position.y), static_cast<double>(car->GetAngle()),
                static_cast<double>(car->GetLinearVelocity().Length()),
                demo->m_particlePool.size());
    for (const ParticleKind& kind : kParticleKinds) {
        std::printf(" %zu", (demo->*kind.particles).size());
    }
    std::printf("\n");
}

// The columns of PrintState: one per particle kind after the pool's records.
void PrintColumns() {
    std::printf("# frame x y angle speed records");
    for (const ParticleKind& kind : kParticleKinds) {
        std::printf(" %s", kind.name);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Before the private X server is started, which would otherwise be handed a closed descriptor.
    OpenClosedStandardDescriptors();
    const char* program = argv[0];
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Help(program);
        return usage::OutputWritten(program) ? 0 : 1;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0)) {
        usage::PrintVersion("kestover-trace");
        return usage::OutputWritten(program) ? 0 : 1;
    }
    if (argc < 2) {
        return Usage(program, "no segments given");
    }
    std::vector<Segment> segments(static_cast<size_t>(argc - 1));
    long long totalFrames = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string problem = ParseSegment(argv[i], &segments[static_cast<size_t>(i - 1)]);
        if (!problem.empty()) {
            return Usage(program, problem);
        }
        totalFrames += segments[static_cast<size_t>(i - 1)].frames;
    }
    if (totalFrames > 1'000'000'000) {
        return Usage(program, "more than 1000000000 frames in all");
    }

    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        try {
            private_display::UsePrivateDisplay();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: DISPLAY is not set and no private X server: %s\n", program,
                         error.what());
            return 1;
        }
    }

    // The segments are the tool's own; the windowing library sees only the program name and a
    // window size. The picture is not the tool's output: a small window draws the frames for less.
    char geometryOption[] = "-geometry";
    char geometry[] = "400x200";
    int windowingArgc = 3;
    char* windowingArgv[] = {argv[0], geometryOption, geometry, nullptr};
    if (StartShellWithDemo(program, &windowingArgc, windowingArgv, FramePacing::Manual) ==
        nullptr) {
        return 1;
    }

    // Each line is flushed as it is printed: a reader gone or a full disk ends the run at once,
    // with status 1, rather than after frames nobody sees, and output cut short by a signal ends
    // on a whole line.
    PrintColumns();
    if (!usage::OutputWritten(program)) {
        return 1;
    }
    int frame = 0;
    for (const Segment& segment : segments) {
        for (const char key : segment.keys) {
            Keyboard(static_cast<unsigned char>(key), 0, 0);
        }
        for (int i = 0; i < segment.frames; ++i) {
            SimulationLoop();
            ++frame;
            if (frame % kReportInterval == 0 || frame == totalFrames) {
                // 'r' makes the demo anew; '[' and ']' could switch to another test.
                const tarvik_Kestover* demo = CurrentDemo();
                if (demo == nullptr) {
                    std::fprintf(stderr, "%s: the keys switched to a test other than \"%s\"\n",
                                 program, tarvik_Kestover::kName);
                    return 1;
                }
                PrintState(demo, frame);
                if (!usage::OutputWritten(program)) {
                    return 1;
                }
            }
        }
        for (const char key : segment.keys) {
            KeyboardUp(static_cast<unsigned char>(key), 0, 0);
        }
    }
    return 0;
}
