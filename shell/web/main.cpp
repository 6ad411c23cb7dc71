// The program as a web page. The page's address may hold a drive script, ?trace=SEGMENT,...,
// which runs instead of the demo: the same lines as the trace tool prints for those segments,
// then the end. The script comes from the page, read from the heap, never as arguments: the
// runtime copies arguments onto the program's small stack, which a long address overflows.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/platform.h"
#include "shell/shell.h"
#include "shell/web/page.h"
#include "tools/demo_shell.h"
#include "tools/trace_drive.h"

namespace {

constexpr char kProgram[] = "kestover";

// The page drives at most two minutes of the demo's time, 7200 frames at 60 Hz. make bench-web
// measures how fast a drive runs in slices on SwiftShader (a desktop core drawing in software):
// at its figure the longest script ends within about two minutes, and no later on a phone's
// processor with graphics of its own. The trace tool on the desktop has no such bound.
constexpr long long kMostPageFrames = 7'200;

// Each animation frame runs drive frames for this long, then leaves the browser the rest of
// the 16.7 ms to draw the page and answer its events.
constexpr double kSliceMilliseconds = 10.0;

// clang-format off
// How many trace= the page's address holds (Module.kestoverTrace, filled by the page).
EM_JS(int, TraceScriptCount, (), {
    return Module.kestoverTrace ? Module.kestoverTrace.length : 0;
});

// The first trace= of the address, on the heap (malloc): the caller frees it.
EM_JS(char*, TraceScript, (), {
    const text = Module.kestoverTrace[0];
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});

EM_JS(void, SayTraceRefused, (const char* line), {
    if (Module.kestoverTraceRefused) Module.kestoverTraceRefused(UTF8ToString(line));
});

EM_JS(void, SayTraceProgress, (double frame, double total), {
    if (Module.kestoverTraceProgress) Module.kestoverTraceProgress(frame, total);
});
// clang-format on

// The segments of the address's drive script: only commas part them, since a space is a key
// of its own ("%20:1", the bomb), and empty ones are left out.
std::vector<std::string> SegmentTexts() {
    const std::unique_ptr<char, decltype(&std::free)> script(TraceScript(), &std::free);
    std::vector<std::string> texts;
    std::string text;
    for (const char* c = script.get();; ++c) {
        if (*c == ',' || *c == '\0') {
            if (!text.empty()) {
                texts.push_back(text);
            }
            text.clear();
            if (*c == '\0') {
                return texts;
            }
        } else {
            text += *c;
        }
    }
}

// The problem with the address's drive script, worded as the trace tool words it, or an empty
// text with the segments read.
std::string ReadScript(std::vector<trace_drive::Segment>* segments) {
    if (TraceScriptCount() > 1) {
        return "more than one trace= in the address (give every segment in one, parted by commas)";
    }
    return trace_drive::ParseSegments(SegmentTexts(), kMostPageFrames, segments);
}

void EndDrive(int status) {
    EndProgram(status);
    std::fflush(stdout);
}

EM_BOOL DriveSlice(double, void* data) {
    trace_drive::Driver* driver = static_cast<trace_drive::Driver*>(data);
    // A lost WebGL context has ended the program: nothing may draw any more.
    if (ExitUnderWay()) {
        delete driver;
        return EM_FALSE;
    }
    const double start = emscripten_get_now();
    std::optional<int> status;
    do {
        status = driver->Run(1);
    } while (!status && emscripten_get_now() - start < kSliceMilliseconds);
    SayTraceProgress(static_cast<double>(driver->FramesRun()),
                     static_cast<double>(driver->TotalFrames()));
    if (!status) {
        return EM_TRUE;
    }
    delete driver;
    EndDrive(*status);
    return EM_FALSE;
}

void Trace() {
    std::vector<trace_drive::Segment> segments;
    const std::string problem = ReadScript(&segments);
    if (!problem.empty()) {
        const std::string line =
            trace_drive::UsageLine(problem, "trace=KEYS:FRAMES,... in the address") +
            "; the page drives at most " + std::to_string(kMostPageFrames) +
            " frames in all, and kestover-trace on the desktop longer ones";
        std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str());
        SayTraceRefused(line.c_str());
        EndDrive(2);
        return;
    }
    std::string program = kProgram;
    char* windowingArgv[] = {program.data(), nullptr};
    int windowingArgc = 1;
    if (StartShellWithDemo(kProgram, &windowingArgc, windowingArgv, FramePacing::Manual) ==
        nullptr) {
        EndDrive(1);
        return;
    }
    DetachFromPage();
    emscripten_request_animation_frame_loop(DriveSlice,
                                            new trace_drive::Driver(kProgram, std::move(segments)));
}

}  // namespace

int main(int argc, char** argv) {
    if (TraceScriptCount() > 0) {
        Trace();
        return 0;
    }
    return RunShell(argc, argv);
}
