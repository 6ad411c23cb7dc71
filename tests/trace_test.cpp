// Determinism of the frame loop: kestover-trace prints, for a few drives, the lines recorded in
// tests/recorded_traces.txt, in the documented line format under a first line naming the
// columns, the same on the test's display and on a server of its own when there is none, and
// refuses bad arguments before it opens a window;
// within one process, two constructions of the demo driven alike stay identical frame by frame.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "demo/kestover.h"
#include "harness/random.h"
#include "shell/shell.h"
#include "support/demo_run.h"
#include "support/private_display.h"
#include "support/wait.h"
#include "tools/child_process.h"
#include "tools/trace_columns.h"

namespace {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, n);
    }
    std::fclose(file);
    return text;
}

// Starts the trace tool with its output to `outputFd` and its errors to `err`; with DISPLAY unset
// when asked, and SIGPIPE ignored when asked, as a shell started with it ignored passes on.
pid_t StartTrace(const std::vector<std::string>& arguments, bool withDisplay, int outputFd,
                 FILE* err, bool sigpipeIgnored = false) {
    if (withDisplay) {
        testing_support::UsePrivateDisplay();
    }
    const pid_t pid = child_process::ForkBoundToThisProcess(SIGKILL);
    if (pid == 0) {
        dup2(outputFd, STDOUT_FILENO);
        dup2(fileno(err), STDERR_FILENO);
        if (!withDisplay) {
            unsetenv("DISPLAY");
        }
        if (sigpipeIgnored) {
            signal(SIGPIPE, SIG_IGN);
        }
        std::vector<char*> argv{const_cast<char*>(KESTOVER_TRACE_PROGRAM)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(KESTOVER_TRACE_PROGRAM, argv.data());
        _exit(127);
    }
    return pid;
}

int StatusOf(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// Runs the trace tool to completion; with DISPLAY unset when asked; its output to a file of the
// test's, or to the file named.
ToolRun RunTrace(const std::vector<std::string>& arguments, bool withDisplay = true,
                 const char* outputPath = nullptr) {
    FILE* out = outputPath ? std::fopen(outputPath, "w") : std::tmpfile();
    FILE* err = std::tmpfile();
    const pid_t pid = StartTrace(arguments, withDisplay, fileno(out), err);
    int status = 0;
    waitpid(pid, &status, 0);
    ToolRun run;
    run.status = StatusOf(status);
    if (outputPath) {
        std::fclose(out);
    } else {
        run.out = ReadAll(out);
    }
    run.err = ReadAll(err);
    return run;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

int FrameOf(const std::string& line) { return std::atoi(line.c_str()); }

const std::string kHeader = trace_columns::Header();

// The lines after the header, which must come first.
std::vector<std::string> Records(const std::string& out) {
    std::vector<std::string> lines = Lines(out);
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) {
        return lines;
    }
    EXPECT_EQ(lines.front(), kHeader);
    lines.erase(lines.begin());
    return lines;
}

// A record line's values: the frame, x, y, angle, speed, the pool's records and one count per
// particle kind, in the header's order.
struct Record {
    int frame = 0;
    double car[4] = {};
    size_t records = 0;
    std::vector<size_t> kinds;
};

// Reads a record line; false unless it is exactly what printing its own values gives: the frame,
// four numbers with six decimals and a whole count for each column left, one space apart.
bool ReadRecord(const std::string& line, Record* record) {
    std::istringstream fields(line);
    if (!(fields >> record->frame)) {
        return false;
    }
    std::string printed = std::to_string(record->frame);
    for (double& value : record->car) {
        if (!(fields >> value)) {
            return false;
        }
        char number[64];
        std::snprintf(number, sizeof number, " %.6f", value);
        printed += number;
    }
    if (!(fields >> record->records)) {
        return false;
    }
    printed += " " + std::to_string(record->records);
    record->kinds.clear();
    for (size_t count = 0; fields >> count;) {
        record->kinds.push_back(count);
        printed += " " + std::to_string(count);
    }
    return fields.eof() && record->kinds.size() == std::size(kParticleKinds) && line == printed;
}

// The commands of the recorded traces, and the lines each printed when it was recorded.
struct RecordedTrace {
    std::vector<std::string> arguments;
    std::string out;
};

std::vector<RecordedTrace> RecordedTraces() {
    std::ifstream file(KESTOVER_RECORDED_TRACES);
    EXPECT_TRUE(file) << KESTOVER_RECORDED_TRACES;
    std::vector<RecordedTrace> traces;
    const std::string command = "$ kestover-trace ";
    for (std::string line; std::getline(file, line);) {
        if (line.rfind(command, 0) == 0) {
            traces.emplace_back();
            std::istringstream words(line.substr(command.size()));
            for (std::string word; words >> word;) {
                traces.back().arguments.push_back(word);
            }
        } else if (!traces.empty() && !line.empty()) {
            traces.back().out += line + "\n";
        }
    }
    return traces;
}

// The recorded drives print what they printed when they were recorded, so that any change of the
// code, the physics library, the compiler or its flags that moves the car shows.
TEST(TraceTool, PrintsTheRecordedLinesOfEachRecordedDrive) {
    const std::vector<RecordedTrace> traces = RecordedTraces();
    ASSERT_GE(traces.size(), 3u);
    for (const RecordedTrace& trace : traces) {
        std::string shown = "kestover-trace";
        for (const std::string& argument : trace.arguments) {
            shown += " " + argument;
        }
        SCOPED_TRACE(shown);
        const ToolRun run = RunTrace(trace.arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> expected = Lines(trace.out);
        const std::vector<std::string> printed = Lines(run.out);
        ASSERT_GT(expected.size(), 1u) << "nothing recorded";
        for (size_t i = 0; i < std::max(expected.size(), printed.size()); ++i) {
            ASSERT_EQ(i < printed.size() ? printed[i] : "(no line)",
                      i < expected.size() ? expected[i] : "(no line)")
                << "line " << i + 1 << "; tests/scripts/record_traces.sh records anew";
        }
    }
}

TEST(TraceTool, ReportsEverySixtiethFrameAndTheLast) {
    const ToolRun run = RunTrace({"d:70", "-:60"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Records(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(FrameOf(lines[0]), 60);
    EXPECT_EQ(FrameOf(lines[1]), 120);
    EXPECT_EQ(FrameOf(lines[2]), 130);
    for (const std::string& line : lines) {
        Record record;
        ASSERT_TRUE(ReadRecord(line, &record)) << line;
        size_t inKinds = 0;
        for (const size_t count : record.kinds) {
            inKinds += count;
        }
        EXPECT_EQ(record.records, inKinds) << "every record is in exactly one kind set";
        EXPECT_LE(record.records, 100u);
    }
}

// With DISPLAY unset the tool starts an X server of its own and prints what it prints on one.
TEST(TraceTool, RunsWithoutADisplayAlike) {
    const std::vector<std::string> script = {"d:130", "s:10"};
    const ToolRun onDisplay = RunTrace(script);
    const ToolRun withoutDisplay = RunTrace(script, /*withDisplay=*/false);
    ASSERT_EQ(onDisplay.status, 0) << onDisplay.err;
    ASSERT_EQ(withoutDisplay.status, 0) << withoutDisplay.err;
    EXPECT_EQ(Records(withoutDisplay.out).size(), 3u) << withoutDisplay.out;
    EXPECT_EQ(withoutDisplay.out, onDisplay.out);
}

TEST(TraceTool, HelpExplainsTheSegmentsAndColumns) {
    const ToolRun run = RunTrace({"--help"}, /*withDisplay=*/false);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    EXPECT_EQ(run.out.rfind("usage: ", 0), 0u) << run.out;
    for (const std::string& part : {std::string("KEYS:FRAMES"), kHeader, std::string("DISPLAY")}) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
    }
    // Within a terminal's width, wrapped from the tables whose names it shows.
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
    }
}

// Output that cannot be written is an error, as in the standard tools: status 1 and one line
// saying so, for the answers and for a trace alike.
TEST(TraceTool, AnOutputThatCannotBeWrittenEndsTheRunWithOneLine) {
    const std::vector<std::string> cases[] = {{"--help"}, {"--version"}, {"d:120"}};
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(arguments.front());
        const ToolRun run = RunTrace(arguments, /*withDisplay=*/true, "/dev/full");
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find(": write error: No space left on device"), std::string::npos)
            << run.err;
    }
}

// A reader that has gone ends a long trace soon after, though SIGPIPE, which would otherwise
// end it, is ignored: the failed write does.
TEST(TraceTool, AReaderGoneEndsTheRunThoughSigpipeIsIgnored) {
    // Closed on exec: a copy of the read end in any other process (the X server started for the
    // tool) would keep a reader.
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    FILE* err = std::tmpfile();
    const pid_t pid = StartTrace({"-:1000000"}, /*withDisplay=*/true, fds[1], err,
                                 /*sigpipeIgnored=*/true);
    close(fds[1]);
    // As `head -1` does: the first line, then gone.
    std::string first;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        first += c;
    }
    close(fds[0]);
    EXPECT_EQ(first, kHeader);
    int status = 0;
    const bool ended =
        testing_support::Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60.0);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    const std::string errors = ReadAll(err);
    ASSERT_TRUE(ended) << "the trace ran on with nobody reading it";
    EXPECT_EQ(StatusOf(status), 1) << errors;
    EXPECT_EQ(Lines(errors).size(), 1u) << errors;
    EXPECT_NE(errors.find(": write error: Broken pipe"), std::string::npos) << errors;
}

