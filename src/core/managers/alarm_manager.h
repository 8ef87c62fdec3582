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

namespace AlarmRules {
// Local year, month and day without leading zeros: 7 March 2026 gives "2026-3-7".
QString dayKey(const QDate& date);
// Weekday numbers 0 (Sunday) to 6 (Saturday) named by "0,2,6"; other pieces are dropped.
QList<int> days(const std::optional<QString>& daysOfWeek);
// The hour and minute of a "H:M" text (pieces need not have two digits); none when unreadable.
std::optional<QTime> setTime(const QString& time);
// Whether the alarm rings at `now`: enabled, on today's weekday, and within its minute.
bool isDue(const AlarmCheckEntry& alarm, const QDateTime& now);
// What "rung today" remembers: the alarm and the time it was set to ("alm_1@07:05").
QString ringKey(const AlarmCheckEntry& alarm);
} // namespace AlarmRules

// Makes alarms ring while the application runs: a pass at start, every 10 seconds, and on
// demand; each alarm rings at most once per day for each time it is set to.
class AlarmManager final : public QObject {
    Q_OBJECT

public:
    // Reads every alarm of every local workspace; may throw (the pass then ends quietly).
    using AlarmSource = std::function<QCoro::Task<QList<AlarmCheckEntry>>()>;

    explicit AlarmManager(AlarmSource source, QObject* parent = nullptr);
    ~AlarmManager() override;

    void start();
    void stop();
    bool isRunning() const { return m_isRunning; }
    QSet<QString> triggeredToday() const { return m_triggeredToday; }
    QString lastCheckedDay() const { return m_lastCheckedDay; }
    // Runs one pass without waiting for it.
    void checkNow();

    QCoro::Task<> checkAlarms();

private:
    AlarmSource m_source;
    QTimer* m_checkTimer = nullptr;
    bool m_isRunning = false;
    QSet<QString> m_triggeredToday; // ring keys of the day named by m_lastCheckedDay
    QString m_lastCheckedDay;
};
