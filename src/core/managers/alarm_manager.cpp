#include "core/managers/alarm_manager.h"

#include "core/managers/notification_manager.h"
#include "core/utils/clock.h"
#include "core/utils/delay_scale.h"
#include "core/utils/exception_text.h"
#include "core/utils/spawn.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QLocale>
#include <algorithm>

namespace AlarmRules {

QString dayKey(const QDate& date) {
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

namespace {
std::optional<int> decimal(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}
} // namespace

QList<int> days(const std::optional<QString>& daysOfWeek) {
    QList<int> result;
    if (!daysOfWeek)
        return result;
    for (const QString& piece : daysOfWeek->split(QLatin1Char(','))) {
        const std::optional<int> day = decimal(piece);
        if (day && *day >= 0 && *day <= 6)
            result.append(*day);
    }
    return result;
}

std::optional<QTime> setTime(const QString& time) {
    const QStringList pieces = time.split(QLatin1Char(':'));
    if (pieces.size() != 2)
        return std::nullopt;
    const std::optional<int> hour = decimal(pieces.at(0));
    const std::optional<int> minute = decimal(pieces.at(1));
    if (!hour || !minute || *hour > 23 || *minute > 59)
        return std::nullopt;
    return QTime(*hour, *minute);
}

bool isOneTime(const AlarmCheckEntry& alarm) {
    return !alarm.daysOfWeek || alarm.daysOfWeek->trimmed().isEmpty();
}

bool isDue(const AlarmCheckEntry& alarm, const QDateTime& now) {
    if (!alarm.isEnabled)
        return false;
    if (!isOneTime(alarm)) {
        const QList<int> weekdays = days(alarm.daysOfWeek);
        if (!weekdays.contains(now.date().dayOfWeek() % 7))
            return false;
    }
    const std::optional<QTime> at = setTime(alarm.time);
    // Any pass within the minute rings: a tick that comes a little late still finds it.
    return at && at->hour() == now.time().hour() && at->minute() == now.time().minute();
}

std::optional<qint64> reminderMoment(const ReminderCheckEntry& reminder) {
    if (reminder.minutesBefore <= 0)
        return std::nullopt;
    return reminder.eventSeconds - qint64(reminder.minutesBefore) * 60;
}

QString ringKey(const AlarmCheckEntry& alarm) {
    const std::optional<QTime> at = setTime(alarm.time);
    return alarm.id + QLatin1Char('@') + (at ? at->toString(QStringLiteral("HH:mm")) : alarm.time);
}

} // namespace AlarmRules

AlarmManager::AlarmManager(NotificationManager& notifications, AlarmSource source, QObject* parent)
    : QObject(parent)
    , _notifications(notifications)
    , _source(std::move(source)) {
}

AlarmManager::~AlarmManager() {
    stop();
}

void AlarmManager::start() {
    if (_isRunning)
        return;
    _isRunning = true;
    delete _checkTimer;
    _checkTimer = new QTimer(this);
    _checkTimer->setTimerType(Qt::PreciseTimer);
    _checkTimer->setInterval(DelayScale::seconds(10));
    connect(_checkTimer, &QTimer::timeout, this, &AlarmManager::checkNow);
    _checkTimer->start();
    checkNow();
}

void AlarmManager::stop() {
    _isRunning = false;
    delete _checkTimer;
    _checkTimer = nullptr;
}

void AlarmManager::checkNow() {
    spawn(checkAlarms(), QStringLiteral("AlarmManager.checkNow"));
}

void AlarmManager::setReminders(ReminderSource source, ReminderCursor cursor) {
    _reminderSource = std::move(source);
    _cursor = std::move(cursor);
}

void AlarmManager::setSwitchOff(SwitchOff switchOff) {
    _switchOff = std::move(switchOff);
}

void AlarmManager::setSnoozeStore(SnoozeStore store) {
    _snoozeStore = std::move(store);
}

void AlarmManager::snooze(const QString& payload, const std::optional<QString>& ringtone) {
    _snoozed.append({payload, ringtone, Clock::current().nowMs() + qint64(snoozeMinutes) * 60 * 1000});
    saveSnoozed();
}

void AlarmManager::saveSnoozed() {
    if (_snoozeStore.save)
        _snoozeStore.save(_snoozed);
}

QCoro::Task<> AlarmManager::loadSnoozed(const QDateTime& now) {
    // Marked before the wait: passes that overlap the first one do not read again.
    if (_snoozedLoaded || !_snoozeStore.load)
        co_return;
    _snoozedLoaded = true;
    QList<Snoozed> kept;
    try {
        kept = co_await _snoozeStore.load();
    } catch (...) {
        qWarning("Alarm check: the snoozed alarms could not be read: %s",
                 qUtf8Printable(currentExceptionText()));
        co_return;
    }
    for (const Snoozed& snoozed : std::as_const(kept)) {
        // Snoozed on an earlier day: the alarm rings at its own time again, not hours late.
        if (QDateTime::fromMSecsSinceEpoch(snoozed.dueMs).date() < now.date())
            continue;
        if (!_snoozed.contains(snoozed))
            _snoozed.append(snoozed);
    }
    if (_snoozed != kept)
        saveSnoozed();
}

void AlarmManager::ringSnoozed(const QList<AlarmCheckEntry>& alarms, const QDateTime& now) {
    bool changed = false;
    for (qsizetype i = 0; i < _snoozed.size();) {
        const Snoozed due = _snoozed.at(i);
        if (due.dueMs > now.toMSecsSinceEpoch()) {
            ++i;
            continue;
        }
        const auto alarm = std::find_if(alarms.cbegin(), alarms.cend(), [&due](const AlarmCheckEntry& a) {
            return QStringLiteral("alarm_") + a.id == due.payload;
        });
        // Deleted since it was snoozed, or kept waiting for its page past its day: nothing is
        // left to ring. Otherwise it waits while its page cannot be shown (a notice alone would
        // use it up unheard).
        const bool stale = QDateTime::fromMSecsSinceEpoch(due.dueMs).date() < now.date();
        if (alarm != alarms.cend() && !stale) {
            if (!_notifications.showRingingScreen(due.payload, due.ringtone)) {
                ++i;
                continue;
            }
            // The alarm's own time, as its ringing page shows it.
            alert(due.payload, alarm->title, alarm->time);
        }
        _snoozed.removeAt(i);
        changed = true;
    }
    if (changed)
        saveSnoozed();
}

void AlarmManager::ring(const QString& payload, const std::optional<QString>& ringtone, const QString& title,
                        const QString& time) {
    _notifications.showRingingScreen(payload, ringtone);
    alert(payload, title, time);
}

void AlarmManager::alert(const QString& payload, const QString& title, const QString& time) {
    _notifications.alert(title, t().alarmAt(time), payload, NotificationManager::Urgency::Critical);
}

QCoro::Task<> AlarmManager::checkAlarms() {
    const QDateTime now = Clock::current().now();
    const QString today = AlarmRules::dayKey(now.date());
    if (today != _lastCheckedDay) {
        _triggeredToday.clear();
        _lastCheckedDay = today;
    }
    // At start, until the user's pages are known: a pass waits with the moment it was due, so
    // that an alarm due at start rings over the pages the user will see.
    co_await _notifications.ringingReady();
    if (_reminderSource)
        co_await checkReminders(now);
    co_await loadSnoozed(now);
    QList<AlarmCheckEntry> alarms;
    try {
        alarms = co_await _source();
    } catch (...) {
        // The next tick reads again; a snoozed alarm due meanwhile rings then.
        qWarning("Alarm check: the alarms could not be read: %s", qUtf8Printable(currentExceptionText()));
        co_return;
    }
    // An alarm that may ring has its sound made ready from the first pass that finds it on, so
    // that no ring loads the player on the window's thread, nor waits there for a load under way:
    // a pass that would ring before the player is ready waits for it here, the window going on.
    const bool mayRing =
        !_snoozed.isEmpty() ||
        std::any_of(alarms.cbegin(), alarms.cend(), [](const AlarmCheckEntry& a) { return a.isEnabled; });
    if (mayRing)
        co_await _notifications.prepareRinging();
    // Taken after the wait, so that overlapping passes never ring a snoozed alarm twice.
    ringSnoozed(alarms, now);
    for (const AlarmCheckEntry& alarm : std::as_const(alarms)) {
        if (!AlarmRules::isDue(alarm, now))
            continue;
        // Once per day and set time: an alarm moved to a later minute rings again, one switched
        // off and on at the same time does not.
        const QString key = AlarmRules::ringKey(alarm);
        if (_triggeredToday.contains(key))
            continue;
        _triggeredToday.insert(key);
        const QString payload = QStringLiteral("alarm_") + alarm.id;
        ring(payload, alarm.ringtone, alarm.title, alarm.time);
        if (AlarmRules::isOneTime(alarm) && _switchOff)
            spawn(_switchOff(alarm.id), QStringLiteral("AlarmManager.switchOff"));
    }
}

QCoro::Task<> AlarmManager::checkReminders(const QDateTime& now) {
    const qint64 nowSeconds = now.toSecsSinceEpoch();
    if (!_remindedUntil) {
        std::optional<qint64> stored;
        try {
            if (_cursor.load)
                stored = co_await _cursor.load();
        } catch (...) {
            // Taken as a first start: reminders begin from now.
            qWarning("Reminder check: the saved position could not be read: %s",
                     qUtf8Printable(currentExceptionText()));
        }
        // A first start ever raises nothing of the past; another pass may have set it meanwhile.
        if (!_remindedUntil)
            _remindedUntil = stored.value_or(nowSeconds);
        // Nothing stored yet: the first pass writes where reminders start.
        _savedCursor = stored.value_or(0);
    }
    QList<ReminderCheckEntry> reminders;
    try {
        reminders = co_await _reminderSource();
    } catch (...) {
        // The next tick reads again; nothing is marked as raised meanwhile.
        qWarning("Reminder check: the reminders could not be read: %s",
                 qUtf8Printable(currentExceptionText()));
        co_return;
    }
    // Read after the wait: a pass that overlapped this one may have raised some already.
    const qint64 from = *_remindedUntil;
    if (nowSeconds <= from)
        co_return;
    _remindedUntil = nowSeconds;
    bool raised = false;
    for (const ReminderCheckEntry& reminder : std::as_const(reminders)) {
        const std::optional<qint64> moment = AlarmRules::reminderMoment(reminder);
        if (!moment || *moment <= from || *moment > nowSeconds)
            continue;
        raised = true;
        const QString payload = QStringLiteral("event_") + reminder.eventId;
        // The notice leads to the event's tab.
        const QVariantMap target{{QStringLiteral("workspace_id"), reminder.workspaceId},
                                 {QStringLiteral("screen"), QStringLiteral("events")}};
        // More than a pass late: the moment passed while the application was closed or asleep.
        const bool late = nowSeconds - *moment > 60;
        if (late) {
            const QDateTime at = QDateTime::fromSecsSinceEpoch(reminder.eventSeconds);
            _notifications.alert(t().missedReminder(reminder.title),
                                 t().eventAt(QLocale().toString(at, QLocale::ShortFormat)), payload,
                                 NotificationManager::Urgency::Normal, target);
        } else {
            _notifications.alert(t().reminderNotification(reminder.title),
                                 t().eventStartsIn(reminder.minutesBefore), payload,
                                 NotificationManager::Urgency::Normal, target);
        }
    }
    // Written when something was raised, else about once a minute: a restart never raises a
    // reminder twice, and at most a minute of passes is looked at again.
    if (_cursor.save && (raised || nowSeconds - _savedCursor >= 60)) {
        _savedCursor = nowSeconds;
        _cursor.save(nowSeconds);
    }
}
