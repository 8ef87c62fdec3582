#pragma once

#include "core/managers/alarm_manager.h"
#include "core/providers/registry.h"

class AppDatabase;

// Every alarm of every local workspace: the workspaces oldest first, each with the alarms of all
// its members in the store's order.
QCoro::Task<QList<AlarmCheckEntry>> allAlarms(AppDatabase* store);
// A one-time alarm that rang: stored as switched off and flagged for push, like a user's toggle;
// nothing for an alarm no longer stored or already off.
QCoro::Task<> switchOffAlarm(AppDatabase* store, QString alarmId);

// The one alarm checker, started on its first read and stopped when the registry goes.
extern const Provider<AlarmManager> alarmManagerProvider;
