#include "core/utils/malloc_policy.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

void setUpMallocPolicy() {
#ifdef __GLIBC__
    constexpr int kMb = 1 << 20;
    // Blocks under this size come from an arena and go back to it when freed.
    mallopt(M_MMAP_THRESHOLD, 16 * kMb);
    // Free memory at the top of an arena beyond this goes back to the system.
    mallopt(M_TRIM_THRESHOLD, 64 * kMb);
#endif
}

void releaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
