#include "core/utils/page_prefault.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

bool mapPages(const void* begin, std::size_t length) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = std::uintptr_t(begin) & ~(page - 1);
    const std::uintptr_t end = std::uintptr_t(begin) + length;
    if (length == 0 || end <= first)
        return false;
    // Fails where the range is no longer mapped or the kernel is older.
    return madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
#else
    (void)begin;
    (void)length;
    return false;
#endif
}

void makePagesPresent(const void* begin, std::size_t length) {
    if (!mapPages(begin, length))
        return;
    // One byte of every page, each inside the range itself.
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t end = std::uintptr_t(begin) + length;
    (void)*static_cast<const volatile char*>(begin);
    for (std::uintptr_t p = (std::uintptr_t(begin) & ~(page - 1)) + page; p < end; p += page)
        (void)*reinterpret_cast<const volatile char*>(p);
}
