// The Kestover demo in the shell, for the programs that measure it (the trace tool and the
// benchmarks): the demo is found in the registry by its name, and the test the shell runs is
// checked to be it, so that another test added to the registry never passes for the demo.
#pragma once

#include <cstdio>

#include "demo/kestover.h"
#include "shell/shell.h"

// The shell's current test as the demo; null when it is another test.
inline tarvik_Kestover* CurrentDemo() {
    return dynamic_cast<tarvik_Kestover*>(shell_state::CurrentTest());
}

// StartShell with the registry's Kestover test first. Null, after a line on standard error that
// begins with `program`, when the registry has no test of that name or it is not the demo.
inline tarvik_Kestover* StartShellWithDemo(const char* program, int* argc, char** argv,
                                           FramePacing pacing) {
    if (!ChooseFirstTest(tarvik_Kestover::kName)) {
        std::fprintf(stderr, "%s: the program has no test named \"%s\"\n", program,
                     tarvik_Kestover::kName);
        return nullptr;
    }
    StartShell(argc, argv, pacing);
    tarvik_Kestover* demo = CurrentDemo();
    if (demo == nullptr) {
        std::fprintf(stderr, "%s: the test named \"%s\" is not the Kestover demo\n", program,
                     tarvik_Kestover::kName);
    }
    return demo;
}
