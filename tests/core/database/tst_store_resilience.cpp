/*
 * Puts a store through conditions that could lose or corrupt data: two stores writing to one file,
 * an opening that fails at first, date-times out of range, and work begun while the application
 * quits. Most tests drive the store's coroutines to completion with run and look at the result
 * through the same store. The quit tests instead spawn work from aboutToQuit, let
 * finishPendingWork complete it, close the store and count rows in the file itself. The activity
 * log tests go through a logger that buffers events until it is flushed.
 */
#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/managers/activity_log_store.h"
#include "core/managers/user_activity_logger.h"
#include "core/utils/spawn.h"
#include "support/fake_clock.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QDir>
#include <QTimer>

using TestSupport::run;

namespace {
NotesCompanion note(const QString& id) {
    return TestSupport::plainNote(id);
}

// Counts over a connection of its own, so the answer comes from the file and not from the store;
// callers close the store first.
qint64 countRows(const QString& path, const QString& table) {
    SqliteConnection raw(path);
    return raw.queryOnce(QStringLiteral("SELECT COUNT(*) FROM ") + table).at(0).at(0).toInteger();
}

// The prefix is taken by value because the coroutine goes on after the caller's temporary is gone.
// The database is only pointed to and must outlive the task.
QCoro::Task<int> insertMany(AppDatabase* db, QString prefix, int n) {
    int written = 0;
    for (int i = 0; i < n; ++i) {
        co_await db->insertRow(note(prefix + QString::number(i)));
        ++written;
    }
    co_return written;
}

// Runs the application's event loop until it is told to quit, the way main() does: the loop is
// gone when aboutToQuit is emitted.
void runEventLoopUntilQuit() {
    // A quit asked for before exec would have no effect, so the zero timer asks for it once the
    // loop runs.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}
} // namespace

class StoreResilienceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void twoStoresWriteToOneFile() {
        TestStore first;
        // One operation completes on the first store before the second is created, leaving only
        // the inserts to compete.
        run(first->getWorkspaces());
        AppDatabase second(DatabaseConnection::atPath(first.filePath()));
        // Both write at once: each waits for the other's lock instead of failing as busy.
        QCoro::Task<int> a = insertMany(&first.db(), QStringLiteral("a"), 150);
        // The second task is created before the first is awaited; awaiting the first here would
        // put the writers one after the other, with no contention. The prefixes keep the ids
        // apart, so 150 and 150 must give 300 rows.
        QCoro::Task<int> b = insertMany(&second, QStringLiteral("b"), 150);
        QCOMPARE(run(std::move(a)), 150);
        QCOMPARE(run(std::move(b)), 150);
        QCOMPARE(run(second.select(Query<Note>())).size(), 300);
    }

    void failedOpeningIsTriedAgainByTheNextOperation() {
        TestHome home;
        const QString folder = QDir(home.path()).filePath(QStringLiteral("later"));
        AppDatabase db(DatabaseConnection::atPath(QDir(folder).filePath(QStringLiteral("store.db"))));
        // SQLite creates a missing file but not a missing folder, so this opening fails. The same
        // object is used again below, so the failure must not stick to it.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, run(db.getWorkspaces()));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(run(db.getWorkspaces()).size(), 1);
        run(db.insertRow(note(QStringLiteral("n1"))));
        QCOMPARE(run(db.select(Query<Note>())).size(), 1);
    }

