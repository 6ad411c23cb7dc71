#include "tools/trace_drive.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <utility>

#include "demo/kestover.h"
#include "shell/shell.h"
#include "shell/usage.h"
#include "tools/demo_shell.h"
#include "tools/trace_columns.h"

namespace trace_drive {

namespace {

constexpr int kReportInterval = 60;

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

void PrintState(const tarvik_Kestover* demo, long long frame) {
    const b2Body* car = demo->m_carBody;
    const b2Vec2 position = car->GetPosition();
    std::printf("%lld %.6f %.6f %.6f %.6f %zu", frame, static_cast<double>(position.x),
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

std::string ParseSegments(const std::vector<std::string>& texts, long long mostFrames,
                          std::vector<Segment>* segments) {
    if (texts.empty()) {
        return "no segments given";
    }
    segments->assign(texts.size(), Segment{});
    long long totalFrames = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string problem = ParseSegment(texts[i], &(*segments)[i]);
        if (!problem.empty()) {
            return problem;
        }
        totalFrames += (*segments)[i].frames;
    }
    if (totalFrames > mostFrames) {
        return "more than " + std::to_string(mostFrames) + " frames in all";
    }
    return "";
}

std::string UsageLine(const std::string& problem, const std::string& invocation) {
    return problem + "; usage: " + invocation +
           " (KEYS the keys to hold, - for none; FRAMES a whole number of frames, 0 or more)";
}

Driver::Driver(const char* program, std::vector<Segment> segments)
    : program(program), segments(std::move(segments)) {
    for (const Segment& segment : this->segments) {
        totalFrames += segment.frames;
    }
}

std::optional<int> Driver::Run(long long frames) {
    // Each line is flushed as it is printed: a reader gone or a full disk ends the run at once,
    // with status 1, rather than after frames nobody sees, and output cut short by a signal ends
    // on a whole line.
    if (!started) {
        started = true;
        PrintColumns();
        if (!usage::OutputWritten(program)) {
            return 1;
        }
    }
    while (segmentIndex < segments.size()) {
        const Segment& segment = segments[segmentIndex];
        if (!keysPressed) {
            keysPressed = true;
            for (const char key : segment.keys) {
                Keyboard(static_cast<unsigned char>(key), 0, 0);
            }
        }
        if (segmentFrame < segment.frames) {
            if (frames == 0) {
                return std::nullopt;
            }
            --frames;
            SimulationLoop();
            ++segmentFrame;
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
            continue;
        }
        for (const char key : segment.keys) {
            KeyboardUp(static_cast<unsigned char>(key), 0, 0);
        }
        keysPressed = false;
        segmentFrame = 0;
        ++segmentIndex;
    }
    return 0;
}

int Drive(const char* program, const std::vector<Segment>& segments) {
    return *Driver(program, segments).Run(std::numeric_limits<long long>::max());
}

}  // namespace trace_drive
