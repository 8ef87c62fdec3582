#pragma once

#include <cstddef>

// Makes the pages of [begin, begin + length) present for the process, so that its first writes
// there do not stop at each page. The kernel maps the pages in one call (where it knows the
// call), then each page is read once, which is what has a virtual machine with shadow page
// tables build its own entry: left to the first write, each of those costs about as much as a
// page fault. Neither step changes what the memory holds; the values read are dropped. Slow
// (milliseconds for megabytes): for a thread of its own.
void makePagesPresent(const void* begin, std::size_t length);

// Only the first step: the kernel maps the pages, nothing of the range is read. Safe on memory
// that may go meanwhile (the call then fails). False where the range, or a part of it, could not
// be mapped.
bool mapPages(const void* begin, std::size_t length);
