/*
 * Pure calculations that turn stored texts, dates and slot numbers into one another for the
 * timings grid. Times pass through readTime, which accepts or rejects a text, and slotsForTimes
 * builds on it to map times to hour slots; timesForSlots goes the other way. The display and
 * summary functions use slotsForTimes as their check before they read a time without testing it
 * again. Slots are zero-based and a span includes both ends, so a length is end minus start plus
 * one. No results are kept between calls: only accumulate changes a value of its caller, and month
 * names follow the default locale.
 */
#include "features/timings/models/timing_rules.h"

#include "core/utils/duration_text.h"

#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>

namespace TimingRules {
namespace {
// The month's short name in the interface language: the application sets the default locale
// to the chosen language.
QString shortMonthName(int month) {
    return QLocale().monthName(month, QLocale::ShortFormat);
}

QString twoDigits(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Seconds since midnight of "HH:MM" or "HH:MM:SS", nothing for anything else.
std::optional<int> readTime(const QString& text) {
    // The hour may have one digit, minutes and seconds need two: "9:05" reads as 32700, "9:5" is
    // refused.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    const int sec = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (h > 23 || min > 59 || sec > 59)
        return std::nullopt;
    return h * 3600 + min * 60 + sec;
}

// Expects 0 to 86399. 86400 would give "24:00:00", which readTime refuses, so timesForSlots caps a
// stop at the end of the day before it gets here.
QString clockText(int seconds) {
    return twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits(seconds / 60 % 60) + QLatin1Char(':') +
           twoDigits(seconds % 60);
}

// Lenient counterpart of readTime, used for durations: ranges are not checked and a bad part
// counts as 0, so "9:x:30" gives 32430.
int secondsOfDay(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    int total = 0;
    const int weights[3] = {3600, 60, 1};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int value = i < parts.size() ? parts.at(i).trimmed().toInt(&ok) : 0;
        total += (ok ? value : 0) * weights[i];
    }
    return total;
}
} // namespace

QString dayKey(const QDate& date) {
    return QString::number(date.year()) + QLatin1Char('-') + twoDigits(date.month()) + QLatin1Char('-') +
           twoDigits(date.day());
}

QString normalizeDate(const QString& text, const QDate& today) {
    static const QRegularExpression key(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // Only the shape is tested. Whether the day exists in the calendar is decided by dateOfKey.
    if (key.match(text).hasMatch())
        return text;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (parsed.isValid()) {
        // A text with an offset names an instant; its day is the one in UTC.
        if (parsed.timeSpec() == Qt::OffsetFromUTC || parsed.timeSpec() == Qt::UTC)
            parsed = parsed.toUTC();
        // "2025-03-07T23:30:00-05:00" is 04:30 UTC on the next day and gives "2025-03-08"; without
        // the offset the day stays the 7th.
        return dayKey(parsed.date());
    }
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid())
        return dayKey(date);
    return dayKey(today);
}

QDate dateOfKey(const QString& key) {
    // The year takes any number of digits because dayKey does not pad it. Month and year keys such
    // as "2025-03" do not match, and TimingsNotifier::readPeriod relies on that to tell a day from
    // a longer period.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch m = pattern.match(key);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

SlotConfig slotConfig(ViewMode view, const QDate& date) {
    SlotConfig config;
    switch (view) {
    case ViewMode::Day:
        config.slotCount = 24;
        break;
    case ViewMode::Month:
        config.slotCount = date.daysInMonth();
        break;
    case ViewMode::Year:
        config.slotCount = 12;
        for (int month = 1; month <= 12; ++month)
            config.labels << shortMonthName(month);
        return config;
    }
    // Slot 0 is labelled "00" in the day view but "1" in the month view, as hours count from 0 and
    // days from 1.
    for (int i = 1; i <= config.slotCount; ++i)
        config.labels << (view == ViewMode::Day ? twoDigits(i - 1) : QString::number(i));
    return config;
}

QString formatDateDisplay(ViewMode view, const QDate& date) {
    const QString month = shortMonthName(date.month());
    switch (view) {
    case ViewMode::Day:
        return month + QLatin1Char(' ') + QString::number(date.day()) + QStringLiteral(", ") +
               QString::number(date.year());
    case ViewMode::Month:
        return month + QLatin1Char(' ') + QString::number(date.year());
    case ViewMode::Year:
        break;
    }
    return QString::number(date.year());
}

QDate stepDate(ViewMode view, const QDate& date, int direction) {
    switch (view) {
    case ViewMode::Year:
        return QDate(date.year() + direction, 1, 1);
    case ViewMode::Month: {
        // Counting from the 1st makes every step land on a 1st: 31 January goes to 1 February, not
        // to the last day of February.
        const QDate first(date.year(), date.month(), 1);
        return first.addMonths(direction);
    }
    case ViewMode::Day:
        break;
    }
    return date.addDays(direction);
}

DateRange datePickerRange(const QDate& today, const QDate& selected) {
    DateRange range{QDate(2020, 1, 1), QDate(2030, 1, 1)};
    for (const QDate& d : {today, selected}) {
        // An invalid QDate sorts before valid ones, so without this test std::min would make it
        // the start of the range.
        if (!d.isValid())
            continue;
        range.first = std::min(range.first, d);
        range.last = std::max(range.last, d);
    }
    return range;
}

QList<int> assignLanes(const QList<TimingModel>& timings) {
    // Holds the last covered slot of each lane. Ends are inclusive, so a lane is free only when
    // its end lies strictly before the new start: spans 0-2, 2-3 and 3-4 get lanes 0, 1 and 0.
    QList<int> laneEnds;
    QList<int> lanes;
    lanes.reserve(timings.size());
    for (const TimingModel& t : timings) {
        int lane = 0;
        while (lane < laneEnds.size() && laneEnds.at(lane) >= t.startSlot)
            ++lane;
        if (lane == laneEnds.size())
            laneEnds << t.endSlot;
        else
            laneEnds[lane] = t.endSlot;
        lanes << lane;
    }
    return lanes;
}

int rowCount(const QList<int>& lanes) {
    int highest = 0;
    for (int lane : lanes)
        highest = std::max(highest, lane);
    // Lanes count from 0, so one is added for the count and one for the spare row. An empty list
    // therefore still gives two rows.
    return highest + 2;
}

SlotSpan effectiveSlots(int startSlot, int endSlot, int startDelta, int endDelta, int slotCount) {
    const int last = std::max(0, slotCount - 1);
    // The start is settled first and then bounds the end, so the span cannot turn over: 22-23 with
    // a start change of 5 on 24 slots becomes 23-23. A grid without slots gives 0-0.
    const int start = std::clamp(startSlot + startDelta, 0, last);
    const int end = std::clamp(endSlot + endDelta, start, std::max(start, last));
    return {start, end};
}

QString cellKey(int slot, int lane) {
    return QString::number(slot) + QLatin1Char('-') + QString::number(lane);
}

// The caller must keep the same remainder through one drag, or small movements are lost. Leftward
// works alike: a remainder of 20 and a dx of -110 give -1 step and leave -10.
int accumulate(double& remainder, double dx) {
    remainder += dx;
    const int steps = int(remainder / slotWidth);
    if (steps == 0)
        return 0;
    remainder -= steps * double(slotWidth);
    return steps;
}

bool startDeltaFits(int startSlot, int endSlot, int delta) {
    const int candidate = startSlot + delta;
    return candidate >= 0 && candidate <= endSlot;
}

bool endDeltaFits(int startSlot, int endSlot, int delta, int slotCount) {
    const int candidate = endSlot + delta;
    return candidate >= startSlot && candidate < slotCount;
}

int resizedStart(int startSlot, int endSlot, int delta) {
    // std::clamp needs its lower bound not above the upper one; the max keeps that true for a
    // negative end. resizedEnd guards its upper bound in the same way.
    return std::clamp(startSlot + delta, 0, std::max(0, endSlot));
}

int resizedEnd(int startSlot, int endSlot, int delta, int slotCount) {
    return std::clamp(endSlot + delta, startSlot, std::max(startSlot, slotCount - 1));
}

SlotSpan placedAt(const TimingModel& timing, int slot) {
    // Slots 3-5 placed at 10 become 10-12. Nothing is clamped here, so the slot should already
    // leave room for the span, as one from dropSlot does.
    return {slot, timing.endSlot + slot - timing.startSlot};
}

int feedbackWidth(int span) {
    return std::clamp(slotWidth * span, 80, 500);
}

int dropSlot(int pointerX, int grabX, int cardWidth, int span, int slotCount, bool rightToLeft) {
    const int left = pointerX - grabX;
    // Rounded to the nearest column boundary: a card more than half over a column lands in it.
    // Offset by the grid's width so that the division rounds down left of the grid too.
    const int lead = rightToLeft ? left + cardWidth : left;
    // With slots 80 wide, a left edge at 170 on 24 slots gives (170 + 40 + 1920) / 80 - 24 = 2.
    // Right to left, a card 160 wide at the same place leads with 330, which gives boundary 4,
    // visual column 3 and slot 20.
    const int boundary = (lead + slotWidth / 2 + slotWidth * slotCount) / slotWidth - slotCount;
    const int visual = rightToLeft ? boundary - 1 : boundary;
    const int slot = rightToLeft ? slotCount - 1 - visual : visual;
    return std::clamp(slot, 0, std::max(0, slotCount - std::max(1, span)));
}

std::optional<SlotSpan> slotsForTimes(const QString& timeStart, const QString& timeStop) {
    const std::optional<int> start = readTime(timeStart);
    const std::optional<int> stop = readTime(timeStop);
    if (!start || !stop || *start == *stop)
        return std::nullopt;
    const int first = *start / 3600;
    // One second is taken off so that a stop on the hour stays in the hour before: 09:15 to 11:00
    // covers 9 to 10. Equal times were refused above, so stop is at least 1 in this branch.
    const int last = *stop < *start ? 23 : (*stop - 1) / 3600;
    return SlotSpan{first, std::max(first, last)};
}

TimeSpan timesForSlots(const std::optional<QString>& timeStart, const std::optional<QString>& timeStop,
                       std::optional<SlotSpan> previous, SlotSpan next) {
    const auto hour = [](int h) {
        return h >= 24 ? QStringLiteral("23:59:59") : twoDigits(h) + QStringLiteral(":00:00");
    };
    const TimeSpan whole{hour(next.start), hour(next.end + 1)};
    // Past this test both times are known to be readable, which is why they are dereferenced below
    // without a check.
    if (!timeStart || !timeStop || !previous || slotsForTimes(*timeStart, *timeStop) != previous)
        return whole;
    const int start = *readTime(*timeStart);
    const int stop = *readTime(*timeStop);
    const int shift = (next.start - previous->start) * 3600;
    const bool moved = next.end - next.start == previous->end - previous->start;
    // 09:15 to 10:45 in slots 9-10 moved to 13-14 becomes 13:15 to 14:45. An unchanged span also
    // comes this way, with a shift of 0.
    if (moved && stop > start) {
        const int newStop = stop + shift;
        return {clockText(start + shift), newStop >= 86400 ? QStringLiteral("23:59:59") : clockText(newStop)};
    }
    // The same timing resized to 9-12 keeps 09:15 and stops at 13:00. Times that run past midnight
    // always come here, so an edge that moved takes its slot's hour.
    return {next.start == previous->start ? clockText(start) : whole.start,
            next.end == previous->end ? clockText(stop) : whole.stop};
}

QString timesText(const TimingModel& timing) {
    const QString start = timing.timeStart.value_or(QString());
    const QString stop = timing.timeStop.value_or(QString());
    const std::optional<SlotSpan> own = slotsForTimes(start, stop);
    TimeSpan shown{start, stop};
    // An empty own also differs from the slots, so a slotted timing without usable times shows its
    // hours.
    if (timing.slotted && own != SlotSpan{timing.startSlot, timing.endSlot})
        shown = timesForSlots(std::nullopt, std::nullopt, std::nullopt, {timing.startSlot, timing.endSlot});
    else if (!own)
        return {};
    const auto minutes = [](const QString& time) {
        const int seconds = *readTime(time);
        return twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits(seconds / 60 % 60);
    };
    return minutes(shown.start) + QChar(0x2013) + minutes(shown.stop);
}

qint64 plannedSeconds(const TimingModel& timing) {
    if (slotsForTimes(timing.timeStart.value_or(QString()), timing.timeStop.value_or(QString()))) {
        const int start = *readTime(*timing.timeStart);
        // 22:00 to 01:00 counts through midnight as 10800 seconds, although slotsForTimes ends
        // such a span at slot 23.
        int stop = *readTime(*timing.timeStop);
        if (stop < start)
            stop += 86400;
        return stop - start;
    }
    return timing.slotted ? qint64(std::max(0, timing.endSlot - timing.startSlot) + 1) * 3600 : 0;
}

QList<DaySummary> summarizeByDay(const QList<TimingModel>& timings) {
    // QMap keeps its keys sorted, which gives the earliest-first order whatever the order of the
    // input.
    QMap<QDate, DaySummary> days;
    for (const TimingModel& t : timings) {
        const QDate date = dateOfKey(t.date);
        if (!date.isValid())
            continue;
        DaySummary& day = days[date];
        day.date = date;
        ++day.count;
        day.seconds += plannedSeconds(t);
    }
    return days.values();
}

QString periodKey(ViewMode view, const QDate& date) {
    switch (view) {
    case ViewMode::Year:
        return QString::number(date.year());
    case ViewMode::Month:
        return QString::number(date.year()) + QLatin1Char('-') + twoDigits(date.month());
    case ViewMode::Day:
        break;
    }
    return dayKey(date);
}

QString calculateDuration(const QString& timeStart, const QString& timeStop) {
    // "22:00" to "01:30:00" is 91800 - 79200 = 12600 seconds; equal times give zero, not a full
    // day.
    const int start = secondsOfDay(timeStart);
    int stop = secondsOfDay(timeStop);
    if (stop < start)
        stop += 86400;
    return formatDuration(stop - start);
}
} // namespace TimingRules
