/*
 * Answers dashboard questions with one or two awaited reads on the AppDatabase passed in. Counts
 * and sums go out as hand-written SQL through customSelect, with values bound in the order their
 * placeholders appear, and come back as columns read by position. Typed records come from Query
 * objects handed to select. Where a second read looks records up by ids from the first, a hash
 * restores the first read's order. Nothing is kept between calls.
 */
#include "core/database/dashboard_queries.h"

#include <QHash>
#include <QStringList>

namespace {
// Events carry their owner in the metadata (see UserActivityLogger); metadata that is not JSON
// has none, and such events belong to nobody.
const QString kOwnerMatch =
    QStringLiteral("(CASE WHEN json_valid(\"metadata\") THEN json_extract(\"metadata\", '$._user') END) = ?");

// The table name is pasted into the SQL because a placeholder can only stand for a value, so
// callers must pass a fixed name, not outside text. The strings are taken by value and live in the
// coroutine across the suspension; db is a reference and must outlive the task.
QCoro::Task<int> countIn(AppDatabase& db, QString table, QString workspaceId, std::optional<QString> userId) {
    QString sql =
        QStringLiteral("SELECT COUNT(*) FROM \"") + table + QStringLiteral("\" WHERE \"workspace_id\" = ?");
    QList<SqlValue> args{SqlValue(workspaceId)};
    if (userId) {
        sql += QStringLiteral(" AND \"user_id\" = ?");
        args << SqlValue(*userId);
    }
    QCoro::Task<QList<SqlRow>> reading = db.customSelect(sql, args);
    const QList<SqlRow> rows = co_await std::move(reading);
    co_return rows.isEmpty() ? 0 : int(rows.first().at(0).toInteger());
}
} // namespace

