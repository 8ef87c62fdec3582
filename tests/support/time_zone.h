#pragma once

#include <QByteArray>

// Sets the process time zone (TZ) for its lifetime, so local-time logic can be checked under
// several zones in one run.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QByteArray _old;
};
