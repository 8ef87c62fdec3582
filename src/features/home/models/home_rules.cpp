/*
 * Turns timer rows into per-day totals, narrows and reverses them for charts, and formats day
 * keys, dates and clock times as text. Everything meets on the text day key: totalsByDay makes the
 * keys with formatDateKey, chartDataFor compares them as text, lastDaysActivities looks them up,
 * and the label functions read them back through parseDayKey. Series stay newest first until
 * chartPoints turns them round for drawing. Instants are converted to local time before their date
 * is taken, so a run counts for the day the user saw on the clock.
 */
#include "features/home/models/home_rules.h"

#include "core/utils/clock.h"
#include "core/utils/duration_text.h"
#include "core/utils/weekday_text.h"

#include <QHash>
#include <QLocale>
#include <algorithm>

namespace {
// Width 2, base 10, filled with zeros: 3 gives "03" and 12 stays "12". The padding lets keys of
// years with equally many digits sort as text in calendar order.
QString paddedTwoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

QString DayActivity::dayShort() const {
    return QLocale().standaloneDayName(date.date().dayOfWeek(), QLocale::NarrowFormat);
}

QString DayActivity::timeFormatted() const {
    return UnitText::clockHours(seconds);
}

// Both sides are converted to local time first; comparing the dates of two different time zones
// could be a day off near midnight.
bool DayActivity::isToday() const {
    return date.toLocalTime().date() == Clock::current().now().toLocalTime().date();
}

namespace HomeRules {

QString formatDateKey(const QDate& date) {
    return QString::number(date.year()) + QLatin1Char('-') + paddedTwoDigits(date.month()) +
           QLatin1Char('-') + paddedTwoDigits(date.day());
}

QString formatDateKey(const QDateTime& date) {
    return formatDateKey(date.toLocalTime().date());
}

// Reads numbers, not a fixed width, so "2025-3-7" gives the same date as "2025-03-07".
// "2025-02-30" has three good numbers but is refused by isValid().
std::optional<QDate> parseDayKey(const QString& key) {
    const QStringList parts = key.trimmed().split(QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    bool okYear = false, okMonth = false, okDay = false;
    const int year = parts[0].toInt(&okYear);
    const int month = parts[1].toInt(&okMonth);
    const int day = parts[2].toInt(&okDay);
    if (!okYear || !okMonth || !okDay)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QDateTime localMidnight(const QDate& date) {
    return date.startOfDay();
}

// An invalid QDateTime stands for a bad key; loadRunsOfDay tests for it before it asks the store.
QDateTime localMidnight(const QString& key) {
    const std::optional<QDate> date = parseDayKey(key);
    return date ? localMidnight(*date) : QDateTime();
}

// Runs of 100 s and 50 s on 2025-03-07 and one of 30 s on 2025-03-08 give 2025-03-08 with 30, then
// 2025-03-07 with 150. The separate order list records each key once, as the hash has no
// dependable order of its own.
QList<HomeActivity> totalsByDay(const QList<QPair<QDateTime, qint64>>& rows) {
    QHash<QString, qint64> sums;
    QList<QString> order;
    for (const auto& [date, seconds] : rows) {
        const QString key = formatDateKey(date);
        auto it = sums.find(key);
        if (it == sums.end()) {
            sums.insert(key, seconds);
            order << key;
        } else {
            *it += seconds;
        }
    }
    QList<HomeActivity> out;
    out.reserve(order.size());
    for (const QString& key : std::as_const(order))
        out << HomeActivity{key, sums.value(key)};
    std::stable_sort(out.begin(), out.end(),
                     [](const HomeActivity& a, const HomeActivity& b) { return a.date > b.date; });
    return out;
}

// The range needs its earlier key first: with a later key in front no day passes both tests. Keys
// after the second are ignored.
ChartData chartDataFor(const QList<HomeActivity>& activities, const QList<QString>& selectedDates) {
    ChartData out;
    for (const HomeActivity& a : activities) {
        bool keep = true;
        if (selectedDates.size() == 1)
            keep = a.date == selectedDates.first();
        else if (selectedDates.size() >= 2)
            keep = !(a.date < selectedDates.at(0)) && !(a.date > selectedDates.at(1));
        if (!keep)
            continue;
        out.labels << a.date;
        out.values << double(a.totalSeconds);
    }
    return out;
}

// With 14 days, i runs from 13 down to 0, so the first entry is today minus 13 and the last is
// today. A day without an entry in the totals stays in the strip with 0 seconds.
QList<DayActivity> lastDaysActivities(const QList<HomeActivity>& activities, const QDateTime& now, int days) {
    const QDate today = now.toLocalTime().date();
    QList<DayActivity> out;
    out.reserve(days);
    for (int i = days - 1; i >= 0; --i) {
        const QDate day = today.addDays(-i);
        const QString key = formatDateKey(day);
        qint64 seconds = 0;
        for (const HomeActivity& a : activities) {
            if (a.date == key) {
                seconds = a.totalSeconds;
                break;
            }
        }
        out << DayActivity{localMidnight(day), seconds};
    }
    return out;
}

// Expects the newest entry at index 0. From ten entries and a count of 7 it takes indexes 6 down
// to 0, which leaves the newest at the end.
ChartData chartPoints(const ChartData& series, int count) {
    const int n = int(std::min(std::min(series.labels.size(), series.values.size()), qsizetype(count)));
    ChartData out;
    for (int i = n - 1; i >= 0; --i) {
        out.labels << series.labels.at(i);
        out.values << series.values.at(i);
    }
    return out;
}

QString formatDurationShort(qint64 seconds) {
    return UnitText::hoursAndMinutes(seconds);
}

QString formatDateLabel(const QString& key) {
    const std::optional<QDate> date = parseDayKey(key);
    if (!date)
        return key;
    return QString::number(date->day()) + QLatin1Char(' ') +
           QLocale().monthName(date->month(), QLocale::ShortFormat);
}

QString dayOfWeek(const QString& key) {
    const std::optional<QDate> date = parseDayKey(key);
    return date ? WeekdayText::shortName(date->dayOfWeek()) : QString();
}

QString dayOfWeekTwoLetters(const QString& key) {
    const std::optional<QDate> date = parseDayKey(key);
    return date ? WeekdayText::compactName(date->dayOfWeek()) : QString();
}

QString clockText(const QDateTime& time) {
    const QTime t = time.toLocalTime().time();
    return paddedTwoDigits(t.hour()) + QLatin1Char(':') + paddedTwoDigits(t.minute()) + QLatin1Char(':') +
           paddedTwoDigits(t.second());
}

} // namespace HomeRules
