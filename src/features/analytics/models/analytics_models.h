#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Translations;
struct ActivityLog;

// The eight counts of the analytics dashboard, in the order of its cards.
struct AnalyticsSummary {
    int totalWorkspaces = 0;
    int notesToday = 0;
    int completedGoals = 0;
    int timingsToday = 0;
    int totalEvents = 0;
    int totalAlarms = 0;
    int totalPages = 0;
    int totalMembers = 0;
    friend bool operator==(const AnalyticsSummary&, const AnalyticsSummary&) = default;
};

// Activity-log events of one local day.
struct DailyActivity {
    QDateTime date;
    int count = 0;
    friend bool operator==(const DailyActivity&, const DailyActivity&) = default;
};

// One meaningful entry of the activity log.
struct RecentActivity {
    QString feature;
    QString action;
    std::optional<QString> screen;
    QDateTime timestamp;

    // "members update role": the feature and the action with "_" as blanks.
    QString displayTitle() const;
    // What a row of the list says, in the language of `texts`: the kind of record ("Notes") and
    // what happened to it ("Created"). Actions without a text of their own read as the title does.
    QString featureText(const Translations& texts) const;
    QString actionText(const Translations& texts) const;
    // The name of the feature's icon glyph (see AnalyticsRules::iconFor).
    QString icon() const;
    QColor color() const;
    friend bool operator==(const RecentActivity&, const RecentActivity&) = default;
};

struct AnalyticsState {
    bool isLoading = true;
    std::optional<QString> error;
    std::optional<AnalyticsSummary> summary;
    std::optional<QList<DailyActivity>> dailyActivity;
    std::optional<QList<RecentActivity>> recentActivity;
    std::optional<QDateTime> lastUpdated;
    friend bool operator==(const AnalyticsState&, const AnalyticsState&) = default;
};

namespace AnalyticsRules {

// The eight bounds of the last seven calendar days: local midnight six days ago, then each next
// midnight, the last one the midnight that ends today. Days step by the calendar, so a clock
// change inside the window neither shortens nor doubles a day.
QList<QDateTime> weekBounds(const QDateTime& now);
// The seven days of the window, oldest first, each with its count (counts[i], 0 when missing).
QList<DailyActivity> dailySeries(const QList<QDateTime>& bounds, const QList<int>& counts);
// The first ten log rows (newest first) that show a user's own action.
QList<RecentActivity> recentActivities(const QList<ActivityLog>& rows, int limit = 10);
// "Just now", "5m ago", "1h ago", "3d ago" or the date "7/3/2025".
QString formatTimeAgo(const QDateTime& now, const QDateTime& time, const Translations& t);
// "14:05 7/3/2025".
QString formatLastUpdated(const QDateTime& time);
// Icon glyph name and colour of a feature's events.
QString iconFor(const QString& feature);
QColor colorFor(const QString& feature);
// "Mon" ... "Sun".
QString weekdayName(const QDate& date);

} // namespace AnalyticsRules
