// What the shell takes from the process that started it before anything else runs: standard
// descriptors that are sure to be open. The window's geometry from the command line is the
// platform's (shell/platform.h).
#pragma once

// Opens /dev/null on any of descriptors 0-2 that is closed. Call before anything opens a file or
// a connection: the first such would take the free descriptor, and a message meant for stderr
// would go into it.
void OpenClosedStandardDescriptors();
