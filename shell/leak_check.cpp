#include "shell/leak_check.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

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
