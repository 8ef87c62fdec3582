/*
 * Computes the stopwatch's times and turns stored runs into history entries in local time.
 * Durations go through wholeSecondsBetween, which compares epoch milliseconds, so the two instants
 * may be in different time zones. The net time of a run and the time since an attachment are then
 * clamped to 0..maxSeconds.
 */
#include "features/timer/models/timer_models.h"

#include "core/database/tables/timer.h"
#include "core/utils/duration_text.h"

#include <algorithm>

HistoryEntry HistoryEntry::of(const TimerHistoryData& run) {
    HistoryEntry entry;
    entry.id = run.id;
    entry.date = run.date.toLocal();
    entry.startTime = run.startTime.toLocal();
    entry.totalSeconds = run.totalSeconds;
    if (run.uploadTime)
        entry.uploadTime = run.uploadTime->toLocal();
    return entry;
}

QString timerStateText(TimerState state) {
    switch (state) {
    case TimerState::initial:
        return QStringLiteral("TimerState.initial");
    case TimerState::running:
        return QStringLiteral("TimerState.running");
    // Leaves the switch for the return below, so the function has a result on every path.
    case TimerState::paused:
        break;
    }
    return QStringLiteral("TimerState.paused");
}

qint64 TimerPauseModel::durationSeconds() const {
    return resumeTime ? TimerRules::wholeSecondsBetween(stopTime, *resumeTime) : 0;
}

qint64 TimerRun::netSeconds(const QDateTime& now) const {
    qint64 closed = 0;
    std::optional<QDateTime> openStart;
    for (const TimerPauseModel& pause : pauses) {
        if (pause.resumeTime)
            closed += pause.durationSeconds();
        else
            openStart = pause.stopTime;
    }
    // An open break freezes the count at its start. Start 10:00:00, closed break 10:10:00 to
    // 10:15:00, open break from 10:30:00: 1800 - 300 = 1500 seconds, whatever now is.
    const QDateTime end = openStart.value_or(now);
    // A clock set back to before the start gives a negative difference, which becomes 0.
    return std::clamp<qint64>(TimerRules::wholeSecondsBetween(startTime, end) - closed, 0,
                              TimerRules::maxSeconds);
}

bool TimerData::hasSelection() const {
    return std::any_of(history.cbegin(), history.cend(), [](const HistoryEntry& e) { return e.isSelected; });
}

namespace TimerRules {
qint64 wholeSecondsBetween(const QDateTime& from, const QDateTime& to) {
    return (to.toMSecsSinceEpoch() - from.toMSecsSinceEpoch()) / 1000;
}

QDateTime dayStart(const QDate& date) {
    // Where a clock change skips midnight, startOfDay gives the first moment that exists on that
    // day.
    return date.startOfDay();
}

QString clockText(qint64 seconds) {
    return formatDuration(seconds).replace(QLatin1Char(':'), QStringLiteral("  :  "));
}

qint64 elapsedSince(const QDateTime& start, const QDateTime& now) {
    return std::clamp<qint64>(wholeSecondsBetween(start, now), 0, maxSeconds);
}

QString timeOfDay(const QDateTime& at) {
    return at.toLocalTime().time().toString(QStringLiteral("HH:mm:ss"));
}
} // namespace TimerRules
