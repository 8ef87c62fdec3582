#include "core/utils/malloc_policy.h"

#ifdef __GLIBC__
#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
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
    // of its own has the kernel make those pages present in one call while the start goes on.
    // Freed, the block stays in the heap (it is far below the trim threshold) and the start's
    // allocations are carved from it; making a page present does not change what it holds, so
    // pages already in use meanwhile are left as they are. Where the kernel does not know the
    // call, nothing changes.
    constexpr std::size_t kStartHeap = 3 * kMb;
    void* block = malloc(kStartHeap);
    if (!block)
        return;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (std::uintptr_t(block) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(block) + kStartHeap) & ~(page - 1);
    free(block);
#ifdef MADV_POPULATE_WRITE
    std::thread([begin, end] {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    }).detach();
#endif
#endif
}
