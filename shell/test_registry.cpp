// The registry of tests: filled before main by each test's own source file, read by the shell.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/settings.h"

namespace {

constexpr int kMaxTests = 64;
int registered = 0;

}  // namespace

// Zero-initialised, as is the count, before any initialiser of another file runs: a test may
// register itself from any file, in whatever order the files are initialised.
TestEntry g_testEntries[kMaxTests + 1];

int RegisterTest(const char* name, TestCreateFcn* create) {
    if (registered == kMaxTests) {
        std::fprintf(stderr, "more than %d tests registered; \"%s\" is one too many\n", kMaxTests,
                     name);
        std::abort();
    }
    // Kept in the order of the names, so that the list does not depend on the order in which the
    // linker put the files.
    int at = registered;
    while (at > 0 && std::strcmp(g_testEntries[at - 1].name, name) > 0) {
        g_testEntries[at] = g_testEntries[at - 1];
        --at;
    }
    g_testEntries[at] = {name, create};
    return ++registered;
}
