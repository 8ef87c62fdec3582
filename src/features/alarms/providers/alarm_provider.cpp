/*
 * Keeps the alarm lists in step with the store and carries each edit along one path: build a row
 * and a log action, hand both to `_changes` with a reload, then confirm the schedule and ask the
 * checker for a pass where the change calls for it. Toggling runs through updateAlarm and so gets
 * the same treatment. Changes made elsewhere come in through a store subscription that reloads the
 * last workspace. The coroutines take their arguments by value, because a reference could dangle
 * once the call is suspended.
 */
#include "features/alarms/providers/alarm_provider.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/managers/alarm_manager.h"
#include "core/managers/alarm_manager_provider.h"
#include "core/managers/notification_manager.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/holder_support_store.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/id_source.h"
#include "core/utils/spawn.h"

#include <QJsonObject>

using HolderSupport::Action;

namespace {
const QString kAlarmsFeature = QStringLiteral("alarms");

AlarmModel toAlarmModel(const Alarm& row) {
    // The values follow AlarmModel's declaration order. Neighbours share a type (id, title and
    // time, then the three flags), so a swapped pair would still compile.
    return AlarmModel{
        row.id,        row.title,   row.time,   AlarmsNotifier::_parseDaysOfWeek(row.daysOfWeek),
        row.isEnabled, row.vibrate, row.snooze, row.ringtone};
}

// The columns the editor writes, for a new alarm and a changed one alike.
AlarmsCompanion alarmRow(const QString& workspaceId, bool isEnabled, const QString& title,
                         const QString& time, const QList<int>& days, bool vibrate, bool snooze,
                         const std::optional<QString>& ringtone) {
    // The id and the user are not set here: addAlarm fills them in, while updateAlarm hands over
    // the stored row beside this one.
    AlarmsCompanion row;
    row.workspaceId = workspaceId;
    row.isEnabled = isEnabled;
    row.title = title;
    row.time = time;
    // An empty day list is written as a set optional holding an empty text, not as none.
    row.daysOfWeek = std::optional<QString>(AlarmsNotifier::_encodeDaysOfWeek(days));
    row.vibrate = vibrate;
    row.snooze = snooze;
    row.ringtone = ringtone;
    return row;
}
} // namespace

AlarmsNotifier::AlarmsNotifier(AppDatabase* store, SyncService* sync, SelectedUserIdHolder* memberFilter,
                               UserIdSource signedInUser, CheckRequest requestCheck, UserActivityLogger* log,
                               NotificationManager* notifications, QObject* parent)
    : RecordHolder(
          store, sync, memberFilter, std::move(signedInUser), log, kAlarmsFeature,
          QStringLiteral("AlarmsNotifier"), [this](QString id) { return loadAlarms(std::move(id)); }, parent)
    , _requestCheck(std::move(requestCheck))
    , _notifications(notifications) {
    // Alarms written by a sync, by another screen or by the checker (a one-time alarm switching
    // itself off) show without the tab being rebuilt; a reload due while a load runs follows it.
    StoreChanges::follow(_store, tableBit(TableId::Alarms), this, [this] {
        // Without a last workspace there is no list to refresh, so the change is passed over.
        if (const std::optional<QString> workspaceId = _loads.lastKey())
            spawn(loadAlarms(*workspaceId), QStringLiteral("AlarmsNotifier.storeChanged"));
    });
}

QList<int> AlarmsNotifier::_parseDaysOfWeek(const std::optional<QString>& text) {
    return AlarmRules::days(text);
}

// Writes the numbers in the order given, without a range check: a 9 is written here, though
// _parseDaysOfWeek drops it on the way back.
QString AlarmsNotifier::_encodeDaysOfWeek(const QList<int>& days) {
    QStringList pieces;
    for (const int day : days)
        pieces << QString::number(day);
    return pieces.join(QLatin1Char(','));
}

QCoro::Task<> AlarmsNotifier::loadAlarms(QString workspaceId) {
    return loadRecords<Alarm>(std::move(workspaceId), toAlarmModel, QStringLiteral("Alarms load failed: "),
                              QStringLiteral("AlarmsNotifier"));
}

QCoro::Task<QString> AlarmsNotifier::addAlarm(QString workspaceId, QString title, QString time,
                                              QList<int> daysOfWeek, bool vibrate, bool snooze,
                                              std::optional<QString> ringtone) {
    // Made up front, because the row, the log entry, the notification and the returned value must
    // all carry the same id.
    const QString id = IdSource::instance().next(QStringLiteral("alm_"));
    AlarmsCompanion row = alarmRow(workspaceId, true, title, time, daysOfWeek, vibrate, snooze, ringtone);
    row.id = id;
    row.userId = signedInUser();
    const HolderSupport::Action action{
        QStringLiteral("create"),
        QStringLiteral("AlarmAddEditPage"),
        workspaceId,
        {{QStringLiteral("id"), id}, {QStringLiteral("title"), title}, {QStringLiteral("time"), time}}};
    const HolderSupport::RecordChanges::Reload reload = reloadOf(workspaceId);
    // Awaited before the steps below, so that the checker's pass finds the new alarm in the store.
    // The row is moved away here, which is why scheduleAlarm is given the parameters.
    co_await _changes.create(std::move(row), reload, action);
    // An alarm without weekdays gets no notification here, but the checker is still asked for a
    // pass.
    if (_notifications && !daysOfWeek.isEmpty())
        co_await _notifications->scheduleAlarm(id, daysOfWeek, time, title, vibrate);
    if (_requestCheck)
        _requestCheck();
    co_return id;
}

