#include "core/utils/relative_date.h"

#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

QString relativeDate(const QDateTime& at, const QDateTime& now) {
    const Translations& texts = t();
    const qint64 seconds = at.secsTo(now);
    if (seconds < 60)
        return texts.justNow();
    if (seconds < 3600)
        return texts.minutesAgo(seconds / 60);
    if (seconds < 86400)
        return texts.hoursAgo(seconds / 3600);
    if (seconds < 7 * 86400)
        return texts.daysAgo(seconds / 86400);
    // A value from the server may carry UTC; its day is the one the user lives in.
    const QDate day = at.toLocalTime().date();
    return texts.dateFormatShort(day.day(), day.month(), day.year());
}
