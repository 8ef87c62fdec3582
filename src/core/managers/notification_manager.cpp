/*
 * Brings reminders and alerts to the user through an in-app sink, an attention callback and a
 * platform notification service. The callbacks and the sink are installed from outside, and each
 * use tests for them first, so the manager also works before they are set. Platform notices get
 * their number from a hash of the payload, which lets a later cancel find them without a stored
 * table.
 */
#include "core/managers/notification_manager.h"

#include "core/managers/in_app_notification_sink.h"
#include "core/managers/user_activity_logger.h"
#include "core/platform/local_notifications.h"
#include "core/utils/clock.h"
#include "core/utils/id_source.h"
#include "core/utils/spawn.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QDebug>
#include <QTimeZone>

NotificationManager::NotificationManager(QObject* parent)
    : QObject(parent)
    , _desktop(new DesktopLocalNotifications(this)) {
}

NotificationManager::~NotificationManager() = default;

void NotificationManager::setInAppSink(InAppNotificationSink* sink) {
    _inAppSink = sink;
}

void NotificationManager::setAttentionHandler(AttentionHandler handler) {
    _attentionHandler = std::move(handler);
}

void NotificationManager::setRingingPreparer(RingingPreparer preparer) {
    _ringingPreparer = std::move(preparer);
}

QCoro::Task<> NotificationManager::prepareRinging() {
    if (_ringingPreparer)
        co_await _ringingPreparer();
}

void NotificationManager::setCheckRequest(std::function<void()> request) {
    _checkRequest = std::move(request);
}

// The in-app note is added first and does not depend on the platform notice, which is spawned and
// not waited for.
void NotificationManager::alert(const QString& title, const QString& body, const QString& payload,
                                Urgency urgency, const QVariantMap& actionData) {
    addInAppNotification(title, body, payload, actionData);
    if (_attentionHandler)
        _attentionHandler();
    // The number comes from the payload alone, so withdrawAlert() with the same payload reaches
    // this notice, and two alerts with one payload share a number.
    LocalNotifications::Notice notice{_stableHash(payload),         title,     body, payload,
                                      urgency == Urgency::Critical, actionData};
    spawn(localNotifications().show(std::move(notice)), QStringLiteral("NotificationManager.alert"));
}

// Cancels only the platform notice; the in-app note made by alert() stays.
void NotificationManager::withdrawAlert(const QString& payload) {
    spawn(localNotifications().cancel(_stableHash(payload)),
          QStringLiteral("NotificationManager.withdrawAlert"));
}

// Ownership stays with the caller. Null brings back the desktop service made in the constructor.
void NotificationManager::setLocalNotifications(LocalNotifications* service) {
    _installed = service;
}

LocalNotifications& NotificationManager::localNotifications() {
    if (_installed)
        return *_installed;
    return *_desktop;
}

// Only reports an unknown zone; no setting is changed.
void NotificationManager::readSystemTimeZone() {
    // Qt reads the zone database itself; a system zone it cannot name keeps UTC offsets working.
    if (!QTimeZone::systemTimeZone().isValid())
        qInfo() << "System time zone unknown; local times follow the default zone";
}

QCoro::Task<> NotificationManager::init() {
    // Reminders are shown inside the application, so a notification service that does not start
    // costs nothing but the cancel of old platform notices: start-up goes on.
    try {
        // Exceptions end here, so a caller awaiting init() carries on whether or not the service
        // started.
        co_await localNotifications().initialize();
    } catch (const std::exception& e) {
        const QString message =
            QStringLiteral("Notification service failed to start: ") + QString::fromUtf8(e.what());
        // The activity log starts with the store, after this step: the warning is the record.
        qWarning().noquote() << message;
    } catch (...) {
        qWarning() << "Notification service failed to start";
    }
}

void NotificationManager::setRingingHandler(RingingHandler handler) {
    _ringingHandler = std::move(handler);
}

void NotificationManager::setRingingGate(RingingGate gate) {
    _ringingGate = std::move(gate);
}

bool NotificationManager::showRingingScreen(const QString& payload,
                                            const std::optional<QString>& ringtonePath) {
    // False without a handler; otherwise the handler's own answer, so a caller can tell whether
    // the screen was taken care of.
    return _ringingHandler && _ringingHandler(payload, ringtonePath);
}

// Completes at once when no gate is installed; otherwise it waits for the gate's task.
QCoro::Task<> NotificationManager::ringingReady() {
    if (_ringingGate)
        co_await _ringingGate();
}

void NotificationManager::addInAppNotification(const QString& title, const QString& body,
                                               const QString& payload, const QVariantMap& actionData) {
    // Without a sink the note is dropped, not kept for later.
    if (!_inAppSink)
        return;
    InAppNote note;
    // The id source keeps two notes made in the same millisecond apart.
    note.id = IdSource::instance().next(QStringLiteral("notif_"));
    note.title = title;
    note.body = body;
    note.actionData = actionData;
    // Inserted after the caller's data has been copied, so the payload argument replaces any
    // "payload" entry in it.
    note.actionData.insert(QStringLiteral("payload"), payload);
    note.createdAt = Clock::current().now();
    _inAppSink->add(std::move(note));
}

QCoro::Task<> NotificationManager::scheduleAlarm(QString alarmId, QList<int> daysOfWeek, QString time,
                                                 QString title, bool) {
    // An alarm with no weekdays leaves no note.
    if (daysOfWeek.isEmpty())
        co_return;
    addInAppNotification(title, QStringLiteral("Alarm scheduled at ") + time,
                         QStringLiteral("alarm_") + alarmId);
}

// The event's details are not used here; the call only asks the installed callback for a check and
// does nothing without one.
QCoro::Task<> NotificationManager::scheduleEventReminder(QString, QString, QDateTime, int) {
    if (_checkRequest)
        _checkRequest();
    co_return;
}

QCoro::Task<> NotificationManager::cancelEventReminder(QString eventId) {
    // The number must be hashed from the same text the notice was shown under, here "event_"
    // followed by the id.
    co_await localNotifications().cancel(_stableHash(QStringLiteral("event_") + eventId));
}

// Gives the same number in every run, unlike qHash, whose seed may vary by process, so a notice
// from an earlier run can still be cancelled. Starting from 5381, "a" (97) gives 5381 * 33 + 97 =
// 177670. The unsigned product may wrap without harm to the low 31 bits, and the mask keeps the
// result non-negative as an int. Empty text gives 5381, and different texts can collide.
int NotificationManager::_stableHash(const QString& text) {
    quint32 h = 5381;
    for (const QChar unit : text)
        h = (h * 33 + unit.unicode()) & 0x7fffffffu;
    return int(h);
}

const Provider<NotificationManager> notificationManagerProvider(QStringLiteral("notificationManagerProvider"),
                                                                [](Registry&) {
                                                                    // Starts with no sink, handlers or callbacks; they
                                                                    // have to be set on the instance the registry hands
                                                                    // out.
                                                                    return new NotificationManager;
                                                                });
