/*
 * Forks a child and ties its life to the parent through Linux's parent-death signal.
 */
#include "tools/child_process.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <stdexcept>

namespace child_process {

pid_t ForkBoundToThisProcess(int signal) {
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, signal);
        // A parent that ended before prctl triggers no signal, so compare against the pid saved
        // before the fork.
        if (getppid() != parent) {
            _exit(1);
        }
    }
    return child;
}

}  // namespace child_process
