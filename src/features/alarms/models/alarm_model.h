#pragma once

#include <QList>
#include <QString>
#include <optional>

// One alarm as listed. Days are weekday numbers, 0 = Sunday ... 6 = Saturday.
struct AlarmModel {
    QString id;
    QString title;
    QString time;
    QList<int> daysOfWeek;
    bool isEnabled = true;
    bool vibrate = true;
    bool snooze = true;
    // Path of a sound file; none = the built-in sound.
    std::optional<QString> ringtone;

    bool operator==(const AlarmModel&) const = default;
};
