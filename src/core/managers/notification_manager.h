#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>

class LocalNotifications;
class Registry;

// The reminder facade: the one place where alarms and event reminders meet the platform's
// notification service, the in-app notification centre and the ringing screen. Static only:
// start-up installs the registry and the ringing callback before the first frame; until then
// the calls that need them do nothing.
class NotificationManager final {
public:
    using RingingHandler =
        std::function<void(const QString& payload, const std::optional<QString>& ringtonePath)>;

    NotificationManager() = delete;

    // The time zone and the platform's notification service. A zone that cannot be read keeps
    // the default zone; a service that fails to start is logged and left unused, so start-up
    // goes on.
    static QCoro::Task<> init();

    // The registry whose notification centre receives in-app notifications.
    static Registry* rootContainer;
    static RingingHandler ringingScreenHandler;
    static void setRingingHandler(RingingHandler handler);

    // The platform service; a desktop service that schedules nothing unless one is installed.
    // Not owned; nullptr restores the default.
    static void setLocalNotifications(LocalNotifications* service);
    static LocalNotifications& localNotifications();

    // Opens the ringing screen through the installed callback; without one, nothing happens.
    // Payloads are "alarm_" followed by an alarm id.
    static void showRingingScreen(const QString& payload, const std::optional<QString>& ringtonePath);
    // Puts an unread local note ("notif_…" id, type "system", action data {"payload": payload})
    // first in the notification centre. Kept in memory only; before start-up installed the
    // registry, nothing happens.
    static void addInAppNotification(const QString& title, const QString& body, const QString& payload);

    // Confirms an alarm with a local note "Alarm scheduled at <time>" when it has days; with no
    // days, nothing. The vibrate flag is kept for the platform and not used.
    static QCoro::Task<> scheduleAlarm(QString alarmId, QList<int> daysOfWeek, QString time, QString title,
                                       bool vibrate);
    // Adds the note "Reminder: <title>" / "Event starts in <minutes> minutes" at once when
    // minutesBefore > 0 and the moment minutesBefore ahead of eventDate is not in the past;
    // otherwise nothing. Payload "event_" followed by the event id.
    static QCoro::Task<> scheduleEventReminder(QString eventId, QString title, QDateTime eventDate,
                                               int minutesBefore);
    // Cancels the platform notification of an event's reminder (id: stableHash("event_" + id)).
    static QCoro::Task<> cancelEventReminder(QString eventId);

    // djb2 over UTF-16 code units, kept within 31 bits: the same on every run and device.
    static int _stableHash(const QString& text);
};
