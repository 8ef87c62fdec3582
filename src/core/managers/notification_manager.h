#pragma once

#include "core/providers/registry.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <qcorotask.h>

class DesktopLocalNotifications;
class InAppNotificationSink;
class LocalNotifications;

// The reminder service: the one place where alarms and event reminders meet the platform's
// notification service, the in-app notification centre and the ringing screen. One per registry
// (start-up makes it before the registry and hands it over); start-up installs the centre's sink
// and the ringing callback before the first frame, and until then the calls that need them do
// nothing.
class NotificationManager final : public QObject {
    Q_OBJECT

public:
    // Answers whether the ringing page will be seen: false when there is nothing to show it over
    // yet, or the pages shown are not the signed-in user's.
    using RingingHandler =
        std::function<bool(const QString& payload, const std::optional<QString>& ringtonePath)>;
    // Completes once alarms may ring: start-up holds them until the pages a ringing page is
    // pushed over are known.
    using RingingGate = std::function<QCoro::Task<>()>;
    // Brings the application's window to the front and asks the desktop to flag it.
    using AttentionHandler = std::function<void()>;
    enum class Urgency { Normal, Critical };

    explicit NotificationManager(QObject* parent = nullptr);
    ~NotificationManager() override;

    // The platform's notification service. A service that fails to start is logged and left
    // unused, so start-up goes on.
    QCoro::Task<> init();
    // Reads the system time zone, which every local time shown follows, into the toolkit's
    // cache; a zone that cannot be read keeps the default zone and is logged. It takes some
    // milliseconds: start-up calls it on a thread of its own while the first window is built.
    static void readSystemTimeZone();

    // Where in-app notifications go. Not owned; nullptr (the default) drops them.
    void setInAppSink(InAppNotificationSink* sink);
    void setRingingHandler(RingingHandler handler);
    void setRingingGate(RingingGate gate);
    void setAttentionHandler(AttentionHandler handler);
    // Makes ready, off the window's thread, what a ringing alarm needs (its sound back end);
    // completes once it is ready (at once after the first time).
    using RingingPreparer = std::function<QCoro::Task<>()>;
    void setRingingPreparer(RingingPreparer preparer);

    // The platform service; a desktop service that schedules nothing unless one is installed.
    // Not owned; nullptr restores the default.
    void setLocalNotifications(LocalNotifications* service);
    LocalNotifications& localNotifications();

    // Opens the ringing screen through the installed callback; without one, nothing happens.
    // Payloads are "alarm_" followed by an alarm id. Answers whether the page will be seen.
    bool showRingingScreen(const QString& payload, const std::optional<QString>& ringtonePath);
    // What the alarm checker's passes wait for before they ring; at once without a gate.
    QCoro::Task<> ringingReady();
    // Asks the installed preparer to make ringing ready and completes once it is; at once
    // without one.
    QCoro::Task<> prepareRinging();
    // Puts an unread local note ("notif_…" id, type "system", action data {"payload": payload})
    // first in the notification centre. Kept in memory only; before start-up installed the
    // centre's sink, nothing happens.
    void addInAppNotification(const QString& title, const QString& body, const QString& payload,
                              const QVariantMap& actionData = {});
    // What a ringing alarm or a due reminder does beyond its own screen: the in-app note, the
    // window raised and flagged, and the desktop's notification where the platform shows one
    // (replacing an earlier one of the same payload).
    // `actionData` adds where the notice leads ("workspace_id", "screen").
    void alert(const QString& title, const QString& body, const QString& payload, Urgency urgency,
               const QVariantMap& actionData = {});
    // Takes the desktop's notification of that payload away (a ringing alarm dismissed or
    // snoozed); the in-app note stays in the centre.
    void withdrawAlert(const QString& payload);

    // Confirms an alarm with a local note "Alarm scheduled at <time>" when it has days; with no
    // days, nothing. The vibrate flag is kept for the platform and not used.
    QCoro::Task<> scheduleAlarm(QString alarmId, QList<int> daysOfWeek, QString time, QString title,
                                bool vibrate);
    // The alarm checker raises a reminder at its moment from the stored event, so saving shows
    // nothing; this asks the checker for a pass once a checker is installed.
    QCoro::Task<> scheduleEventReminder(QString eventId, QString title, QDateTime eventDate,
                                        int minutesBefore);
    void setCheckRequest(std::function<void()> request);
    // Withdraws the desktop notification of an event's reminder (id: stableHash("event_" + id)).
    QCoro::Task<> cancelEventReminder(QString eventId);

    // djb2 over UTF-16 code units, kept within 31 bits: the same on every run and device.
    static int _stableHash(const QString& text);

private:
    DesktopLocalNotifications* _desktop;
    QPointer<LocalNotifications> _installed;
    InAppNotificationSink* _inAppSink = nullptr;
    RingingHandler _ringingHandler;
    RingingGate _ringingGate;
    AttentionHandler _attentionHandler;
    RingingPreparer _ringingPreparer;
    std::function<void()> _checkRequest;
};

extern const Provider<NotificationManager> notificationManagerProvider;
