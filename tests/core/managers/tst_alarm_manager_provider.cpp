/*
 * Checks against a TestStore that allAlarms gathers alarms across workspaces and users, that
 * WorkspaceNotifier lists a newly added workspace, and that switchOffAlarm changes an alarm once
 * and then leaves it alone. Rows go in through the store, the code under test gets the same
 * store's database, and the result is compared with what was expected. The second test holds the
 * time with a FakeClock, so that stamps can be compared exactly.
 */
#include "core/managers/alarm_manager_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "support/fake_clock.h"
#include "support/test_main.h"
#include "support/test_store.h"

namespace {
AlarmsCompanion alarmRow(const char* id, const char* workspace, const char* user, const char* days) {
    AlarmsCompanion c;
    c.id = QString::fromLatin1(id);
    c.workspaceId = QString::fromLatin1(workspace);
    c.userId = QString::fromLatin1(user);
    c.title = QStringLiteral("Wake");
    c.time = QStringLiteral("07:05");
    c.daysOfWeek = QString::fromLatin1(days);
    c.ringtone = QStringLiteral("/sounds/bell.wav");
    return c;
}
} // namespace

class AlarmManagerProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheAlarmsOfEveryWorkspaceAndMember() {
        TestStore store;
        const QList<Workspace> before = TestSupport::run(store->getWorkspaces());
        WorkspacesCompanion second = WorkspacesCompanion::insert(
            QStringLiteral("ws_2"), QStringLiteral("Work"), QStringLiteral("💼"), QStringLiteral("#2E9E6B"));
        // The checks at the end expect ws_2 last in the list, so its creation time lies far ahead,
        // in 2096.
        second.createdAt = DbDateTime::fromSecsSinceEpoch(4'000'000'000);
        TestSupport::run(store->insertRow(second));
        TestSupport::run(store->insertRow(alarmRow("a2", "ws_2", "u1", "1")));
        TestSupport::run(store->insertRow(alarmRow("a3", "ws_2", "u2", "2")));
        QStringList expected;
        // a1 needs a workspace that was there from the start; with none, the expected list is just
        // a2 and a3.
        if (!before.isEmpty()) {
            TestSupport::run(
                store->insertRow(alarmRow("a1", before.first().id.toUtf8().constData(), "u1", "0")));
            expected << QStringLiteral("a1");
        }
        expected << QStringLiteral("a2") << QStringLiteral("a3");

        const QList<AlarmCheckEntry> alarms = TestSupport::run(allAlarms(&store.db()));
        QStringList ids;
        for (const AlarmCheckEntry& alarm : alarms)
            ids << alarm.id;
        // a1 was inserted last but is expected first, so the list must not simply follow the order
        // of insertion.
        QCOMPARE(ids, expected);
        QCOMPARE(alarms.constLast().ringtone, std::optional<QString>(QStringLiteral("/sounds/bell.wav")));
        QCOMPARE(alarms.constLast().daysOfWeek, std::optional<QString>(QStringLiteral("2")));

        WorkspaceNotifier workspaces(&store.db());
        TestSupport::run(workspaces.loadWorkspaces());
        QCOMPARE(workspaces.state().constLast().id, QStringLiteral("ws_2"));
        QCOMPARE(workspaces.state().constLast().color, QStringLiteral("#2E9E6B"));
        QCOMPARE(workspaces.state().size(), before.size() + 1);
    }

    // A one-time alarm that rang is switched off as a user's toggle would: flagged for the next
    // push, stamped now, everything else as stored.
    void aRungOneTimeAlarmIsStoredSwitchedOff() {
        FakeClock clock(QDateTime(QDate(2026, 3, 4), QTime(7, 6)));
        TestStore store;
        AlarmsCompanion row = alarmRow("a1", "ws_1", "u1", "");
        row.serverId = QStringLiteral("srv-a1");
        // Starts as false, so that the true expected below can only come from switchOffAlarm.
        row.needsPush = false;
        row.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000);
        TestSupport::run(store->insertRow(row));
        const Alarm before = *TestSupport::run(store->getById<Alarm>(QStringLiteral("a1")));

        TestSupport::run(switchOffAlarm(&store.db(), QStringLiteral("a1")));
        // Built from the stored row with three fields changed, so a change to any other compared
        // field fails the test.
        Alarm expected = before;
        expected.isEnabled = false;
        expected.needsPush = true;
        expected.updatedAt = DbDateTime(clock.now());
        QCOMPARE(*TestSupport::run(store->getById<Alarm>(QStringLiteral("a1"))), expected);

        // Already off, or gone: nothing is written.
        clock.advanceSecs(60);
        TestSupport::run(switchOffAlarm(&store.db(), QStringLiteral("a1")));
        // A second write would have stamped 07:07 instead of 07:06, so equality with the earlier
        // row shows that none took place.
        QCOMPARE(*TestSupport::run(store->getById<Alarm>(QStringLiteral("a1"))), expected);
        TestSupport::run(switchOffAlarm(&store.db(), QStringLiteral("gone")));
        QVERIFY(!TestSupport::run(store->getById<Alarm>(QStringLiteral("gone"))));
    }
};

TOLVANE_TEST_MAIN(AlarmManagerProviderTest)
#include "tst_alarm_manager_provider.moc"
