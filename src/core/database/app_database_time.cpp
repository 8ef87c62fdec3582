/*
 * Computes pause lengths and reads timer history and per-timeline totals. Rows are loaded through
 * the shared query helpers, and the arithmetic is done here rather than in SQL.
 */
#include "core/database/app_database.h"
#include "core/utils/clock.h"

QCoro::Task<> AppDatabase::updatePauseResume(QString pauseId, QDateTime resumeTime) {
    QCoro::Task<std::optional<TimerPause>> pending = getById<TimerPause>(pauseId);
    const std::optional<TimerPause> stored = co_await std::move(pending);
    if (!stored)
        co_return;
    // The stored stop time has whole seconds while the resume time keeps its fraction, which
    // counts toward the length before it is truncated.
    const qint64 lengthMs = resumeTime.toMSecsSinceEpoch() - stored->stopTime.toMSecsSinceEpoch();
    // Starting from the stored row carries its other columns through the replacement.
    TimerPausesCompanion c = changeSetOf(*stored);
    c.resumeTime = DbDateTime(resumeTime);
    // Integer division drops the fraction: a stop at 10:00:00 and a resume at 10:00:05.900 give
    // 5900 ms, stored as 5.
    c.durationSeconds = lengthMs / 1000;
    c.needsPush = true;
    c.updatedAt = DbDateTime(Clock::current().now());
    QCoro::Task<bool> replacing = replaceRow(std::move(c));
    co_await std::move(replacing);
}

QCoro::Task<QList<TimerHistoryData>>
AppDatabase::getTimerHistoryForDate(const QDateTime& date, const std::optional<QString>& userId) {
    Query<TimerHistoryData> q;
    q.where(TimerHistoryTable::date, DbDateTime(date));
    // Without a user id, the rows of all users for that date are returned.
    if (userId)
        q.where(TimerHistoryTable::userId, *userId);
    return select(std::move(q));
}

QCoro::Task<qint64> AppDatabase::getTotalElapsedForTimeline(QString timelineId) {
    QCoro::Task<QList<TimerTimeline>> pending = getTimerTimelinesForTimeline(timelineId);
    const QList<TimerTimeline> rows = co_await std::move(pending);
    // A timeline without rows totals 0.
    qint64 total = 0;
    for (const TimerTimeline& r : rows)
        total += r.elapsedSeconds;
    co_return total;
}
