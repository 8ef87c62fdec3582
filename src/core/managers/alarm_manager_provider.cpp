/*
 * Connects the alarm checker to the database and the saved preferences. Alarms and reminders are
 * read afresh from the database on each pass, while the snoozed alarms and the moment up to which
 * reminders were raised are kept as text under two preference keys, so both survive a restart. The
 * provider at the end hands these functions to the manager as callbacks, lets the notification
 * manager ask for a pass, and then starts the checker. Reads are awaited by the pass that needs
 * them; writes are spawned and not waited for.
 */
#include "core/managers/alarm_manager_provider.h"

#include "core/database/database_provider.h"
#include "core/managers/notification_manager.h"
#include "core/persistence/preferences.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace {
const QString reminderCursorKey = QStringLiteral("reminders_raised_until");

QCoro::Task<QList<ReminderCheckEntry>> pendingReminders(AppDatabase* store) {
    // Past events come too, as the query sets no time limit: checkReminders picks those whose
    // moment lies after the last raised one and not after now. An event at 1772874000 with 15
    // minutes before is due at 1772873100.
    const QList<SqlRow> rows = co_await store->customSelect(
        QStringLiteral("SELECT id, workspace_id, title, date, reminder_minutes_before FROM events "
                       "WHERE reminder_minutes_before > 0 AND is_completed = 0"));
    QList<ReminderCheckEntry> entries;
    entries.reserve(rows.size());
    for (const SqlRow& row : rows) {
        bool dateOk = false;
        bool minutesOk = false;
        ReminderCheckEntry entry{
            row.value(QStringLiteral("id")).toText(), row.value(QStringLiteral("workspace_id")).toText(),
            row.value(QStringLiteral("title")).toText(), row.value(QStringLiteral("date")).toInteger(&dateOk),
            int(row.value(QStringLiteral("reminder_minutes_before")).toInteger(&minutesOk))};
        // Both flags were set while the entry was filled. A row whose date or minutes is not a
        // number is dropped, since a failed conversion gives 0 and would pass for a real value.
        if (dateOk && minutesOk)
            entries.append(std::move(entry));
    }
    co_return entries;
}

const QString snoozedKey = QStringLiteral("snoozed_alarms");

// [{"payload": "alarm_…", "ringtone": path or null, "due": milliseconds since the epoch}]
QString snoozedText(const QList<AlarmManager::Snoozed>& snoozed) {
    QJsonArray list;
    for (const AlarmManager::Snoozed& entry : snoozed)
        list.append(QJsonObject{{QStringLiteral("payload"), entry.payload},
                                {QStringLiteral("ringtone"),
                                 entry.ringtone ? QJsonValue(*entry.ringtone) : QJsonValue(QJsonValue::Null)},
                                {QStringLiteral("due"), QJsonValue(entry.dueMs)}});
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// Entries that cannot be read are left out; a broken file reads as none.
QCoro::Task<QList<AlarmManager::Snoozed>> loadSnoozed() {
    const std::optional<QString> text = co_await Preferences::load(snoozedKey);
    QList<AlarmManager::Snoozed> snoozed;
    if (!text)
        co_return snoozed;
    // Text that is not a JSON array gives an empty array here, so the loop does not run.
    for (const QJsonValue& value : QJsonDocument::fromJson(text->toUtf8()).array()) {
        const QJsonObject entry = value.toObject();
        const QJsonValue payload = entry.value(QStringLiteral("payload"));
        const QJsonValue ringtone = entry.value(QStringLiteral("ringtone"));
        const QJsonValue due = entry.value(QStringLiteral("due"));
        if (!payload.isString() || !due.isDouble())
            continue;
        // JSON numbers are read as doubles, which are exact for whole numbers up to 2^53, far
        // above present-day milliseconds since the epoch (about 1.8e12).
        snoozed.append({payload.toString(),
                        ringtone.isString() ? std::optional<QString>(ringtone.toString()) : std::nullopt,
                        qint64(due.toDouble())});
    }
    co_return snoozed;
}

QCoro::Task<std::optional<qint64>> loadCursor() {
    const std::optional<QString> text = co_await Preferences::load(reminderCursorKey);
    bool ok = false;
    const qint64 seconds = text ? text->toLongLong(&ok) : 0;
    // Missing or non-numeric text gives none rather than 0: the checker then starts reminders from
    // now, where 0 would raise every past one as missed.
    co_return ok ? std::optional<qint64>(seconds) : std::nullopt;
}
} // namespace

QCoro::Task<QList<AlarmCheckEntry>> allAlarms(AppDatabase* store) {
    QList<AlarmCheckEntry> entries;
    const QList<Workspace> workspaces = co_await store->getWorkspaces();
    for (const Workspace& workspace : workspaces) {
        const QList<Alarm> alarms = co_await store->getByWorkspace<Alarm>(workspace.id);
        for (const Alarm& alarm : alarms)
            entries.append(
                {alarm.id, alarm.title, alarm.time, alarm.daysOfWeek, alarm.isEnabled, alarm.ringtone});
    }
    co_return entries;
}

// The id is taken by value because the coroutine outlives the caller's expression; a reference
// could dangle after the first wait.
QCoro::Task<> switchOffAlarm(AppDatabase* store, QString alarmId) {
    const std::optional<Alarm> stored = co_await store->getById<Alarm>(alarmId);
    // An alarm already off is left alone, so it is neither given a new change time nor flagged for
    // another push.
    if (!stored || !stored->isEnabled)
        co_return;
    AlarmsCompanion row = changeSetOf(*stored);
    row.isEnabled = false;
    row.needsPush = true;
    row.updatedAt = std::optional<DbDateTime>(DbDateTime(Clock::current().now()));
    co_await store->replaceRow(row);
}

const Provider<AlarmManager>
    alarmManagerProvider(QStringLiteral("alarmManagerProvider"), [](Registry& registry) {
        // The callbacks below keep this plain pointer, so the store has to outlive any pass or
        // switch-off still running.
        AppDatabase* store = registry.read(databaseProvider);
        NotificationManager* notifications = registry.read(notificationManagerProvider);
        auto* manager = new AlarmManager(*notifications, [store] { return allAlarms(store); });
        manager->setReminders([store] { return pendingReminders(store); },
                              {loadCursor, [](qint64 seconds) {
                                   spawn(Preferences::save(reminderCursorKey, QString::number(seconds)),
                                         QStringLiteral("AlarmManager.saveReminderCursor"));
                               }});
        manager->setSwitchOff([store](QString alarmId) { return switchOffAlarm(store, std::move(alarmId)); });
        manager->setSnoozeStore({loadSnoozed, [](const QList<AlarmManager::Snoozed>& snoozed) {
                                     spawn(Preferences::save(snoozedKey, snoozedText(snoozed)),
                                           QStringLiteral("AlarmManager.saveSnoozed"));
                                 }});
        // The notification manager holds this callback and may call it after the checker is gone;
        // the guarded pointer is null by then and the request does nothing.
        notifications->setCheckRequest([manager = QPointer<AlarmManager>(manager)] {
            if (manager)
                manager->checkNow();
        });
        // Comes after the setters because start() runs a pass at once: one that found no reminder
        // source or snooze store would skip them until a later tick.
        manager->start();
        return manager;
    });
