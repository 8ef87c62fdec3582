#include "core/managers/alarm_manager.h"

#include "core/managers/notification_manager.h"
#include "core/utils/clock.h"
#include "core/utils/delay_scale.h"
#include "core/utils/spawn.h"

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

bool isDue(const AlarmCheckEntry& alarm, const QDateTime& now) {
    if (!alarm.isEnabled)
        return false;
    const QList<int> weekdays = days(alarm.daysOfWeek);
    if (weekdays.isEmpty() || !weekdays.contains(now.date().dayOfWeek() % 7))
        return false;
    const std::optional<QTime> at = setTime(alarm.time);
    // Any pass within the minute rings: a tick that comes a little late still finds it.
    return at && at->hour() == now.time().hour() && at->minute() == now.time().minute();
}

QString ringKey(const AlarmCheckEntry& alarm) {
    const std::optional<QTime> at = setTime(alarm.time);
    return alarm.id + QLatin1Char('@') + (at ? at->toString(QStringLiteral("HH:mm")) : alarm.time);
}

} // namespace AlarmRules

AlarmManager::AlarmManager(AlarmSource source, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source)) {
}

AlarmManager::~AlarmManager() {
    stop();
}

void AlarmManager::start() {
    if (m_isRunning)
        return;
    m_isRunning = true;
    delete m_checkTimer;
    m_checkTimer = new QTimer(this);
    m_checkTimer->setTimerType(Qt::PreciseTimer);
    m_checkTimer->setInterval(DelayScale::seconds(10));
    connect(m_checkTimer, &QTimer::timeout, this, &AlarmManager::checkNow);
    m_checkTimer->start();
    checkNow();
}

void AlarmManager::stop() {
    m_isRunning = false;
    delete m_checkTimer;
    m_checkTimer = nullptr;
}

void AlarmManager::checkNow() {
    spawn(checkAlarms(), QStringLiteral("AlarmManager.checkNow"));
}

QCoro::Task<> AlarmManager::checkAlarms() {
    const QDateTime now = Clock::current().now();
    const QString today = AlarmRules::dayKey(now.date());
    if (today != m_lastCheckedDay) {
        m_triggeredToday.clear();
        m_lastCheckedDay = today;
    }
    QList<AlarmCheckEntry> alarms;
    try {
        alarms = co_await m_source();
    } catch (...) {
        // A failed read ends this pass quietly; the next tick tries again.
        co_return;
    }
    for (const AlarmCheckEntry& alarm : std::as_const(alarms)) {
        if (!AlarmRules::isDue(alarm, now))
            continue;
        // Once per day and set time: an alarm moved to a later minute rings again, one switched
        // off and on at the same time does not.
        const QString key = AlarmRules::ringKey(alarm);
        if (m_triggeredToday.contains(key))
            continue;
        m_triggeredToday.insert(key);
        const QString payload = QStringLiteral("alarm_") + alarm.id;
        NotificationManager::showRingingScreen(payload, alarm.ringtone);
        NotificationManager::addInAppNotification(alarm.title, QStringLiteral("Alarm at ") + alarm.time,
                                                  payload);
    }
}
