/*
 * Turns clock readings into ids that keep rising within one source, even across threads.
 */
#include "core/utils/id_source.h"

#include "core/utils/clock.h"

#include <algorithm>

IdSource::IdSource(const Clock* clock)
    : _clock(clock) {
}

qint64 IdSource::nextValue() {
    const qint64 now = (_clock ? *_clock : Clock::current()).nowMs();
    QMutexLocker lock(&_mutex);
    // A clock set back still gives a higher value: last 1000, now 990 gives 1001.
    _last = std::max(now, _last + 1);
    return _last;
}

QString IdSource::next(const QString& prefix) {
    return prefix + QString::number(nextValue());
}

IdSource& IdSource::instance() {
    static IdSource source;
    return source;
}
