// The program as a web page. The page passes "--trace SEGMENT..." to run a drive script instead
// of the demo: the same lines as the trace tool prints for those segments, then the end.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/platform.h"
#include "shell/shell.h"
#include "tools/demo_shell.h"
#include "tools/trace_drive.h"

namespace {

int Trace(const char* program, const std::vector<std::string>& texts) {
    std::vector<trace_drive::Segment> segments;
    const std::string problem = trace_drive::ParseSegments(texts, &segments);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
        return 2;
    }
    char* windowingArgv[] = {const_cast<char*>(program), nullptr};
    int windowingArgc = 1;
    if (StartShellWithDemo(program, &windowingArgc, windowingArgv, FramePacing::Manual) ==
        nullptr) {
        return 1;
    }
    return trace_drive::Drive(program, segments);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--trace") == 0) {
        const int status = Trace("kestover", std::vector<std::string>(argv + 2, argv + argc));
        EndProgram(status);
        return status;
    }
    return RunShell(argc, argv);
}
