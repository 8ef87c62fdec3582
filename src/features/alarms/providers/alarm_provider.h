#pragma once

#include "core/providers/record_holder.h"
#include "core/providers/registry.h"
#include "features/alarms/models/alarm_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>

class AppDatabase;
class NotificationManager;
class SyncService;

// The named values of an alarm update; a value not given keeps the stored one.
struct AlarmChanges {
    std::optional<QString> title;
    std::optional<QString> time;
    std::optional<QList<int>> daysOfWeek;
    std::optional<bool> vibrate;
    std::optional<bool> snooze;
    // Given: the outer optional is set; its value none means the built-in sound.
    std::optional<std::optional<QString>> ringtone;
};

// The alarms of each loaded workspace, and every change to them. A change writes the local row
// flagged for push, reloads the workspace, starts a sync without waiting, logs the action, adds
// a confirmation note and asks the alarm checker for a pass. Only one load runs at a time: a load
// asked for while one runs is run after it. The last loaded workspace reloads whenever the
// store's alarms change (a sync, the checker switching a one-time alarm off).
class AlarmsNotifier final : public RecordHolder<QHash<QString, QList<AlarmModel>>> {
    Q_OBJECT

public:
    using CheckRequest = std::function<void()>;

    // `notifications` confirms a scheduled alarm; nullptr confirms nothing.
    AlarmsNotifier(AppDatabase* store, SyncService* sync, SelectedUserIdHolder* memberFilter,
                   UserIdSource signedInUser, CheckRequest requestCheck, UserActivityLogger* log = nullptr,
                   NotificationManager* notifications = nullptr, QObject* parent = nullptr);

    QList<AlarmModel> alarmsFor(const QString& workspaceId) const { return state().value(workspaceId); }
    std::optional<QString> lastWorkspaceId() const { return _loads.lastKey(); }

    QCoro::Task<> loadAlarms(QString workspaceId);
    // Returns the new alarm's id. New alarms are enabled.
    QCoro::Task<QString> addAlarm(QString workspaceId, QString title, QString time, QList<int> daysOfWeek,
                                  bool vibrate, bool snooze, std::optional<QString> ringtone = std::nullopt);
    // An unknown id writes nothing. An alarm that never reached the server is saved locally and
    // stays flagged, so the next push sends it as a creation. What is not given (`isEnabled`
    // none, a change left out) stays as stored.
    QCoro::Task<> updateAlarm(QString alarmId, std::optional<bool> isEnabled, QString workspaceId,
                              AlarmChanges changes = {});
    QCoro::Task<> deleteAlarm(QString workspaceId, QString alarmId);
    QCoro::Task<> toggleEnabled(QString workspaceId, QString alarmId);

    // The stored alarm of that id, for an editor opened before its workspace was loaded.
    QCoro::Task<std::optional<AlarmModel>> findAlarm(QString id);

    // "4,0,9,x" → [4, 0]; none or "" → [].
    static QList<int> _parseDaysOfWeek(const std::optional<QString>& text);
    // [1, 3, 5] → "1,3,5"; [] → "".
    static QString _encodeDaysOfWeek(const QList<int>& days);

private:
    CheckRequest _requestCheck;
    NotificationManager* _notifications;
};

extern const Provider<AlarmsNotifier> alarmsProvider;
