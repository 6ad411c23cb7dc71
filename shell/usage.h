// The program's own answers to --help and --version, given before the windowing library sees the
// command line: they need no display.
#pragma once

#include <optional>
#include <string>

namespace usage {

// When an argument asks for help (--help, -h) or the version (--version, -V), prints the answer
// on standard output and gives the exit status: 0, or 1 when the answer could not be written;
// otherwise nothing, and the whole command line is the windowing library's.
std::optional<int> Answer(int argc, char** argv);

// "PROGRAM VERSION" and the physics library's version record, as --version prints them; the
// tools beside the program answer their own --version with it.
void PrintVersion(const char* program);

// Whether everything printed on standard output so far has been written: flushes it and, when it
// fails, says so on stderr in one line, "PROGRAM: write error: REASON", as the standard
// tools do. A program whose output is its result ends with a non-zero status when it is false,
// so that output cut short (a full disk, a reader gone) never passes for a whole one.
bool OutputWritten(const char* program);

// Whether standard output is open, saying on stderr as OutputWritten does when it is closed. A
// program whose output is its result asks before it opens other files, which would otherwise take
// the closed descriptor and its output with it.
bool OutputOpen(const char* program);

// The words of a paragraph in lines of at most the columns (a longer word stands on its own),
// each ending in a newline: help whose words come from the code's tables stays within a
// terminal's width, however long they grow.
std::string Wrapped(const std::string& paragraph, size_t columns = 80);

}  // namespace usage
