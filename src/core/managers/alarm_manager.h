#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>
#include <qcorotask.h>

class NotificationManager;

// What one pass of the alarm checker reads of an alarm row.
struct AlarmCheckEntry {
    QString id;
    QString title;
    // "HH:MM"; the pieces need not have two digits.
    QString time;
    std::optional<QString> daysOfWeek;
    bool isEnabled = true;
    std::optional<QString> ringtone;
};

// What the checker reads of an event whose reminder is set.
struct ReminderCheckEntry {
    QString eventId;
    QString workspaceId;
    QString title;
    qint64 eventSeconds = 0; // the event's moment, stored seconds
    int minutesBefore = 0;
};

namespace AlarmRules {
// Local year, month and day without leading zeros: 7 March 2026 gives "2026-3-7".
QString dayKey(const QDate& date);
// Weekday numbers 0 (Sunday) to 6 (Saturday) named by "0,2,6"; other pieces are dropped.
QList<int> days(const std::optional<QString>& daysOfWeek);
// The hour and minute of a "H:M" text (pieces need not have two digits); none when unreadable.
std::optional<QTime> setTime(const QString& time);
// An alarm saved without weekdays: it rings the next time its clock time comes, then switches off.
// (Weekdays that are all unreadable are not "none": such an alarm never rings.)
bool isOneTime(const AlarmCheckEntry& alarm);
// Whether the alarm rings at `now`: enabled, on today's weekday (any day for a one-time alarm),
// and within its minute.
bool isDue(const AlarmCheckEntry& alarm, const QDateTime& now);
// The moment a reminder becomes due, in stored seconds; none when it has no reminder.
std::optional<qint64> reminderMoment(const ReminderCheckEntry& reminder);
// What "rung today" remembers: the alarm and the time it was set to ("alm_1@07:05").
QString ringKey(const AlarmCheckEntry& alarm);
} // namespace AlarmRules

// Makes alarms ring and event reminders appear while the application runs: a pass at start,
// every 10 seconds, and on demand. Each alarm rings at most once per day for each time it is set
// to; a one-time alarm switches itself off after ringing; a snoozed alarm rings again after
// `snoozeMinutes`, and only its ringing page uses it up, never a notice alone. A reminder is
// raised once when its moment comes; one whose moment passed while the application was closed is
// raised at the first pass, marked as missed. Every pass waits for the reminder service's
// ringingReady() first.
class AlarmManager final : public QObject {
    Q_OBJECT

public:
    static constexpr int snoozeMinutes = 10;

    // Reads every alarm of every local workspace; may throw (the pass then ends quietly).
    using AlarmSource = std::function<QCoro::Task<QList<AlarmCheckEntry>>()>;
    // Reads every event with a reminder that is not completed; may throw.
    using ReminderSource = std::function<QCoro::Task<QList<ReminderCheckEntry>>()>;
    // Switches a one-time alarm off after it rang.
    using SwitchOff = std::function<QCoro::Task<>(QString alarmId)>;
    // Where the moment up to which reminders were raised survives a restart (stored seconds).
    struct ReminderCursor {
        std::function<QCoro::Task<std::optional<qint64>>()> load;
        std::function<void(qint64)> save;
    };
    // A snoozed alarm: rings again at `dueMs` (milliseconds since the epoch).
    struct Snoozed {
        QString payload;
        std::optional<QString> ringtone;
        qint64 dueMs = 0;
        bool operator==(const Snoozed&) const = default;
    };
    // Where the snoozed alarms survive a restart; `load` may throw (nothing was kept then).
    struct SnoozeStore {
        std::function<QCoro::Task<QList<Snoozed>>()> load;
        std::function<void(const QList<Snoozed>&)> save;
    };

    // Rings and raises through `notifications`, which outlives the manager.
    AlarmManager(NotificationManager& notifications, AlarmSource source, QObject* parent = nullptr);
    ~AlarmManager() override;

    void setReminders(ReminderSource source, ReminderCursor cursor);
    void setSwitchOff(SwitchOff switchOff);
    void setSnoozeStore(SnoozeStore store);

    void start();
    void stop();
    bool isRunning() const { return _isRunning; }
    QSet<QString> triggeredToday() const { return _triggeredToday; }
    QString lastCheckedDay() const { return _lastCheckedDay; }
    // Runs one pass without waiting for it.
    void checkNow();

    QCoro::Task<> checkAlarms();

    // Rings the alarm of this payload again `snoozeMinutes` from now, also after a restart in
    // between (one that fell due while the application was closed rings at the first pass of the
    // same day; on a later day it is dropped). The ring shows the alarm's own time, as the
    // ringing page does.
    void snooze(const QString& payload, const std::optional<QString>& ringtone);
    int snoozedCount() const { return int(_snoozed.size()); }
    QList<Snoozed> snoozed() const { return _snoozed; }

private:
    QCoro::Task<> loadSnoozed(const QDateTime& now);
    void ringSnoozed(const QList<AlarmCheckEntry>& alarms, const QDateTime& now);
    void saveSnoozed();
    QCoro::Task<> checkReminders(const QDateTime& now);
    void ring(const QString& payload, const std::optional<QString>& ringtone, const QString& title,
              const QString& time);
    // The in-app note, the window raised and the desktop's notification of a ringing alarm.
    void alert(const QString& payload, const QString& title, const QString& time);

    NotificationManager& _notifications;
    AlarmSource _source;
    ReminderSource _reminderSource;
    ReminderCursor _cursor;
    SwitchOff _switchOff;
    std::optional<qint64> _remindedUntil; // reminders due up to this moment were raised
    qint64 _savedCursor = 0;
    QList<Snoozed> _snoozed;
    SnoozeStore _snoozeStore;
    bool _snoozedLoaded = false;
    QTimer* _checkTimer = nullptr;
    bool _isRunning = false;
    QSet<QString> _triggeredToday; // ring keys of the day named by _lastCheckedDay
    QString _lastCheckedDay;
};
