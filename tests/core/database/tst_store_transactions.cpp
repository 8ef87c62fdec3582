// The store's transaction jobs (read, compare and write as one job on the worker, all or nothing),
// the sync engine's lookup indexes and the default workspace made only into an empty store.
#include "core/database/app_database.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QSignalSpy>

class StoreTransactionsTest : public QObject {
    Q_OBJECT

    static qint64 count(TestStore& store, const QString& table) {
        // A table name cannot be bound as an SQL parameter, so it is joined into the text; callers
        // pass a plain literal. COUNT(*) gives one row even for an empty table, so there is a
        // first row to read.
        return TestSupport::run(store->customSelect(QStringLiteral("SELECT COUNT(*) FROM ") + table))
            .first()
            .at(0)
            .toInteger();
    }

private Q_SLOTS:
    void aJobCommitsWholeAndReportsItsTablesAfterwards() {
        TestStore store;
        // The spy is attached before the job is started, so a report sent while the job runs would
        // be counted too.
        QSignalSpy reports(&store.db(), &AppDatabase::tablesChanged);
        const int read = TestSupport::run(store->inTransaction<int>([](Transaction& tx) {
            tx.run(
                QStringLiteral("INSERT INTO custom_themes (id, name, colors_json) VALUES ('a', 'A', '{}')"));
            tx.report(TableId::CustomThemes);
            // Its own writes are visible to its later reads.
            return int(tx.query(QStringLiteral("SELECT id FROM custom_themes")).size());
        }));
        QCOMPARE(read, 1);
        QCOMPARE(count(store, QStringLiteral("custom_themes")), 1);
        QCOMPARE(reports.size(), 1);
        // The signal carries a mask of tables. Comparing it with the single bit shows that no
        // other table was reported along with this one.
        QCOMPARE(reports.first().first().value<TableMask>(), tableBit(TableId::CustomThemes));
    }

