// The trace's drive, shared by the trace tool and the browser page that runs a drive script:
// segments of held keys and frame counts read from text, driven through the shell's frame loop
// on the Kestover demo, with the car's state printed as it goes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trace_drive {

struct Segment {
    std::string keys;  // pressed in order before the first frame, released after the last
    int frames;
};

// The trace tool's bound on the frames of a script, far beyond any drive worth watching.
constexpr long long kMostFrames = 1'000'000'000;

// Reads each text as "KEYS:FRAMES" into the segments. Returns the problem, worded for a usage
// line, or an empty text when there are segments, every one is good and the frames in all are
// no more than `mostFrames`.
std::string ParseSegments(const std::vector<std::string>& texts, long long mostFrames,
                          std::vector<Segment>* segments);

// The usage line after a problem: the problem, how the segments are given (`invocation`, e.g.
// "kestover-trace KEYS:FRAMES...") and what KEYS and FRAMES are.
std::string UsageLine(const std::string& problem, const std::string& invocation);

// Drives the segments through the shell, which must run the demo with manually paced frames:
// for each segment its keys are pressed through the shell's Keyboard, its frames run, and the
// keys are released through KeyboardUp. Prints the first line naming the columns, then a line of
// values after every 60th frame and the last, each flushed at once. The drive runs as far as it
// is asked at a time, so that a caller with other work between frames (the page, which must
// answer the browser) can run it in slices.
class Driver {
public:
    Driver(const char* program, std::vector<Segment> segments);

    // Runs up to `frames` more frames. Returns the exit status once the drive is over: 0, or 1
    // after a line on stderr beginning with `program` when the keys left the demo for another
    // test or a line could not be written; nothing while frames remain.
    std::optional<int> Run(long long frames);

    long long FramesRun() const { return frame; }
    long long TotalFrames() const { return totalFrames; }

private:
    const char* program;            // begins every line on stderr
    std::vector<Segment> segments;  // the script
    long long totalFrames = 0;      // of all the segments
    bool started = false;           // the columns' line is printed
    size_t segmentIndex = 0;        // the segment being driven
    int segmentFrame = 0;           // frames of it run
    bool keysPressed = false;       // its keys are down
    long long frame = 0;            // frames run in all
};

// The whole drive at once: the exit status of Driver::Run.
int Drive(const char* program, const std::vector<Segment>& segments);

}  // namespace trace_drive
