// The desktop's process set-up: glibc's heap kept between frames.
#include <malloc.h>

#include "shell/platform.h"

// The C library gives freed memory at the top of the heap back to the system once more than the
// trim threshold is free, and a frame frees and allocates again about that much: every frame
// shrank the heap and grew it back, some 30 page faults and a few brk calls each. A threshold no
// frame reaches keeps the memory; the mmap threshold is fixed too, since setting the trim
// threshold stops the library from raising it, and the frame's large blocks would otherwise
// become an mmap and munmap each.
void PrepareProcess() {
    constexpr int kTrimThreshold = 64 << 20;
    constexpr int kMmapThreshold = 32 << 20;  // the library's largest
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
}
