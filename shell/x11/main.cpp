/*
 * Runs the shell unless usage::Answer already gives an exit status.
 */
#include "shell/shell.h"
#include "shell/usage.h"

int main(int argc, char** argv) {
    if (const std::optional<int> status = usage::Answer(argc, argv)) {
        return *status;
    }
    return RunShell(argc, argv);
}
