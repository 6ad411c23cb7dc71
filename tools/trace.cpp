// kestover-trace: runs the real shell and the registered test for a scripted sequence of held
// keys, pacing the frames itself, and prints the car's state and the particle counts as it goes.
// Two runs with the same arguments print the same lines, which makes the output a determinism
// record of the whole frame loop.
//
//   kestover-trace SEGMENT...     SEGMENT is KEYS:FRAMES
//
// For each segment the keys are pressed through the shell's Keyboard, FRAMES frames run, and the
// same keys are released through KeyboardUp; KEYS "-" holds nothing. The first line names the
// columns (trace_columns::Header); a line of those values follows every 60th frame and the last
// one. Without a display the tool starts a private X server.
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
#include "tools/trace_columns.h"
#include "tools/trace_drive.h"

namespace {

constexpr int kUsageStatus = 2;

int Usage(const char* program, const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", program,
                 trace_drive::UsageLine(problem, std::string(program) + " KEYS:FRAMES...").c_str());
    return kUsageStatus;
}

// Its paragraphs wrapped to a terminal's width: the columns and the kinds come from their table.
void Help(const char* program) {
    using usage::Wrapped;
    const std::string name = program;
    const std::string help =
        Wrapped("usage: " + name + " SEGMENT...") +
        Wrapped(
            "Drives the Kestover car through the program's real frame loop and prints its "
            "state.") +
        "\n" +
        Wrapped(
            "Each SEGMENT is KEYS:FRAMES: the KEYS are pressed (- for none), FRAMES frames "
            "run, and the keys are released. The keys act as in the program: 'a' and 'd' "
            "drive left and right, 's' brakes, '4' toggles four-wheel drive, space drops a "
            "bomb. Example: " +
            name + " d:600 s:300") +
        "\n" +
        Wrapped(
            "The first line names the columns; a line of values follows every 60 frames and "
            "the last one:") +
        "  " + trace_columns::Header() + "\n" +
        Wrapped(
            "the frame; the car's position (m), angle (rad) and speed (m/s); the particle "
            "records in the pool, and of those the " +
            trace_columns::ListInWords(trace_columns::KindNames()) +
            " particles. The same arguments always print the same lines. Without a display "
            "(DISPLAY unset) the tool runs on a private X server (Xvfb).") +
        "\n" + Wrapped("-h, --help shows this help; -V, --version the version.") +
        Wrapped(
            "Exit status: 0 when done; 1 when no X server can be used or the output cannot be "
            "written (a message on stderr says which); 2 for bad arguments.") +
        "kestover-trace " KESTOVER_VERSION "\n";
    std::fputs(help.c_str(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = argv[0];
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Help(program);
        return usage::OutputWritten(program) ? 0 : 1;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0)) {
        usage::PrintVersion("kestover-trace");
        return usage::OutputWritten(program) ? 0 : 1;
    }
    std::vector<trace_drive::Segment> segments;
    const std::string problem = trace_drive::ParseSegments(
        std::vector<std::string>(argv + 1, argv + argc), trace_drive::kMostFrames, &segments);
    if (!problem.empty()) {
        return Usage(program, problem);
    }
    // The trace is the tool's result: a closed standard output loses it, which is an error. The
    // other closed descriptors are opened on /dev/null before the private X server is started,
    // which would otherwise be handed one of them.
    if (!usage::OutputOpen(program)) {
        return 1;
    }
    OpenClosedStandardDescriptors();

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

    return trace_drive::Drive(program, segments);
}
