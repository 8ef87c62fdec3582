#include "core/managers/alarm_manager_provider.h"

#include "core/database/database_provider.h"

QCoro::Task<QList<AlarmCheckEntry>> allAlarms(AppDatabase* store) {
    QList<AlarmCheckEntry> entries;
    const QList<Workspace> workspaces = co_await store->getWorkspaces();
    for (const Workspace& workspace : workspaces) {
        const QList<Alarm> alarms = co_await store->getAlarmsByWorkspace(workspace.id);
        for (const Alarm& alarm : alarms)
            entries.append(
                {alarm.id, alarm.title, alarm.time, alarm.daysOfWeek, alarm.isEnabled, alarm.ringtone});
    }
    co_return entries;
}

const Provider<AlarmManager>
    alarmManagerProvider(QStringLiteral("alarmManagerProvider"), [](Registry& registry) {
        AppDatabase* store = registry.read(databaseProvider);
        auto* manager = new AlarmManager([store] { return allAlarms(store); });
        manager->start();
        return manager;
    });