TEST(TraceTool, RefusesBadArgumentsBeforeOpeningAWindow) {
    constexpr char kNoCount[] = "has no whole, non-negative frame count";
    constexpr char kOtherKey[] = "holds a key other than a, d, s, 4 and space";
    struct Case {
        std::vector<std::string> arguments;
        const char* problem;  // as the one line of stderr names it
    };
    const Case cases[] = {
        {{}, "no segments given"},
        {{"d600"}, "has no colon"},
        {{"d:"}, kNoCount},
        {{"d:ten"}, kNoCount},
        {{"d:-5"}, kNoCount},
        {{"d:1.5"}, kNoCount},
        {{":10"}, "names no keys"},
        {{"d:99999999999"}, kNoCount},
        {{"d:10", "s"}, "has no colon"},  // a bad segment after a good one
        {{"x:10"}, kOtherKey},            // zooms the picture only
        {{"Z:10"}, kOtherKey},
        {{"\u00e9:10"}, kOtherKey},  // two bytes in UTF-8
        {{"d-:10"}, kOtherKey},      // "-" holds nothing only on its own
        {{"d:4:10"}, kOtherKey},     // the colon is no key either
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) {
            shown += " '" + argument + "'";
        }
        // The header comes once the window is open: no output shows that nothing ran.
        const ToolRun run = RunTrace(c.arguments, /*withDisplay=*/false);
        EXPECT_EQ(run.status, 2) << shown << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << shown;
        EXPECT_EQ(Lines(run.err).size(), 1u) << shown << ": " << run.err;
        EXPECT_NE(run.err.find("usage:"), std::string::npos) << shown << ": " << run.err;
        EXPECT_NE(run.err.find(c.problem), std::string::npos) << shown << ": " << run.err;
    }
}

