#pragma once

class AppDatabase;

namespace TestSupport {
// Lets whatever was set off finish: the events already posted, every job already given to the
// store's worker and the continuations that follow them, a few links deep. A check that
// something did not happen sees the end of what could have made it happen, without waiting on
// the clock.
void settle(AppDatabase& db);
} // namespace TestSupport
