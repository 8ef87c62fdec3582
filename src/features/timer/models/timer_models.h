#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct TimerHistoryData;

// The stopwatch of one workspace: no run, a run being timed, or a run in a break.
enum class TimerState { initial, running, paused };
QString timerStateText(TimerState state);

// One break of a run; open while it has no resume time.
struct TimerPauseModel {
    QString id;
    QDateTime stopTime;
    std::optional<QDateTime> resumeTime;

    // Whole seconds from the break's start to its end (truncated), 0 while open.
    qint64 durationSeconds() const;
    bool operator==(const TimerPauseModel&) const = default;
};

// The run being timed.
struct TimerRun {
    QString runId;
    QDateTime startTime;
    QList<TimerPauseModel> pauses;

    // Net seconds at `now`: wall time since the start, up to the open break if there is one,
    // minus the closed breaks, kept within 0..999999.
    qint64 netSeconds(const QDateTime& now) const;
    bool operator==(const TimerRun&) const = default;
};

// A timeline attached to the current run, kept in memory until upload.
struct ActiveTimeline {
    QString id;
    QString timelineId;
    QString title;
    QDateTime startTime;
    bool operator==(const ActiveTimeline&) const = default;
};

// One uploaded run as listed in today's history.
struct HistoryEntry {
    QString id;
    // Local midnight of the run's start day.
    QDateTime date;
    QDateTime startTime;
    qint64 totalSeconds = 0;
    std::optional<QDateTime> uploadTime;
    bool isSelected = false;

    // A stored run, in local time, not selected.
    static HistoryEntry of(const TimerHistoryData& run);
    bool operator==(const HistoryEntry&) const = default;
};

// The immutable timer of one workspace.
struct TimerData {
    TimerState state = TimerState::initial;
    qint64 displaySeconds = 0;
    std::optional<TimerRun> currentRun;
    QList<ActiveTimeline> activeTimelines;
    QList<HistoryEntry> history;

    bool hasSelection() const;
    bool operator==(const TimerData&) const = default;
};

namespace TimerRules {
inline constexpr qint64 maxSeconds = 999999;
// Whole seconds from one instant to another, truncated toward zero; from epoch milliseconds,
// so a daylight-saving change neither adds nor removes an hour.
qint64 wholeSecondsBetween(const QDateTime& from, const QDateTime& to);
// Local midnight of a day, the start of the history day of a run.
QDateTime dayStart(const QDate& date);
// "HH  :  MM  :  SS" of the big clock, "HH:MM:SS" elsewhere; hours may have more digits.
QString clockText(qint64 seconds);
// Seconds since an attachment, within 0..999999.
qint64 elapsedSince(const QDateTime& start, const QDateTime& now);
// A time of day "HH:MM:SS".
QString timeOfDay(const QDateTime& at);
} // namespace TimerRules
