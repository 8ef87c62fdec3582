#pragma once

#include <QMutex>
#include <QString>

class Clock;

// Makes the ids of records created on this device: the kind's prefix followed by the decimal
// milliseconds of the clock, made strictly increasing so that two records made within the same
// millisecond never share an id (value = max(now, last + 1)).
class IdSource {
public:
    explicit IdSource(const Clock* clock = nullptr);

    QString next(const QString& prefix = QString());
    qint64 nextValue();

    // The process-wide source every feature uses.
    static IdSource& instance();

private:
    const Clock* _clock;
    QMutex _mutex;
    qint64 _last = 0;
};
