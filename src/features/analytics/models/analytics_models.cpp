/*
 * Turns activity-log rows, counts and moments into the lists, texts, icons and colours of the
 * analytics dashboard. The current time and the translations are passed in by the caller. For the
 * chart, weekBounds gives the day limits, the caller counts between them, and dailySeries joins
 * both by index. For the activity list, recentActivities filters the log, and the entries then
 * look up their own label, icon and colour by the stored feature name. A feature without an entry
 * gets a fallback instead of an error.
 */
#include "features/analytics/models/analytics_models.h"

#include "core/database/tables.h"
#include "core/utils/weekday_text.h"
#include "i18n/translations.h"

#include <QHash>
#include <QSet>

namespace {
// Works as an allow list: a feature absent here stays out of the recent list even when looks() has
// an icon for it, as with "sync" and "crash". The set is built on the first call and then shared.
const QSet<QString>& listedFeatures() {
    static const QSet<QString> features{
        QStringLiteral("notes"),     QStringLiteral("goal_books"), QStringLiteral("goals"),
        QStringLiteral("timelines"), QStringLiteral("timings"),    QStringLiteral("summaries"),
        QStringLiteral("events"),    QStringLiteral("alarms"),     QStringLiteral("pages"),
        QStringLiteral("workspace"), QStringLiteral("members")};
    return features;
}

// These are whole action names, compared exactly: "start" hides that action alone and not a longer
// name that begins with it.
const QSet<QString>& hiddenActions() {
    static const QSet<QString> actions{QStringLiteral("error"),        QStringLiteral("init_failed"),
                                       QStringLiteral("login_failed"), QStringLiteral("sync_failed"),
                                       QStringLiteral("reset"),        QStringLiteral("start"),
                                       QStringLiteral("success"),      QStringLiteral("failed")};
    return actions;
}

// The icon points to a string literal, which lives as long as the program, so copies of the struct
// need no ownership.
struct Look {
    const char* icon;
    QRgb color;
};

// The table must be returned by reference: iconFor and colorFor call this twice and compare
// iterators, which is valid only within one and the same container.
const QHash<QString, Look>& looks() {
    // Material colours: blue, purple, green, orange, teal, indigo, pink, red, cyan, grey,
    // light blue, amber, red accent.
    static const QHash<QString, Look> table{
        {QStringLiteral("notes"), {"note_add", 0xFF2196F3}},
        {QStringLiteral("goal_books"), {"book", 0xFF9C27B0}},
        {QStringLiteral("goals"), {"flag", 0xFF4CAF50}},
        {QStringLiteral("timelines"), {"timeline", 0xFFFF9800}},
        {QStringLiteral("timings"), {"timer", 0xFF009688}},
        {QStringLiteral("summaries"), {"summarize", 0xFF3F51B5}},
        {QStringLiteral("events"), {"event", 0xFFE91E63}},
        {QStringLiteral("alarms"), {"alarm", 0xFFF44336}},
        {QStringLiteral("pages"), {"web", 0xFF00BCD4}},
        {QStringLiteral("workspace"), {"workspaces", 0xFF9E9E9E}},
        {QStringLiteral("members"), {"person_add", 0xFF03A9F4}},
        {QStringLiteral("sync"), {"sync", 0xFFFFC107}},
        {QStringLiteral("crash"), {"error_outline", 0xFFFF5252}},
    };
    return table;
}
} // namespace

