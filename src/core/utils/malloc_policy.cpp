#include "core/utils/malloc_policy.h"

#ifdef __GLIBC__
#include "core/utils/page_prefault.h"

#include <malloc.h>
#include <thread>
#endif

void setUpMallocPolicy() {
#ifdef __GLIBC__
    constexpr int kMb = 1 << 20;
    // Blocks under this size come from an arena and go back to it when freed.
    mallopt(M_MMAP_THRESHOLD, 16 * kMb);
    // Free memory at the top of an arena beyond this goes back to the system.
    mallopt(M_TRIM_THRESHOLD, 64 * kMb);

    // The first touch of each page of memory is a page fault, which costs microseconds each
    // (tens in some virtual machines), and a start grows the UI thread's heap by a few
    // megabytes one page at a time. The heap is grown by that much at once instead, and a thread
    // of its own makes those pages present while the start goes on, then frees the block. Freed,
    // it stays in the heap (it is far below the trim threshold) and the start's allocations are
    // carved from it.
    constexpr std::size_t kStartHeap = 3 * kMb;
    void* block = malloc(kStartHeap);
    if (!block)
        return;
    std::thread([block] {
        makePagesPresent(block, kStartHeap);
        free(block);
    }).detach();
#endif
}
