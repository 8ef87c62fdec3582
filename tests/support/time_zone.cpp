#include "support/time_zone.h"

#include <time.h>

ScopedTimeZone::ScopedTimeZone(const char* tz)
    : m_old(qgetenv("TZ")) {
    qputenv("TZ", tz);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (m_old.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", m_old);
    tzset();
}
