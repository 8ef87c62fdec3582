#include "core/utils/page_prefault.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

void makePagesPresent(const void* begin, std::size_t length) {
#ifdef __linux__
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = std::uintptr_t(begin) & ~(page - 1);
    const std::uintptr_t end = std::uintptr_t(begin) + length;
    if (length == 0 || end <= first)
        return;
#ifdef MADV_POPULATE_WRITE
    // Fails (and nothing happens) where the range is no longer mapped or the kernel is older.
    if (madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) != 0)
        return;
#endif
    // One byte of every page, each inside the range itself.
    (void)*static_cast<const volatile char*>(begin);
    for (std::uintptr_t p = first + page; p < end; p += page)
        (void)*reinterpret_cast<const volatile char*>(p);
#else
    (void)begin;
    (void)length;
#endif
}
