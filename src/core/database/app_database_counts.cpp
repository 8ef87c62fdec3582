/*
 * Counts a user's stored rows: totals, rows created since local midnight, completed goals,
 * workspace members and activity per day. The typed counts build a Query, let countSql turn its
 * select into a COUNT(*), and pass the text with its arguments to countRows, which runs them as
 * one job on the worker's connection. The completed-goal count brings its own SQL to countRows,
 * while the per-day count posts its own job because it returns a map.
 */
#include "core/database/app_database.h"
#include "core/utils/clock.h"

namespace {
// Local midnight of the clock's current day, as stored seconds.
qint64 startOfToday() {
    // Converted before the date is taken, since the UTC date can lag behind: 23:30 UTC on 4 May is
    // already 01:30 on 5 May at UTC+2.
    const QDateTime now = Clock::current().now().toLocalTime();
    return DbDateTime(QDateTime(now.date(), QTime(0, 0))).toStoredSeconds();
}

// Keeps the conditions and their placeholders as the select wrote them, so the query's own
// arguments still bind in order.
QString countSql(const QuerySpec& q) {
    QString sql = q.selectSql();
    // The select lists every column; a count needs none of them.
    const qsizetype from = sql.indexOf(QStringLiteral(" FROM "));
    return QStringLiteral("SELECT COUNT(*)") + sql.mid(from);
}
} // namespace

// Takes its parameters by value because the coroutine outlives its callers' locals: countForUser
// has returned, and its Query is gone, while the job may still be waiting.
QCoro::Task<int> AppDatabase::countRows(QString sql, QList<SqlValue> args) {
    auto call = onWorker<int>([sql, args](WorkerContext& context) {
        SqliteConnection& db = context.connection();
        int count = 0;
        db.forEachRow(db.cached(sql), args,
                      [&](const QList<SqlValue>& values) { count = int(values.at(0).toInteger()); });
        return count;
    });
    co_return co_await call;
}

template <WithUserId R> QCoro::Task<int> AppDatabase::countForUser(const QString& userId) {
    Query<R> q;
    q.where(TableOfRecord<R>::userId, userId);
    return countRows(countSql(q), q.arguments());
}

// The bound is inclusive and has no upper end: a row stamped exactly at midnight counts, one
// stamped a second earlier does not.
template <WithUserAndCreatedAt R> QCoro::Task<int> AppDatabase::countToday(const QString& userId) {
    Query<R> q;
    q.where(TableOfRecord<R>::userId, userId)
        .where(TableOfRecord<R>::createdAt, CompareOp::GreaterOrEqual,
               DbDateTime::fromSecsSinceEpoch(startOfToday()));
    return countRows(countSql(q), q.arguments());
}

QCoro::Task<int> AppDatabase::countPagesForUser(QString userId) {
    return countForUser<Page>(userId);
}

QCoro::Task<int> AppDatabase::countEventsForUser(QString userId) {
    return countForUser<Event>(userId);
}

QCoro::Task<int> AppDatabase::countAlarmsForUser(QString userId) {
    return countForUser<Alarm>(userId);
}

QCoro::Task<int> AppDatabase::countNotesForUserToday(QString userId) {
    return countToday<Note>(userId);
}

QCoro::Task<int> AppDatabase::countGoalBooksForUserToday(QString userId) {
    return countToday<GoalBook>(userId);
}

QCoro::Task<int> AppDatabase::countGoalsForUserToday(QString userId) {
    return countToday<Goal>(userId);
}

QCoro::Task<int> AppDatabase::countTimelinesForUserToday(QString userId) {
    return countToday<Timeline>(userId);
}

QCoro::Task<int> AppDatabase::countTimingsForUserToday(QString userId) {
    return countToday<Timing>(userId);
}

QCoro::Task<int> AppDatabase::countSummariesForUserToday(QString userId) {
    return countToday<Summary>(userId);
}

// Ownership is read from the goal's book, so a goal whose book row is missing is not counted;
// neither is one whose completed value is NULL.
QCoro::Task<int> AppDatabase::countCompletedGoalsForUser(QString userId) {
    return countRows(QStringLiteral("SELECT COUNT(*) FROM \"goals\" INNER JOIN \"goal_books\" "
                                    "ON \"goal_books\".\"id\" = \"goals\".\"goal_book_id\" "
                                    "WHERE \"goal_books\".\"user_id\" = ? AND \"goals\".\"completed\" <> 0"),
                     {SqlValue(userId)});
}

// Counts membership rows, not distinct people, and includes the user's own: workspaces with 3 and
// 2 members give 5, even if someone is in both.
QCoro::Task<int> AppDatabase::countMembersForUser(QString userId) {
    QCoro::Task<QList<WorkspaceMember>> mine =
        select(Query<WorkspaceMember>().where(WorkspaceMembersTable::userId, userId));
    const QList<WorkspaceMember> memberships = co_await std::move(mine);
    if (memberships.isEmpty())
        co_return 0;
    QList<QString> workspaceIds;
    for (const WorkspaceMember& m : memberships)
        workspaceIds.append(m.workspaceId);
    Query<WorkspaceMember> around;
    around.whereIn(WorkspaceMembersTable::workspaceId, workspaceIds);
    QCoro::Task<int> counting = countRows(countSql(around), around.arguments());
    co_return co_await std::move(counting);
}

// The range is half-open: from midnight on 1 March to midnight on 3 March covers the 1st and the
// 2nd. A day without activity has no entry, rather than a zero.
QCoro::Task<QMap<QString, int>> AppDatabase::getActivityCountsByDay(QDateTime from, QDateTime to) {
    // SQLite's localtime gives the same local calendar day as the application's clock.
    const QString sql =
        QStringLiteral("SELECT date(\"timestamp\", 'unixepoch', 'localtime') AS day, COUNT(*) AS cnt "
                       "FROM \"activity_logs\" WHERE \"timestamp\" >= ? AND \"timestamp\" < ? "
                       "GROUP BY day ORDER BY day");
    const QList<SqlValue> args{toSql(DbDateTime(from)), toSql(DbDateTime(to))};
    auto call = onWorker<QMap<QString, int>>([sql, args](WorkerContext& context) {
        SqliteConnection& db = context.connection();
        QMap<QString, int> counts;
        db.forEachRow(db.cached(sql), args, [&](const QList<SqlValue>& values) {
            counts.insert(values.at(0).toText(), int(values.at(1).toInteger()));
        });
        return counts;
    });
    co_return co_await call;
}
