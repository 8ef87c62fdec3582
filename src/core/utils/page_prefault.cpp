#include "core/utils/page_prefault.h"

#include <algorithm>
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
    // A piece at a time: while the kernel maps a piece, the process's other threads cannot map
    // or unmap memory (a thread's start does), so they wait for one piece at most, not the whole.
    constexpr std::uintptr_t kPiece = 256 * 1024;
    for (std::uintptr_t at = first; at < end; at += kPiece) {
        // Fails where the range is no longer mapped or the kernel is older.
        if (madvise(reinterpret_cast<void*>(at), std::min(kPiece, end - at), MADV_POPULATE_WRITE) != 0)
            return false;
    }
    return true;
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
