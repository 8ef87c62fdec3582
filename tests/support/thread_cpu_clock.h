#pragma once

#include <QtGlobal>
#include <ctime>

namespace TestSupport {
// The calling thread's own CPU time, in ms. A bound on work is judged by it rather than by the
// wall clock: on a machine busy with other work the thread also waits for a core, which says
// nothing about the work itself.
inline qint64 threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}
} // namespace TestSupport
