#pragma once

#include "features/home/models/home_activity.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Pure rules of the per-day totals, the 14-day strip and the texts of the time charts.
namespace HomeRules {

// "2025-03-07": the year unpadded, the month and the day as two digits, of the local date.
QString formatDateKey(const QDateTime& date);
QString formatDateKey(const QDate& date);
// The calendar date of a day key, or none when the text is not one.
std::optional<QDate> parseDayKey(const QString& key);
// Local midnight of a day key's date; invalid when the key does not parse. On a day whose
// midnight is skipped by a clock change, the first valid local time of that day.
QDateTime localMidnight(const QString& key);
QDateTime localMidnight(const QDate& date);

// Sums the seconds per local day, newest day first (descending text order of the keys).
// Each input pair is a run date (an instant) and seconds.
QList<HomeActivity> totalsByDay(const QList<QPair<QDateTime, qint64>>& rows);

// The chart series of the totals narrowed by the day filter: empty = every day, one key = that
// day, two or more = the inclusive range between the first two (as text).
ChartData chartDataFor(const QList<HomeActivity>& activities, const QList<QString>& selectedDates);

// The 14 calendar days ending today (oldest first), each with its tracked seconds. Days step by
// the calendar, so a clock change inside the window neither skips nor repeats a day.
QList<DayActivity> lastDaysActivities(const QList<HomeActivity>& activities, const QDateTime& now,
                                      int days = 14);

// The seven most recent entries of a series, oldest first (all of them when fewer).
ChartData chartPoints(const ChartData& series, int count = 7);

// "1h 30m", "1h 0m", "2m".
QString formatDurationShort(qint64 seconds);
// "5 Mar" of a day key; the key itself when it does not parse.
QString formatDateLabel(const QString& key);
// "Mon" ... "Sun" of a day key; empty when it does not parse.
QString dayOfWeek(const QString& key);
// "Mo" ... "Su" of a day key; empty when it does not parse.
QString dayOfWeekTwoLetters(const QString& key);
// "09:05:03": the local hour, minute and second.
QString clockText(const QDateTime& time);

} // namespace HomeRules