    void aJobThatThrowsLeavesNothingAndReportsNothing() {
        TestStore store;
        // One operation runs to its end before the spy is attached, so whatever the first use of
        // the store sets off is over when the counting begins.
        TestSupport::run(store->getWorkspaces());
        QSignalSpy reports(&store.db(), &AppDatabase::tablesChanged);
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, TestSupport::run(store->inTransaction<void>([](Transaction& tx) {
                tx.run(QStringLiteral("INSERT INTO custom_themes (id, name, colors_json) "
                                      "VALUES ('a', 'A', '{}')"));
                // The table is reported before the throw, so the zero signals below show that a
                // report is held back until the job has committed.
                tx.report(TableId::CustomThemes);
                throw std::runtime_error("half way");
            })));
        QCOMPARE(count(store, QStringLiteral("custom_themes")), 0);
        QCOMPARE(reports.size(), 0);
        // The store goes on working.
        TestSupport::run(store->inTransaction<void>([](Transaction& tx) {
            tx.run(
                QStringLiteral("INSERT INTO custom_themes (id, name, colors_json) VALUES ('b', 'B', '{}')"));
        }));
        QCOMPARE(count(store, QStringLiteral("custom_themes")), 1);
    }

    // SQLite ends a transaction by itself on some failures (a full disk among them): the job's
    // own error comes back, not the failed rollback's "no transaction is active".
    void aJobsErrorSurvivesATransactionSQLiteAlreadyEnded() {
        TestStore store;
        // Runs a task to its end and gives back the text of what it threw. The parameter is
        // generic so that one helper serves both the batch and the job. An empty string means
        // nothing was thrown, and both checks below fail on it.
        const auto messageOf = [](auto task) {
            try {
                TestSupport::run(std::move(task));
            } catch (const std::exception& e) {
                return QString::fromUtf8(e.what());
            }
            return QString();
        };
        // The first statement ends the transaction that the batch opened, and the second fails
        // because its table does not exist. The rollback that follows the failure has nothing left
        // to undo, and its own error must not replace "no such table".
        const QString fromBatch = messageOf(store->batch([](Batch& batch) {
            batch.customStatement(QStringLiteral("ROLLBACK"));
            batch.customStatement(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
        }));
        QVERIFY2(fromBatch.contains(QLatin1String("no such table")), qPrintable(fromBatch));
        // The same situation in a job, with a C++ exception in place of an SQL error: the thrown
        // text has to come back word for word.
        const QString fromJob = messageOf(store->inTransaction<void>([](Transaction& tx) {
            tx.run(QStringLiteral("ROLLBACK"));
            throw std::runtime_error("the job's own error");
        }));
        QCOMPARE(fromJob, QStringLiteral("the job's own error"));

        // A full store: the error says so, nothing of the job stays, and the store goes on.
        const qint64 pages = TestSupport::run(store->customSelect(QStringLiteral("PRAGMA page_count")))
                                 .first()
                                 .at(0)
                                 .toInteger();
        // The limit is set to the pages the file has now, so it cannot grow at all. The 200 rows
        // below carry 20,000 characters each, about 4 MB together, far more than free room inside
        // the existing pages could take.
        TestSupport::run(store->customSelect(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
        bool full = false;
        try {
            TestSupport::run(store->inTransaction<void>([](Transaction& tx) {
                const QString text(20000, QLatin1Char('x'));
                for (int i = 0; i < 200; ++i)
                    tx.run(QStringLiteral(
                               "INSERT INTO custom_themes (id, name, colors_json) VALUES (?, ?, '{}')"),
                           {SqlValue(QString::number(i)), SqlValue(text)});
            }));
        } catch (const DatabaseError& e) {
            // Only a DatabaseError is caught here; another kind of exception would leave the test
            // function and fail it. The flag starts as false, so a job that went through without
            // an error fails the test as well.
            full = e.diskFull();
        }
        QVERIFY(full);
        // The page limit belongs to the connection and would stay in force, so it is raised again
        // before the insert that shows the store still works.
        TestSupport::run(store->customSelect(QStringLiteral("PRAGMA max_page_count = 1073741823")));
        QCOMPARE(count(store, QStringLiteral("custom_themes")), 0);
        TestSupport::run(store->inTransaction<void>([](Transaction& tx) {
            tx.run(
                QStringLiteral("INSERT INTO custom_themes (id, name, colors_json) VALUES ('b', 'B', '{}')"));
        }));
        QCOMPARE(count(store, QStringLiteral("custom_themes")), 1);
    }

    void aJobOvertakenByAnotherSignInWritesNothing() {
        TestStore store;
        // Shared ownership keeps the counter alive for as long as the job holds its copy of the
        // pointer, and the atomic lets the job's worker and other threads use it at once.
        auto generation = std::make_shared<std::atomic<quint64>>(1);
        QVERIFY_THROWS_EXCEPTION(
            TransactionOvertaken, TestSupport::run(store->inTransaction<void>([generation](Transaction& tx) {
                // The job is tied to generation 1. The counter then moves to 2 while the job is
                // under way, so checkStillCurrent() finds 2 where it expects 1 and throws. The
                // insert made before that is rolled back, which the count of 0 confirms.
                tx.setGeneration(generation, 1);
                tx.run(QStringLiteral("INSERT INTO custom_themes (id, name, colors_json) "
                                      "VALUES ('a', 'A', '{}')"));
                generation->store(2);
                tx.checkStillCurrent();
            })));
        QCOMPARE(count(store, QStringLiteral("custom_themes")), 0);
    }

    void theSyncLookupsHaveIndexes() {
        TestStore store;
        // In LIKE the underscore stands for any one character, so the pattern takes names that
        // begin with "idx" and at least one more character. The indexes SQLite makes by itself
        // begin with "sqlite_" and stay out.
        const QList<SqlRow> rows = TestSupport::run(store->customSelect(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'")));
        QStringList names;
        for (const SqlRow& r : rows)
            names << r.at(0).toText();
        for (const char* name : {"idx_notes_server_id", "idx_notes_needs_push", "idx_notes_workspace_id",
                                 "idx_custom_themes_server_id", "idx_timer_pauses_needs_push",
                                 "idx_workspace_members_workspace_id"})
            QVERIFY2(names.contains(QLatin1String(name)), name);
        // This list is kept tight on purpose: an index on this column must not be there.
        QVERIFY(!names.contains(QStringLiteral("idx_custom_themes_workspace_id")));
        // Opening again finds them there and changes nothing.
        store.close();
        store.reopen();
        // Both sides have to be of the same type for QCOMPARE, hence the cast of the list's size
        // to qint64.
        QCOMPARE(TestSupport::run(
                     store->customSelect(QStringLiteral(
                         "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'")))
                     .first()
                     .at(0)
                     .toInteger(),
                 qint64(rows.size()));
        // One that went missing is made again at the next opening, and only that one.
        TestSupport::run(store->customStatement(QStringLiteral("DROP INDEX idx_notes_workspace_id")));
        // The drop is made in the open store, and the index comes back as part of the next
        // opening, so the store has to be closed and opened between the two.
        store.close();
        store.reopen();
        const QList<SqlRow> again = TestSupport::run(store->customSelect(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'")));
        // The equal number and the name found below belong together: the number alone would also
        // fit if some other index had been made in place of the dropped one.
        QCOMPARE(again.size(), rows.size());
        bool found = false;
        for (const SqlRow& r : again)
            found = found || r.at(0).toText() == QLatin1String("idx_notes_workspace_id");
        QVERIFY(found);
    }

    void theDefaultWorkspaceIsMadeOnlyIntoAnEmptyStore() {
        TestStore store;
        QCOMPARE(count(store, QStringLiteral("workspaces")), 1);
        // A new store already holds one workspace, so this call answers false and adds nothing.
        // Once the table is emptied the same call answers true.
        QVERIFY(!TestSupport::run(store->insertDefaultWorkspaceIfNone()));
        TestSupport::run(store->customStatement(QStringLiteral("DELETE FROM workspaces")));
        QVERIFY(TestSupport::run(store->insertDefaultWorkspaceIfNone()));
        const QList<Workspace> list = TestSupport::run(store->getWorkspaces());
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().name, QStringLiteral("Personal"));
        QVERIFY(list.first().id.startsWith(QStringLiteral("ws_default_")));
        QVERIFY(list.first().needsPush);
    }
};

TOLVANE_TEST_MAIN(StoreTransactionsTest)
#include "tst_store_transactions.moc"
