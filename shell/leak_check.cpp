#include "shell/leak_check.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

// freeglut 3.4's leak, not ours: each time the pointer crosses the window's edge with a button
// held, freeglut's extension-event handling leaves 188 bytes that libXi's XGetEventData
// allocated (a minimal freeglut program leaks the same), and a long drag would end a sanitizer
// run. Matched by library name, so that every leak of the project's own is still reported. The
// hook is read by LeakSanitizer from whichever program opens a window through this file: the
// program itself, the tests and the soak, however they are started.
extern "C" const char* __lsan_default_suppressions() { return "leak:libXi.so.6\n"; }

// The sanitizer runtime of this compiler misreads glibc's table of dynamic thread-local blocks
// once a library with thread-local storage has been loaded late: the exit-time leak check then
// reads a block at a bogus address and crashes in its own thread ("Tracer caught signal 11"),
// failing a run that leaked nothing. Not following those blocks avoids it.
extern "C" const char* __lsan_default_options() { return "intercept_tls_get_addr=0"; }

void CheckLeaksBeforeGraphicsTeardown() {
    static bool armed = false;
    if (!armed) {
        armed = true;
        std::atexit([] { __lsan_do_leak_check(); });
    }
}
#else
void CheckLeaksBeforeGraphicsTeardown() {}
#endif