namespace DashboardQueries {

QCoro::Task<QList<ActivityLog>> recentActivityLogsForUser(AppDatabase& db, QString userId, int limit) {
    // The id breaks ties between equal timestamps, so the limit cuts at the same row each time.
    const QString sql = QStringLiteral("SELECT \"id\" FROM \"activity_logs\" WHERE ") + kOwnerMatch +
                        QStringLiteral(" ORDER BY \"timestamp\" DESC, \"id\" DESC LIMIT ?");
    QCoro::Task<QList<SqlRow>> reading = db.customSelect(sql, {SqlValue(userId), SqlValue(qint64(limit))});
    const QList<SqlRow> idRows = co_await std::move(reading);
    QList<QString> ids;
    for (const SqlRow& row : idRows)
        ids << row.at(0).toText();
    if (ids.isEmpty())
        co_return QList<ActivityLog>{};
    Query<ActivityLog> q;
    q.whereIn(ActivityLogsTable::id, ids);
    QCoro::Task<QList<ActivityLog>> selecting = db.select(std::move(q));
    const QList<ActivityLog> rows = co_await std::move(selecting);
    // Back into the order of the ids.
    QHash<QString, ActivityLog> byId;
    for (const ActivityLog& row : rows)
        byId.insert(row.id, row);
    QList<ActivityLog> ordered;
    // An id whose row did not come back from the second read is skipped, so the list can be
    // shorter than the limit.
    for (const QString& id : std::as_const(ids))
        if (byId.contains(id))
            ordered << byId.value(id);
    co_return ordered;
}

QCoro::Task<QList<int>> countActivityLogsInRanges(AppDatabase& db, QList<QDateTime> bounds, QString userId,
                                                  QStringList excludedFeatures) {
    QList<int> counts;
    // N bounds make N - 1 ranges, so fewer than two bounds give an empty list without a read.
    if (bounds.size() < 2)
        co_return counts;
    QStringList sums;
    QList<SqlValue> args;
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
        // A comparison yields 1 or 0 in SQLite, so its sum is a count. With bounds at seconds 0,
        // 10 and 20, an event at 10 adds 0 to the first sum and 1 to the second. SUM over no rows
        // is NULL, which COALESCE turns into 0.
        sums << QStringLiteral("COALESCE(SUM(\"timestamp\" >= ? AND \"timestamp\" < ?), 0)");
        args << toSql(DbDateTime(bounds.at(i))) << toSql(DbDateTime(bounds.at(i + 1)));
    }
    // The outer pair limits the scan to the whole span, so bounds must ascend: an event outside
    // first and last is lost to every range. These values follow the range pairs because their
    // placeholders come later in the text.
    args << toSql(DbDateTime(bounds.first())) << toSql(DbDateTime(bounds.last())) << SqlValue(userId);
    QString sql =
        QStringLiteral("SELECT ") + sums.join(QStringLiteral(", ")) +
        QStringLiteral(" FROM \"activity_logs\" WHERE \"timestamp\" >= ? AND \"timestamp\" < ? AND ") +
        kOwnerMatch;
    if (!excludedFeatures.isEmpty()) {
        // One placeholder per feature: three features give "?, ?, ?".
        sql += QStringLiteral(" AND \"feature\" NOT IN (") +
               QStringList(excludedFeatures.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
               QLatin1Char(')');
        for (const QString& feature : std::as_const(excludedFeatures))
            args << SqlValue(feature);
    }
    QCoro::Task<QList<SqlRow>> reading = db.customSelect(sql, args);
    const QList<SqlRow> rows = co_await std::move(reading);
    // Column i holds the count of range i; ranges start at zero in case no row comes back.
    counts = QList<int>(bounds.size() - 1, 0);
    if (!rows.isEmpty()) {
        const SqlRow& row = rows.first();
        for (int i = 0; i < counts.size() && i < row.size(); ++i)
            counts[i] = int(row.at(i).toInteger());
    }
    co_return counts;
}

QCoro::Task<QList<QPair<QDateTime, qint64>>> timerTotalsByDate(AppDatabase& db,
                                                               std::optional<QString> userId) {
    QString sql = QStringLiteral("SELECT \"date\", SUM(\"total_seconds\") FROM \"timer_history\"");
    QList<SqlValue> args;
    if (userId) {
        sql += QStringLiteral(" WHERE \"user_id\" = ?");
        args << SqlValue(*userId);
    }
    // Without an ORDER BY the dates come in no promised order.
    sql += QStringLiteral(" GROUP BY \"date\"");
    QCoro::Task<QList<SqlRow>> reading = db.customSelect(sql, args);
    const QList<SqlRow> rows = co_await std::move(reading);
    QList<QPair<QDateTime, qint64>> out;
    out.reserve(rows.size());
    for (const SqlRow& row : rows)
        out << qMakePair(DbDateTime::fromSecsSinceEpoch(row.at(0).toInteger()).toLocal(),
                         row.at(1).toInteger());
    co_return out;
}

QCoro::Task<int> countNotesInWorkspace(AppDatabase& db, QString workspaceId, std::optional<QString> userId) {
    return countIn(db, QStringLiteral("notes"), workspaceId, userId);
}

QCoro::Task<int> countTimingsInWorkspace(AppDatabase& db, QString workspaceId,
                                         std::optional<QString> userId) {
    return countIn(db, QStringLiteral("timings"), workspaceId, userId);
}

QCoro::Task<int> countTimelinesInWorkspace(AppDatabase& db, QString workspaceId,
                                           std::optional<QString> userId) {
    return countIn(db, QStringLiteral("timelines"), workspaceId, userId);
}

QCoro::Task<QList<Note>> newestNotes(AppDatabase& db, QString workspaceId, std::optional<QString> userId,
                                     int limit) {
    Query<Note> q;
    q.where(NotesTable::workspaceId, workspaceId);
    if (userId)
        q.where(NotesTable::userId, *userId);
    q.orderBy(NotesTable::createdAt, SortOrder::Descending).limit(limit);
    return db.select(std::move(q));
}

QCoro::Task<QList<Summary>> firstSummaries(AppDatabase& db, QString workspaceId,
                                           std::optional<QString> userId, int limit) {
    Query<Summary> q;
    q.where(SummariesTable::workspaceId, workspaceId);
    if (userId)
        q.where(SummariesTable::userId, *userId);
    // No order is set here, so which summaries fall within the limit depends on the order the
    // store yields them.
    q.limit(limit);
    return db.select(std::move(q));
}

// The user id narrows only the books; the goals are then chosen by book alone, whoever they belong
// to.
QCoro::Task<QList<Goal>> workspaceGoals(AppDatabase& db, QString workspaceId, std::optional<QString> userId) {
    QCoro::Task<QList<GoalBook>> readingBooks = db.getByWorkspace<GoalBook>(workspaceId, userId);
    const QList<GoalBook> books = co_await std::move(readingBooks);
    if (books.isEmpty())
        co_return QList<Goal>{};
    QList<QString> bookIds;
    for (const GoalBook& b : books)
        bookIds << b.id;
    Query<Goal> q;
    q.whereIn(GoalsTable::goalBookId, bookIds);
    QCoro::Task<QList<Goal>> readingGoals = db.select(std::move(q));
    const QList<Goal> goals = co_await std::move(readingGoals);
    QHash<QString, QList<Goal>> byBook;
    for (const Goal& g : goals)
        byBook[g.goalBookId] << g;
    QList<Goal> out;
    out.reserve(goals.size());
    // Books A and B with goals read as b1, a1, b2 give a1, b1, b2. A book without goals adds an
    // empty list.
    for (const QString& id : std::as_const(bookIds))
        out << byBook.value(id);
    co_return out;
}

} // namespace DashboardQueries
