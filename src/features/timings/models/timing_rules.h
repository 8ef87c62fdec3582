#pragma once

#include "features/timings/models/timing_model.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The arithmetic behind the timings tab, its slot grid and the timing editor: day keys, the
// three views, lanes, occupied cells, edge dragging in whole-slot steps and durations.
namespace TimingRules {

// Measures of the slot grid, in logical pixels.
inline constexpr int slotWidth = 80;
inline constexpr int lanePitch = 48;
inline constexpr int cellHeight = 44;
inline constexpr int headingHeight = 32;
inline constexpr int handleWidth = 22;
inline constexpr int longPressMs = 500;

enum class ViewMode { Day, Month, Year };

// "2025-03-07": year without padding, two-digit month and day.
QString dayKey(const QDate& date);
// A day key as given ("^\d{4}-\d{2}-\d{2}$"), else the day of an ISO-8601 date or date-time
// (an offset counts in UTC), else today's key.
QString normalizeDate(const QString& text, const QDate& today);
// The date of a day key, invalid when the text is not one.
QDate dateOfKey(const QString& key);

struct SlotConfig {
    int slotCount = 0;
    QStringList labels;
    bool operator==(const SlotConfig&) const = default;
};
// Day: 24 hours named by their start, "00".."23"; month: the days of the date's month; year:
// "Jan".."Dec".
SlotConfig slotConfig(ViewMode view, const QDate& date);
// "Mar 7, 2025", "Mar 2025" or "2025".
QString formatDateDisplay(ViewMode view, const QDate& date);
// Next or previous step of a view: the 1st of January of the year, the 1st of the month, or the
// calendar day (never a fixed 86,400 seconds, so a daylight-saving change neither repeats nor
// skips a day).
QDate stepDate(ViewMode view, const QDate& date, int direction);

// The range of the date picker: 1 January 2020 to 1 January 2030, widened so that it always
// holds today and the selected date.
struct DateRange {
    QDate first;
    QDate last;
    bool operator==(const DateRange&) const = default;
};
DateRange datePickerRange(const QDate& today, const QDate& selected);

// First fit in list order over the stored slots: one lane per timing, so that two timings that
// share a slot never share a lane.
QList<int> assignLanes(const QList<TimingModel>& timings);
// Rows of the grid: the highest lane plus two, so that one empty lane always stays below.
int rowCount(const QList<int>& lanes);

struct SlotSpan {
    int start = 0;
    int end = 0;
    bool operator==(const SlotSpan&) const = default;
};
// The slots a card covers with its pending edge changes, kept on the grid.
SlotSpan effectiveSlots(int startSlot, int endSlot, int startDelta, int endDelta, int slotCount);
// Texts "slot-lane" of every covered cell.
QString cellKey(int slot, int lane);

// Adds dx to an edge's remainder and takes whole slot steps out of it (truncated toward zero):
// 100 px gives one step and keeps 20.
int accumulate(double& remainder, double dx);
// Whether a pending start or end change keeps the stored slots in order and on the grid.
bool startDeltaFits(int startSlot, int endSlot, int delta);
bool endDeltaFits(int startSlot, int endSlot, int delta, int slotCount);
// The slots saved when an edge drag ends.
int resizedStart(int startSlot, int endSlot, int delta);
int resizedEnd(int startSlot, int endSlot, int delta, int slotCount);
// A timing dropped on a slot keeps its span.
SlotSpan placedAt(const TimingModel& timing, int slot);
// Width of the card carried by the pointer: the span's slots, 80 to 500 px.
int feedbackWidth(int span);
// The slot a carried card is dropped on: the column nearest to the card's leading edge (its left
// edge, its right edge in right-to-left grids), where the card is drawn at the pointer less the
// point it was grabbed at. x values are in grid pixels from the grid's left edge; the result
// keeps a `span`-slot timing on the grid.
int dropSlot(int pointerX, int grabX, int cardWidth, int span, int slotCount, bool rightToLeft);

// Slots of the day view are its hours: slot h runs from h:00 to h+1:00.
// The hours a timing from start to stop covers: the start's hour to the hour the stop falls in
// (a stop on the hour closes the hour before); a stop before the start runs to the end of the
// day. Nothing when the times do not read as "HH:MM" or "HH:MM:SS" or are equal.
std::optional<SlotSpan> slotsForTimes(const QString& timeStart, const QString& timeStop);
struct TimeSpan {
    QString start;
    QString stop;
    bool operator==(const TimeSpan&) const = default;
};
// The times of a timing placed on, moved to or resized to `next`: times that agreed with the
// previous slots keep their minutes (a move shifts both by whole hours, a resize sets only the
// edge that moved to its hour); other times become the hours of `next`. The end of the day's last
// hour is "23:59:59".
TimeSpan timesForSlots(const std::optional<QString>& timeStart, const std::optional<QString>& timeStop,
                       std::optional<SlotSpan> previous, SlotSpan next);
// The times a timing covers, to the minute ("09:15–11:00"): its own when they fall in its slots,
// else the hours of its slots; an unslotted timing's own. Empty when it has none.
QString timesText(const TimingModel& timing);
// Seconds a timing plans: from its times when they form a span, else its hours when slotted, else 0.
qint64 plannedSeconds(const TimingModel& timing);

// One day of a month or year view: how many timings it holds and the time they plan.
struct DaySummary {
    QDate date;
    int count = 0;
    qint64 seconds = 0;
    bool operator==(const DaySummary&) const = default;
};
// The days that hold timings, earliest first.
QList<DaySummary> summarizeByDay(const QList<TimingModel>& timings);
// The key prefix of a view's period: "2025-03" for a month, "2025" for a year, the day key for a day.
QString periodKey(ViewMode view, const QDate& date);

// The time from start to stop "HH:MM:SS"; a stop before the start runs past midnight. Parts
// that are missing or not numbers count as 0.
QString calculateDuration(const QString& timeStart, const QString& timeStop);
} // namespace TimingRules
