/*
 * Splits amounts of time by integer division, dropping what is left below the smallest unit shown,
 * and puts the parts into a fixed clock form or the current translation's unit texts.
 */
#include "core/utils/duration_text.h"

#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

QString formatDuration(qint64 seconds) {
    const qint64 s = qMax<qint64>(0, seconds);
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // 3725 s splits into 1, 2 and 5: "01:02:05".
    return two(s / 3600) + QLatin1Char(':') + two((s % 3600) / 60) + QLatin1Char(':') + two(s % 60);
}

namespace UnitText {

QString hours(qint64 hours) {
    return t().hoursShort(QString::number(hours));
}

QString minutes(qint64 minutes) {
    return t().minutesShort(QString::number(minutes));
}

QString days(qint64 days) {
    return t().daysShort(QString::number(days));
}

QString hoursAndMinutes(qint64 seconds) {
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds % 3600) / 60;
    if (h == 0)
        return minutes(m);
    return t().hoursMinutesShort(QString::number(h), QString::number(m));
}

QString clockHours(qint64 seconds) {
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds % 3600) / 60;
    if (h == 0)
        return minutes(m);
    // 3900 s is 1 hour and 5 minutes; without the padding it would read as 1:5.
    const QString twoDigitMinutes = QString::number(m).rightJustified(2, QLatin1Char('0'));
    return t().hoursShort(QString::number(h) + QLatin1Char(':') + twoDigitMinutes);
}

} // namespace UnitText
