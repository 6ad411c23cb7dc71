// The trace's drive, shared by the trace tool and the browser page that runs a drive script:
// segments of held keys and frame counts read from text, driven through the shell's frame loop
// on the Kestover demo, with the car's state printed as it goes.
#pragma once

#include <string>
#include <vector>

namespace trace_drive {

struct Segment {
    std::string keys;  // pressed in order before the first frame, released after the last
    int frames;
};

// Reads each text as "KEYS:FRAMES" into the segments. Returns the problem, worded for a usage
// line, or an empty text when every segment is good and the frames in all are not too many.
std::string ParseSegments(const std::vector<std::string>& texts, std::vector<Segment>* segments);

// Drives the segments through the shell, which must run the demo with manually paced frames:
// for each segment its keys are pressed through the shell's Keyboard, its frames run, and the
// keys are released through KeyboardUp. Prints the first line naming the columns, then a line of
// values after every 60th frame and the last, each flushed at once. Returns the exit status: 0, or
// 1 after a line on stderr beginning with `program` when the keys left the demo for another test
// or a line could not be written.
int Drive(const char* program, const std::vector<Segment>& segments);

}  // namespace trace_drive
