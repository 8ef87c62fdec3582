#include "shared/widgets/calendar_names.h"

#include "i18n/locale_settings.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QToolButton>

void nameCalendarParts(QCalendarWidget* calendar) {
    const Translations& texts = t();
    calendar->setAccessibleName(texts.calendar());
    const auto name = [calendar](const char* part, const QString& text) {
        if (auto* widget = calendar->findChild<QWidget*>(QLatin1String(part))) {
            widget->setAccessibleName(text);
            widget->setToolTip(text);
        }
    };
    name("qt_calendar_prevmonth", texts.previousMonth());
    name("qt_calendar_nextmonth", texts.nextMonth());
    if (auto* days = calendar->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview")))
        days->setAccessibleName(texts.calendar());
    // The column of week numbers has an empty corner cell above it, which a screen reader reads
    // as a nameless cell among the days: the days stand without it.
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
}
