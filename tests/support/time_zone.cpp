/*
 * Swaps TZ and later puts the old value back, calling tzset() after each change so that the C
 * library takes it up.
 */
#include "support/time_zone.h"

#include <time.h>

ScopedTimeZone::ScopedTimeZone(const char* tz)
    : _old(qgetenv("TZ")) {
    qputenv("TZ", tz);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (_old.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", _old);
    tzset();
}
