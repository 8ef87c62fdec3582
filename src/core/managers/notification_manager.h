#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <qcorotask.h>

class LocalNotifications;

// Where the reminder facade's in-app notes go: the notification centre, which belongs to a
// feature; the application installs one.
class InAppNotificationSink {
public:
    virtual ~InAppNotificationSink() = default;
    // An unread note of this device; `actionData` carries its "payload" and where it leads.
    virtual void addNote(const QString& title, const QString& body, const QVariantMap& actionData) = 0;
};

// The reminder facade: the one place where alarms and event reminders meet the platform's
// notification service, the in-app notification centre and the ringing screen. Static only:
// start-up installs the in-app sink and the ringing callback before the first frame; until then
// the calls that need them do nothing.
class NotificationManager final {
public:
    using RingingHandler =
        std::function<void(const QString& payload, const std::optional<QString>& ringtonePath)>;
    // Brings the application's window to the front and asks the desktop to flag it.
    using AttentionHandler = std::function<void()>;
    enum class Urgency { Normal, Critical };

    NotificationManager() = delete;

    // The time zone and the platform's notification service. A zone that cannot be read keeps
    // the default zone; a service that fails to start is logged and left unused, so start-up
    // goes on.
    static QCoro::Task<> init();

    // The sink that receives in-app notes. Not owned; nullptr removes it. A sink that goes away
    // removes itself with clearInAppSink.
    static void setInAppSink(InAppNotificationSink* sink);
    static void clearInAppSink(const InAppNotificationSink* sink);
    static RingingHandler ringingScreenHandler;
    static void setRingingHandler(RingingHandler handler);
    static void setAttentionHandler(AttentionHandler handler);

    // The platform service; a desktop service that schedules nothing unless one is installed.
    // Not owned; nullptr restores the default.
    static void setLocalNotifications(LocalNotifications* service);
    static LocalNotifications& localNotifications();

    // Opens the ringing screen through the installed callback; without one, nothing happens.
    // Payloads are "alarm_" followed by an alarm id.
    static void showRingingScreen(const QString& payload, const std::optional<QString>& ringtonePath);
    // Hands an unread local note (action data {"payload": payload} and `actionData`) to the
    // in-app sink; before start-up installed one, nothing happens.
    static void addInAppNotification(const QString& title, const QString& body, const QString& payload,
                                     const QVariantMap& actionData = {});
    // What a ringing alarm or a due reminder does beyond its own screen: the in-app note, the
    // window raised and flagged, and the desktop's notification where the platform shows one
    // (replacing an earlier one of the same payload).
    // `actionData` adds where the notice leads ("workspace_id", "screen").
    static void alert(const QString& title, const QString& body, const QString& payload, Urgency urgency,
                      const QVariantMap& actionData = {});

    // Confirms an alarm with a local note "Alarm scheduled at <time>" when it has days; with no
    // days, nothing. The vibrate flag is kept for the platform and not used.
    static QCoro::Task<> scheduleAlarm(QString alarmId, QList<int> daysOfWeek, QString time, QString title,
                                       bool vibrate);
    // The alarm checker raises a reminder at its moment from the stored event, so saving shows
    // nothing; this asks the checker for a pass once a checker is installed.
    static QCoro::Task<> scheduleEventReminder(QString eventId, QString title, QDateTime eventDate,
                                               int minutesBefore);
    static void setCheckRequest(std::function<void()> request);
    // Withdraws the desktop notification of an event's reminder (id: stableHash("event_" + id)).
    static QCoro::Task<> cancelEventReminder(QString eventId);

    // djb2 over UTF-16 code units, kept within 31 bits: the same on every run and device.
    static int _stableHash(const QString& text);
};
