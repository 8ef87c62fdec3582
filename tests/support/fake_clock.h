#pragma once

#include "core/utils/clock.h"

// A clock that stands still until the test moves it. Installs itself as the process clock for
// its lifetime.
class FakeClock final : public Clock {
public:
    explicit FakeClock(qint64 ms = 1'700'000'000'000);
    explicit FakeClock(const QDateTime& at);
    ~FakeClock() override;
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    qint64 nowMs() const override { return _ms; }

    void setMs(qint64 ms) { _ms = ms; }
    void set(const QDateTime& at) { _ms = at.toMSecsSinceEpoch(); }
    void advanceMs(qint64 ms) { _ms += ms; }
    void advanceSecs(qint64 s) { _ms += s * 1000; }

private:
    qint64 _ms;
};
