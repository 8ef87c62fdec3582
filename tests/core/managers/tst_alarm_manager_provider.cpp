#include "core/managers/alarm_manager_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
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
        second.createdAt = DbDateTime::fromSecsSinceEpoch(4'000'000'000);
        TestSupport::run(store->insertRow(second));
        TestSupport::run(store->insertRow(alarmRow("a2", "ws_2", "u1", "1")));
        TestSupport::run(store->insertRow(alarmRow("a3", "ws_2", "u2", "2")));
        QStringList expected;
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
        QCOMPARE(ids, expected);
        QCOMPARE(alarms.constLast().ringtone, std::optional<QString>(QStringLiteral("/sounds/bell.wav")));
        QCOMPARE(alarms.constLast().daysOfWeek, std::optional<QString>(QStringLiteral("2")));

        WorkspaceNotifier workspaces(&store.db());
        TestSupport::run(workspaces.loadWorkspaces());
        QCOMPARE(workspaces.state().constLast().id, QStringLiteral("ws_2"));
        QCOMPARE(workspaces.state().constLast().color, QStringLiteral("#2E9E6B"));
        QCOMPARE(workspaces.state().size(), before.size() + 1);
    }
};

TOLVANE_TEST_MAIN(AlarmManagerProviderTest)
#include "tst_alarm_manager_provider.moc"