// Reads the stored row, lays the given changes over it and writes all the editor's columns again,
// so a column left out of the merge would lose its stored value.
QCoro::Task<> AlarmsNotifier::updateAlarm(QString alarmId, std::optional<bool> enabledChange,
                                          QString workspaceId, AlarmChanges changes) {
    const std::optional<Alarm> stored = co_await _store->getById<Alarm>(alarmId);
    if (!stored)
        co_return;
    // An optional tells "not given" from false: a given false switches the alarm off, none keeps
    // the stored state.
    const bool isEnabled = enabledChange.value_or(stored->isEnabled);
    const QString title = changes.title.value_or(stored->title);
    const QString time = changes.time.value_or(stored->time);
    // Stored days are parsed and later encoded again even when they are not being changed, so a
    // stored "4,0,9,x" goes into the new row as "4,0".
    const QList<int> days = changes.daysOfWeek.value_or(_parseDaysOfWeek(stored->daysOfWeek));
    const bool vibrate = changes.vibrate.value_or(stored->vibrate);
    const bool snooze = changes.snooze.value_or(stored->snooze);
    // The dereference removes only the outer optional. A given none therefore clears the stored
    // path, while a change that is not given keeps it.
    const std::optional<QString> ringtone = changes.ringtone ? *changes.ringtone : stored->ringtone;

    // The workspace comes from the argument, not from the stored row, so a caller must pass the
    // one the alarm belongs to.
    AlarmsCompanion row = alarmRow(workspaceId, isEnabled, title, time, days, vibrate, snooze, ringtone);
    const HolderSupport::Action action{QStringLiteral("update"),
                                       QStringLiteral("AlarmAddEditPage"),
                                       workspaceId,
                                       {{QStringLiteral("id"), alarmId}, {QStringLiteral("title"), title}}};
    const HolderSupport::RecordChanges::Reload reload = reloadOf(workspaceId);
    co_await _changes.rewrite(std::move(row), *stored, reload, action);
    // Only an enabled alarm with weekdays is confirmed. The pass below is asked for in every case,
    // so the checker also learns of an alarm that was switched off.
    if (_notifications && isEnabled && !days.isEmpty())
        co_await _notifications->scheduleAlarm(alarmId, days, time, title, vibrate);
    if (_requestCheck)
        _requestCheck();
}

QCoro::Task<> AlarmsNotifier::deleteAlarm(QString workspaceId, QString alarmId) {
    const HolderSupport::Action action{QStringLiteral("delete"),
                                       QStringLiteral("AlarmListScreen"),
                                       std::nullopt,
                                       {{QStringLiteral("id"), alarmId}}};
    const HolderSupport::RecordChanges::Reload reload = reloadOf(workspaceId);
    const bool removed =
        co_await _changes.removeStored<Alarm>(alarmId, QStringLiteral("Alarm"), reload, action);
    // When nothing was removed, the checker has nothing new to look at.
    if (removed && _requestCheck)
        _requestCheck();
}

QCoro::Task<> AlarmsNotifier::toggleEnabled(QString workspaceId, QString alarmId) {
    const std::optional<Alarm> stored = co_await _store->getById<Alarm>(alarmId);
    if (!stored)
        co_return;
    // Flips the stored value, not the one in the loaded list, which may be behind the store or not
    // loaded at all.
    const bool enabled = !stored->isEnabled;
    // No changes are passed, so everything except the enabled flag keeps its stored value.
    co_await updateAlarm(alarmId, enabled, workspaceId);
    // updateAlarm already hands over an "update" action; this entry comes on top of it and records
    // which way the switch went.
    _changes.log({QStringLiteral("toggle_enabled"),
                  QStringLiteral("AlarmListScreen"),
                  std::nullopt,
                  {{QStringLiteral("id"), alarmId}, {QStringLiteral("enabled"), enabled}}});
}

// Reads from the store alone and leaves the loaded lists as they are.
QCoro::Task<std::optional<AlarmModel>> AlarmsNotifier::findAlarm(QString id) {
    return HolderSupport::findModel<Alarm>(_store, std::move(id), toAlarmModel);
}

const Provider<AlarmsNotifier> alarmsProvider(QStringLiteral("alarmsProvider"), [](Registry& registry) {
    // The user and the alarm manager are looked up at each call, so a change of the signed-in user
    // is seen without building a new notifier. Both lambdas hold the registry by reference, so it
    // must outlive the notifier.
    return new AlarmsNotifier(
        registry.read(databaseProvider), registry.read(syncServiceProvider),
        registry.read(selectedUserIdProvider),
        [&registry] { return registry.read(authProvider)->state().userId; },
        [&registry] { registry.read(alarmManagerProvider)->checkNow(); },
        registry.read(activityLoggerProvider), registry.read(notificationManagerProvider));
});
