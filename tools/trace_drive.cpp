#include "tools/trace_drive.h"

#include <charconv>
#include <cstdio>

#include "demo/kestover.h"
#include "shell/shell.h"
#include "shell/usage.h"
#include "tools/demo_shell.h"
#include "tools/trace_columns.h"

namespace trace_drive {

namespace {

constexpr int kReportInterval = 60;
constexpr long long kMostFrames = 1'000'000'000;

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

// The columns of PrintState.
void PrintColumns() { std::printf("%s\n", trace_columns::Header().c_str()); }

}  // namespace

std::string ParseSegments(const std::vector<std::string>& texts, std::vector<Segment>* segments) {
    segments->assign(texts.size(), Segment{});
    long long totalFrames = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string problem = ParseSegment(texts[i], &(*segments)[i]);
        if (!problem.empty()) {
            return problem;
        }
        totalFrames += (*segments)[i].frames;
    }
    if (totalFrames > kMostFrames) {
        return "more than 1000000000 frames in all";
    }
    return "";
}

int Drive(const char* program, const std::vector<Segment>& segments) {
    long long totalFrames = 0;
    for (const Segment& segment : segments) {
        totalFrames += segment.frames;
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

}  // namespace trace_drive
