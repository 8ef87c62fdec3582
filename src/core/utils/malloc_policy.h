#pragma once

// How the process's allocator keeps memory, set first thing in main() (and by the benches that
// stand for the program).
//
// Every thread keeps its own arena, so that threads busy at start-up (fonts, the secret store,
// the cipher library, the icon) do not queue for one lock with the UI thread. Rows are built on
// the store's worker thread and freed on the UI thread: an arena that handed freed memory back
// to the system at once would fault it in again for the next list, which made listing a
// workspace two to three times slower than reading the same rows on one thread. So arenas keep
// freed memory for reuse up to a bound, and lists of up to that size come from the arenas rather
// than from mappings of their own. The heap the start grows into is made present ahead, on a
// thread of its own, rather than page by page as the start first touches it.
void setUpMallocPolicy();