// replace() edits in place, so it works on copies and leaves the stored names alone.
QString RecentActivity::displayTitle() const {
    QString f = feature;
    QString a = action;
    return f.replace(QLatin1Char('_'), QLatin1Char(' ')) + QLatin1Char(' ') +
           a.replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString RecentActivity::featureText(const Translations& texts) const {
    using Label = QString (Translations::*)() const;
    // The table holds methods, not texts. It can therefore be built once and still answer in the
    // language of whichever `texts` is passed.
    static const QHash<QString, Label> labels{
        {QStringLiteral("notes"), &Translations::notesMetricLabel},
        {QStringLiteral("goal_books"), &Translations::goalBooks},
        {QStringLiteral("goals"), &Translations::goalsMetricLabel},
        {QStringLiteral("timelines"), &Translations::timelinesMetricLabel},
        {QStringLiteral("timings"), &Translations::timingsMetricLabel},
        {QStringLiteral("summaries"), &Translations::summaryTab},
        {QStringLiteral("events"), &Translations::eventsMetricLabel},
        {QStringLiteral("alarms"), &Translations::alarmsMetricLabel},
        {QStringLiteral("pages"), &Translations::pagesMetricLabel},
        {QStringLiteral("workspace"), &Translations::workspacesMetricLabel},
        {QStringLiteral("members"), &Translations::membersMetricLabel},
        {QStringLiteral("timer"), &Translations::timer},
    };
    const auto it = labels.find(feature);
    if (it != labels.end())
        return (texts.*it.value())();
    // A feature without a label shows its stored name with blanks, so "some_thing" would read
    // "some thing".
    QString f = feature;
    return f.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// The order of the tests matters little, since each looks for different verbs; what counts is that
// the verb ends at the first underscore. "update_role" gives "update", and a name without an
// underscore is its own verb.
QString RecentActivity::actionText(const Translations& texts) const {
    // Actions are recorded as a verb with an optional detail ("update_role", "delete_all").
    const QString verb = action.section(QLatin1Char('_'), 0, 0);
    if (verb == QLatin1String("create") || verb == QLatin1String("add"))
        return texts.activityCreated();
    // The whole action is compared here, because the verb "toggle" alone has lost the detail that
    // tells completing from other switches.
    if (verb == QLatin1String("update") || verb == QLatin1String("toggle"))
        return action == QLatin1String("toggle_complete") ? texts.activityCompleted()
                                                          : texts.activityUpdated();
    if (verb == QLatin1String("delete") || verb == QLatin1String("remove"))
        return texts.activityDeleted();
    if (verb == QLatin1String("completed"))
        return texts.activityCompleted();
    if (verb == QLatin1String("play"))
        return texts.activityStarted();
    if (verb == QLatin1String("pause"))
        return texts.activityPaused();
    if (verb == QLatin1String("resume"))
        return texts.activityResumed();
    if (verb == QLatin1String("stop"))
        return texts.activityStopped();
    if (verb == QLatin1String("upload"))
        return texts.activityUploaded();
    if (verb == QLatin1String("invite"))
        return texts.activityInvited();
    if (verb == QLatin1String("ban"))
        return texts.banned();
    if (verb == QLatin1String("unban"))
        return texts.activityUnbanned();
    // An action this version does not know (another device's, a later version's) still changed
    // the record; its stored name is no text for the user.
    return texts.activityUpdated();
}

QString RecentActivity::icon() const {
    return AnalyticsRules::iconFor(feature);
}

QColor RecentActivity::color() const {
    return AnalyticsRules::colorFor(feature);
}

namespace AnalyticsRules {

// Eight bounds enclose seven days: on 10 March, i = -6 gives the start of 4 March and i = 1 the
// start of 11 March. startOfDay also copes with a day whose midnight is skipped by a clock change.
QList<QDateTime> weekBounds(const QDateTime& now) {
    const QDate today = now.toLocalTime().date();
    QList<QDateTime> bounds;
    for (int i = -6; i <= 1; ++i)
        bounds << today.addDays(i).startOfDay();
    return bounds;
}

// Each day needs its own start and the next bound, so n bounds give n - 1 days, and fewer than two
// give none. Counts beyond the last day are ignored.
QList<DailyActivity> dailySeries(const QList<QDateTime>& bounds, const QList<int>& counts) {
    QList<DailyActivity> out;
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i)
        out << DailyActivity{bounds.at(i), i < counts.size() ? counts.at(i) : 0};
    return out;
}

// The order of the rows is kept. The limit applies to accepted entries, not to rows read, so
// hidden rows take no place; if too few rows qualify, the list is simply shorter.
QList<RecentActivity> recentActivities(const QList<ActivityLog>& rows, int limit) {
    QList<RecentActivity> out;
    for (const ActivityLog& row : rows) {
        if (out.size() >= limit)
            break;
        if (!listedFeatures().contains(row.feature) || hiddenActions().contains(row.action))
            continue;
        out << RecentActivity{row.feature, row.action, row.screen, row.timestamp.toLocal()};
    }
    return out;
}

// Every division drops the remainder: 119 minutes are 1 hour, and 6 days 23 hours are 6 days. From
// 7 full days on, the date is shown. A time ahead of `now` gives negative minutes and so reads as
// just now.
QString formatTimeAgo(const QDateTime& now, const QDateTime& time, const Translations& t) {
    const qint64 seconds = time.secsTo(now);
    const qint64 minutes = seconds / 60;
    if (minutes < 1)
        return t.justNow();
    if (minutes < 60)
        return t.minutesAgo(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return t.hoursAgo(hours);
    const qint64 days = hours / 24;
    if (days < 7)
        return t.daysAgo(days);
    // The date is taken in local time, since the same moment can fall on another day in UTC.
    const QDate d = time.toLocalTime().date();
    return t.dateFormatShort(d.day(), d.month(), d.year());
}

// Hours and minutes are padded to two digits, day and month are not.
QString formatLastUpdated(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    return local.time().toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + QString::number(d.day()) +
           QLatin1Char('/') + QString::number(d.month()) + QLatin1Char('/') + QString::number(d.year());
}

// The result is a glyph name, not a file name. An unknown feature gets "circle".
QString iconFor(const QString& feature) {
    const auto it = looks().find(feature);
    return it == looks().end() ? QStringLiteral("circle") : QString::fromLatin1(it->icon);
}

// An unknown feature gets the same grey as "workspace".
QColor colorFor(const QString& feature) {
    const auto it = looks().find(feature);
    return it == looks().end() ? QColor(0xFF9E9E9E) : QColor::fromRgba(it->color);
}

// QDate counts Monday as 1 and Sunday as 7, the numbering shortName takes, so no shift is needed,
// unlike for alarm days.
QString weekdayName(const QDate& date) {
    return WeekdayText::shortName(date.dayOfWeek());
}

} // namespace AnalyticsRules
