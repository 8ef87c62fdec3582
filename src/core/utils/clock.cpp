/*
 * Reads the system time behind a replaceable process-wide pointer; now() is built on nowMs(), so
 * overriding nowMs() shifts both.
 */
#include "core/utils/clock.h"

namespace {
Clock g_systemClock;
Clock* g_current = &g_systemClock;
} // namespace

QDateTime Clock::now() const {
    return QDateTime::fromMSecsSinceEpoch(nowMs());
}

qint64 Clock::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

Clock& Clock::current() {
    return *g_current;
}

void Clock::setCurrent(Clock* clock) {
    g_current = clock ? clock : &g_systemClock;
}