// The whole observable state of the demo after a frame, as text, floats written exactly.
std::string DemoState() {
    const auto* demo = dynamic_cast<const tarvik_Kestover*>(shell_state::CurrentTest());
    std::ostringstream state;
    state << std::hexfloat;
    for (const b2Body* body = demo->m_world->GetBodyList(); body; body = body->GetNext()) {
        state << body->GetPosition().x << ' ' << body->GetPosition().y << ' ' << body->GetAngle()
              << ' ' << body->GetLinearVelocity().x << ' ' << body->GetLinearVelocity().y << ' '
              << body->GetAngularVelocity() << '\n';
    }
    for (const auto& particle : demo->m_particlePool) {
        state << particle->life << ' ';
        for (const ParticleKind& kind : kParticleKinds) {
            state << (demo->*kind.particles).count(particle.get());
        }
        state << '\n';
    }
    state << demo->m_steelConcreteContacts.size() << ' ' << demo->m_rubberConcreteContacts.size()
          << ' ' << demo->m_steelDirtContacts.size() << ' ' << demo->m_rubberDirtContacts.size();
    return state.str();
}

// A fresh demo from the shell's Restart, driven right, braked, bombed and driven left; the shared
// random sequence starts over so that both runs draw the same random numbers.
std::vector<std::string> DriveFreshDemo() {
    Restart(0);
    SharedRandomSequence() = RandomSequence(1);
    std::vector<std::string> states;
    const struct {
        char key;
        int frames;
    } script[] = {{'d', 420}, {'s', 120}, {' ', 1}, {'a', 150}};
    for (const auto& segment : script) {
        Keyboard(static_cast<unsigned char>(segment.key), 0, 0);
        for (int i = 0; i < segment.frames; ++i) {
            SimulationLoop();
            states.push_back(DemoState());
        }
        KeyboardUp(static_cast<unsigned char>(segment.key), 0, 0);
    }
    return states;
}

TEST(Determinism, TwoConstructionsDrivenAlikeStayIdentical) {
    testing_support::StartShellOnDemo("400x200");
    const std::vector<std::string> first = DriveFreshDemo();
    const std::vector<std::string> second = DriveFreshDemo();
    ASSERT_EQ(first.size(), second.size());
    for (size_t frame = 0; frame < first.size(); ++frame) {
        ASSERT_EQ(first[frame], second[frame]) << "first difference after frame " << frame + 1;
    }
}

}  // namespace
