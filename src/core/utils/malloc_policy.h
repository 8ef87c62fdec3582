#pragma once

// How the process's allocator keeps freed memory, set first thing in main() (and by the benches
// that stand for the program).
//
// Rows are built on the store's worker thread and freed on the UI thread. The C library gives
// each busy thread an arena of its own and, left to its defaults, hands freed memory at the top
// of an arena back to the system at once and serves large blocks from mappings of their own: a
// list freed that way is faulted in again for the next one, which made listing a workspace two to
// three times slower than reading the same rows on one thread. So freed memory is kept for reuse
// up to a bound, and lists up to that size come from the arenas.
void setUpMallocPolicy();

// Gives the memory freed by a large piece of work (a pull of many records) back to the system:
// the bound above would keep it for reuse, and the process would hold the peak of its largest
// pull from then on. Takes some milliseconds; call it off the window's thread.
void releaseFreedMemory();
