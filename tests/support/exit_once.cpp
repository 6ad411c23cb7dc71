// Preloaded (LD_PRELOAD) into the real program by the exit-path tests. Calling exit while exit
// runs is undefined behaviour that no sanitizer reports, and the later call's status replaces
// the first one's; here a second call instead ends the process at once with status 99 and a
// line on stderr, so that a test sees it.
//
// No C library header that declares exit is included: this definition is the program's exit.
#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>

namespace {
std::atomic<int> calls{0};
}  // namespace

extern "C" [[noreturn]] void exit(int status) {
    if (calls.fetch_add(1) > 0) {
        dprintf(STDERR_FILENO, "exit called again, with status %d\n", status);
        _exit(99);
    }
    using Exit = void (*)(int);
    reinterpret_cast<Exit>(dlsym(RTLD_NEXT, "exit"))(status);
    _exit(status);  // not reached: the C library's exit does not return
}
