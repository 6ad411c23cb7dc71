// A child process that cannot outlive the process that started it.
#pragma once

#include <sys/types.h>

namespace child_process {

// Forks a child that is sent `signal` when this process ends, however it ends; a child whose
// parent is already gone by the time it runs exits at once. Returns the child's pid in the parent
// and 0 in the child; throws when the fork fails.
pid_t ForkBoundToThisProcess(int signal);

}  // namespace child_process
