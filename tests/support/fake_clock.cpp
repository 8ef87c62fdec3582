/*
 * Makes the new object the current clock; destruction sets null, not whatever clock was current
 * before.
 */
#include "support/fake_clock.h"

FakeClock::FakeClock(qint64 ms)
    : _ms(ms) {
    Clock::setCurrent(this);
}

FakeClock::FakeClock(const QDateTime& at)
    : FakeClock(at.toMSecsSinceEpoch()) {
}

FakeClock::~FakeClock() {
    Clock::setCurrent(nullptr);
}
