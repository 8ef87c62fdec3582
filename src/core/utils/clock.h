#pragma once

#include <QDateTime>

// The one source of "now" for the whole application. Nothing else reads the system clock, so
// tests can put a FakeClock in place with Clock::setCurrent().
class Clock {
public:
    virtual ~Clock() = default;

    // Local wall-clock time.
    virtual QDateTime now() const;
    // Milliseconds since the Unix epoch.
    virtual qint64 nowMs() const;
    // Whole seconds since the Unix epoch (fraction dropped).
    qint64 nowSecs() const { return nowMs() / 1000; }

    static Clock& current();
    // Replaces the process-wide clock; nullptr restores the system clock. Not owned.
    static void setCurrent(Clock* clock);
};
