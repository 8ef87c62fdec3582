#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One day's tracked time: the day key and the seconds of that day's runs.
struct HomeActivity {
    QString date;
    qint64 totalSeconds = 0;
    friend bool operator==(const HomeActivity&, const HomeActivity&) = default;
};

// Two parallel lists: day keys and the tracked seconds of each day, newest day first. Both
// empty means there is nothing to draw.
struct ChartData {
    QList<QString> labels;
    QList<double> values;
    bool isEmpty() const { return labels.isEmpty(); }
    friend bool operator==(const ChartData&, const ChartData&) = default;
};

// One day of the 14-day strip.
struct DayActivity {
    QDateTime date;
    qint64 seconds = 0;

    // "M", "T", "W", "T", "F", "S", "S" for Monday to Sunday.
    QString dayShort() const;
    // "45m" below an hour, else "1:05h".
    QString timeFormatted() const;
    // Whether the day is the clock's current local day.
    bool isToday() const;
    friend bool operator==(const DayActivity&, const DayActivity&) = default;
};
