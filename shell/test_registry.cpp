// The registry of tests: filled before main by each test's own source file, read by the shell.
#include <cstdio>
#include <cstdlib>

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
    g_testEntries[registered] = {name, create};
    return ++registered;
}
