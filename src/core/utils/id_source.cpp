#include "core/utils/id_source.h"

#include "core/utils/clock.h"

#include <algorithm>

IdSource::IdSource(const Clock* clock)
    : m_clock(clock) {
}

qint64 IdSource::nextValue() {
    const qint64 now = (m_clock ? *m_clock : Clock::current()).nowMs();
    QMutexLocker lock(&m_mutex);
    m_last = std::max(now, m_last + 1);
    return m_last;
}

QString IdSource::next(const QString& prefix) {
    return prefix + QString::number(nextValue());
}

IdSource& IdSource::instance() {
    static IdSource source;
    return source;
}
