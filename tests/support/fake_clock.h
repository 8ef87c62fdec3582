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

    qint64 nowMs() const override { return m_ms; }

    void setMs(qint64 ms) { m_ms = ms; }
    void set(const QDateTime& at) { m_ms = at.toMSecsSinceEpoch(); }
    void advanceMs(qint64 ms) { m_ms += ms; }
    void advanceSecs(qint64 s) { m_ms += s * 1000; }

private:
    qint64 m_ms;
};