    void invalidDateTimeIsRefused() {
        TestStore store;
        NotesCompanion c = note(QStringLiteral("n1"));
        // A default-constructed QDateTime is invalid.
        c.createdAt = DbDateTime(QDateTime());
        try {
            run(store->insertRow(c));
            QFAIL("an invalid date-time was stored");
        } catch (const InvalidDataError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("createdAt")), qPrintable(e.message()));
        }
        // One second past the upper limit is a valid number but still refused. The empty table
        // afterwards shows that neither attempt left a row.
        c.createdAt = DbDateTime::fromSecsSinceEpoch(DbDateTime::kMaxSeconds + 1);
        QVERIFY_THROWS_EXCEPTION(InvalidDataError, run(store->insertRow(c)));
        QVERIFY(run(store->select(Query<Note>())).isEmpty());
    }

    void storedSecondsOutsideTheYearsReadAsAnError_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("readable");
        // Times 1000 for milliseconds this is 9.3e18, above the 64-bit maximum of about 9.22e18,
        // so a range check made only after multiplying could see a wrapped value.
        QTest::addRow("wraps when multiplied") << qint64(9'300'000'000'000'000) << false;
        QTest::addRow("after year 9999") << DbDateTime::kMaxSeconds + 1 << false;
        QTest::addRow("before year 1") << DbDateTime::kMinSeconds - 1 << false;
        QTest::addRow("last second of 9999") << DbDateTime::kMaxSeconds << true;
        QTest::addRow("first second of year 1") << DbDateTime::kMinSeconds << true;
    }
    void storedSecondsOutsideTheYearsReadAsAnError() {
        QFETCH(qint64, seconds);
        QFETCH(bool, readable);
        TestStore store;
        run(store->insertRow(note(QStringLiteral("n1"))));
        // Raw SQL puts the number into the column without the check that an insert makes on
        // date-times.
        run(store->customStatement(QStringLiteral("UPDATE notes SET created_at = ?"), {SqlValue(seconds)}));
        if (readable) {
            QCOMPARE(run(store->getById<Note>(QStringLiteral("n1")))->createdAt.toStoredSeconds(), seconds);
        } else {
            QVERIFY_THROWS_EXCEPTION(DatabaseError, run(store->getById<Note>(QStringLiteral("n1"))));
        }
    }

    // The log flush started by aboutToQuit, after the event loop has ended, reaches the store in
    // full once the store finishes its pending work.
    void flushStartedAtQuitWritesEveryEvent() {
        TestStore store;
        run(store->getWorkspaces());
        UserActivityLogger logger;
        logger.init(std::make_shared<DatabaseActivityLogStore>(&store.db()));
        for (int i = 0; i < 5; ++i)
            run(logger.log(QStringLiteral("opened"), QStringLiteral("notes")));
        // All five events are still in the buffer, so the rows counted at the end can only come
        // from the flush at quit.
        QCOMPARE(logger.buffer().size(), 5);
        const QMetaObject::Connection c =
            connect(qApp, &QCoreApplication::aboutToQuit, &logger, [&logger] { spawn(logger.flushNow()); });
        runEventLoopUntilQuit();
        // The application object outlives this test, and the lambda refers to a local logger, so
        // the connection must not stay for later tests.
        disconnect(c);
        QVERIFY(store->finishPendingWork());
        const QString path = store.filePath();
        store.close();
        QCOMPARE(countRows(path, QStringLiteral("activity_logs")), 5);
    }

    // Events of nobody are never uploaded; the store keeps only the newest, recent ones.
    void eventsOfNobodyStayBounded() {
        FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
        TestStore store;
        UserActivityLogger logger;
        logger.init(std::make_shared<DatabaseActivityLogStore>(&store.db()));
        for (int i = 0; i < 5; ++i)
            run(logger.log(QStringLiteral("login_failed"), QStringLiteral("auth")));
        // Flushed with no user set, these five reach the store as events of nobody, and the clock
        // then moves one day past the keeping period.
        run(logger.flushNow());
        clock.advanceSecs(qint64(UserActivityLogger::kUnownedKeepDays + 1) * 86'400);
        logger.setCurrentUser(QStringLiteral("u1"));
        for (int i = 0; i < 3; ++i)
            run(logger.log(QStringLiteral("opened"), QStringLiteral("notes")));
        logger.setCurrentUser(std::nullopt);
        // This goes 40 events over the limit, and the one-second steps give each its own time, so
        // which ones are newest is never in doubt.
        for (int i = 0; i < UserActivityLogger::kUnownedKeepCount + 40; ++i) {
            clock.advanceMs(1000);
            run(logger.log(QStringLiteral("signup_failed"), QStringLiteral("auth")));
        }
        run(logger.flushNow());

        const QList<ActivityLog> rows = run(store->select(Query<ActivityLog>()));
        int owned = 0;
        int unowned = 0;
        int old = 0;
        // The conditional chooses which counter the trailing increment raises; the row is rebuilt
        // as a log entry because ownerOf takes one.
        for (const ActivityLog& r : rows) {
            (UserActivityLogger::ownerOf(ActivityLogEntry{r.id, r.timestamp, r.feature, r.action, r.screen,
                                                          r.workspaceId, r.metadata, r.sent})
                 ? owned
                 : unowned)++;
            old += r.action == QLatin1String("login_failed") ? 1 : 0;
        }
        // The owned events are older than every later event of nobody and still all there: the
        // limit on count does not touch them.
        QCOMPARE(owned, 3);
        QCOMPARE(unowned, UserActivityLogger::kUnownedKeepCount);
        QCOMPARE(old, 0);
    }

    void clearingStartedAtQuitEmptiesEveryTable() {
        TestStore store;
        run(store->insertRow(note(QStringLiteral("n1"))));
        const QMetaObject::Connection c = connect(qApp, &QCoreApplication::aboutToQuit, &store.db(),
                                                  [&store] { spawn(store->clearAllData()); });
        runEventLoopUntilQuit();
        disconnect(c);
        QVERIFY(store->finishPendingWork());
        const QString path = store.filePath();
        store.close();
        QCOMPARE(countRows(path, QStringLiteral("notes")), 0);
        // A new store already holds one workspace, so zero here shows that clearing also removes
        // rows the test did not insert.
        QCOMPARE(countRows(path, QStringLiteral("workspaces")), 0);
    }
};

TOLVANE_TEST_MAIN(StoreResilienceTest)
#include "tst_store_resilience.moc"
