/*
 * Scans the command line for a help or version request, prints the reply through stdio and turns
 * the outcome of the flush into an exit status. Answer leads: PrintHelp and PrintVersion ignore
 * the results of their printf calls, so OutputWritten has to run after the last print to catch a
 * failure. The help text joins fixed paragraphs with key rows taken from the panel's table and a
 * pointer to the README, whose location is worked out from the running executable's path.
 */
#include "shell/usage.h"

#include <box2d/box2d.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

#include "shell/panel.h"

namespace {

// The README as installed beside the running program (PREFIX/bin/kestover next to
// PREFIX/share/doc/kestover/README.md), or nothing when it runs from a build tree.
std::filesystem::path InstalledReadme() {
    // The error_code overloads report failure without throwing, so an unreadable link or a missing
    // README ends in an empty path, which PrintHelp tests for.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    // The first parent_path drops the program's name and the second its directory:
    // /usr/bin/kestover gives /usr, the prefix to which the documentation directory is appended.
    const std::filesystem::path readme =
        program.parent_path().parent_path() / KESTOVER_DOCDIR / "README.md";
    return std::filesystem::is_regular_file(readme, error) ? readme.lexically_normal()
                                                           : std::filesystem::path();
}

void PrintHelp() {
    std::printf(R"(usage: kestover [--help | --version] [WINDOWING OPTION]...
A desktop demonstration of 2D rigid-body physics: drive a car over concrete and dirt, and watch
it throw sparks, smoke and dirt.

  -h, --help     show this help and exit
  -V, --version  show the version and exit

Window options that matter; the program reads -geometry itself, and every other argument goes
to the windowing library (freeglut) unchanged:
  -geometry WxH+X+Y  the window's size and position (1280x720 by default; any part may be left
                     out, and a size beyond what the renderer draws is cut to it)
  -display DISPLAY   the X display to open instead of $DISPLAY
  -iconic            start with the window iconified
  -sync              make every X call synchronous (for debugging)

Keys and mouse, in the window (letters in lower case only):
)");
    // A first pass finds the longest input, so that the second can pad each one to it and line the
    // actions up in a column.
    size_t inputWidth = 0;
    for (const panel::KeyHelp& row : panel::KeysAndMouse()) {
        inputWidth = std::max(inputWidth, std::strlen(row.input));
    }
    for (const panel::KeyHelp& row : panel::KeysAndMouse()) {
        // The * in the format takes its width from an int argument, hence the cast from size_t.
        std::printf("  %-*s  %s\n", static_cast<int>(inputWidth), row.input, row.action.c_str());
    }
    std::printf(R"(
The control panel on the right edits the stepping, the solver switches and what is drawn; every
control explains itself in a tooltip while the pointer rests on it.

Exit status: 0 when quit (Escape, "Quit", closing the window); 1 when the X display cannot be
opened, the connection to it is lost or another client destroys the window, or when this help
or the version cannot be written.

)");
    const std::filesystem::path readme = InstalledReadme();
    if (readme.empty()) {
        std::printf("More in README.md at the top of the source tree.\n");
    } else {
        std::printf("More in %s.\n", readme.c_str());
    }
}

// "PROGRAM: write error: REASON" on stderr, without the reason when `error` is 0.
void SayWriteError(const char* program, int error) {
    if (error != 0) {
        std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(error));
    } else {
        std::fprintf(stderr, "%s: write error\n", program);
    }
}

}  // namespace

namespace usage {

// Arguments are examined from left to right after the program's name, and the first match decides:
// with "--version --help" only the version is printed.
std::optional<int> Answer(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            PrintHelp();
            return OutputWritten("kestover") ? 0 : 1;
        }
        if (std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-V") == 0) {
            PrintVersion("kestover");
            return OutputWritten("kestover") ? 0 : 1;
        }
    }
    return std::nullopt;
}

void PrintVersion(const char* program) {
    std::printf("%s %s\n", program, KESTOVER_VERSION);
    // The record of the physics library actually linked, read at run time.
    std::printf("Box2D %d.%d.%d\n", b2_version.major, b2_version.minor, b2_version.revision);
    std::printf("Copyright (c) 2026 the Kestover developers; MIT licence.\n");
}

bool OutputWritten(const char* program) {
    // Cleared first so that a stale value from some earlier call is not reported as the reason.
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return true;
    }
    // errno names the reason when this flush failed; a failure of an earlier write, kept only in
    // the stream's error flag, has none left to name.
    SayWriteError(program, errno);
    return false;
}

bool OutputOpen(const char* program) {
    errno = 0;
    // Reading the descriptor's flags writes nothing and fails with EBADF when the descriptor is
    // closed.
    if (fcntl(STDOUT_FILENO, F_GETFD) != -1) {
        return true;
    }
    SayWriteError(program, errno);
    return false;
}

// Fills lines greedily and treats any run of whitespace, newlines included, as one break. With 5
// columns, "aa bb cc" gives "aa bb" (2 + 1 + 2 fits exactly) and then "cc", since 5 + 1 + 2 is too
// long. An empty paragraph gives a single newline.
std::string Wrapped(const std::string& paragraph, size_t columns) {
    std::istringstream words(paragraph);
    std::string wrapped;
    std::string line;
    std::string word;
    while (words >> word) {
        // The check for an empty line keeps an overlong first word from putting a blank line
        // before it.
        if (!line.empty() && line.size() + 1 + word.size() > columns) {
            wrapped += line + '\n';
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // The loop stores a line only when the next word overflows it, so the last one is still
    // pending here.
    return wrapped + line + '\n';
}

}  // namespace usage
