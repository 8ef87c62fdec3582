/*
 * Runs the account and activity log adapters against a real store and checks what they leave in
 * it. Both are built on the same database pointer, so the effect of one adapter can be read back
 * through the other or straight from the store.
 */
#include "core/managers/activity_log_store.h"
#include "core/session/account_store.h"
#include "support/test_main.h"
#include "support/test_store.h"

using TestSupport::run;

// The adapters between the account and log holders and the real store.
class AccountStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unsyncedChangesAndClearing() {
        TestStore store;
        DatabaseAccountStore accounts(&store.db());
        run(store->insertRow(WorkspacesCompanion::insert(QStringLiteral("ws_1"), QStringLiteral("Home"),
                                                         QStringLiteral("home"), QStringLiteral("#5B4EE8"))));
        QCOMPARE(run(accounts.hasUnsyncedChanges()), true);
        run(store->setLastSyncedAt(QStringLiteral("2026-01-01T00:00:00Z")));
        // Both calls come before the checks, which want no pending change and no last sync time
        // left.
        run(accounts.clearAllData());
        run(accounts.resetSyncMeta());
        QCOMPARE(run(accounts.hasUnsyncedChanges()), false);
        QCOMPARE(run(store->getLastSyncedAt()), std::nullopt);
    }

    void activityLogRoundTrip() {
        TestStore store;
        DatabaseActivityLogStore log(&store.db());
        ActivityLogEntry e;
        e.id = QStringLiteral("42");
        e.timestamp = QDateTime::fromSecsSinceEpoch(1'700'000'000);
        e.feature = QStringLiteral("auth");
        e.action = QStringLiteral("login_success");
        e.metadata = QStringLiteral("{}");
        run(log.upsert(e));
        QList<ActivityLogEntry> unsent = run(log.unsent());
        QCOMPARE(unsent.size(), 1);
        QCOMPARE(unsent.first(), e);
        run(log.markSent(e.id));
        QVERIFY(run(log.unsent()).isEmpty());
        // Clearing the records keeps the log.
        run(DatabaseAccountStore(&store.db()).clearAllData());
        // The row counted here is the entry already marked sent: marking takes it out of unsent()
        // but does not delete it.
        QCOMPARE(run(store->getRecentActivityLogs()).size(), 1);
    }
};

TOLVANE_TEST_MAIN(AccountStoreTest)
#include "tst_account_store.moc"
