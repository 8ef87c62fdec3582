#include "shared/widgets/calendar_ink.h"

#include "core/utils/color_utils.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QEvent>
#include <QHash>
#include <QStyle>
#include <QTextCharFormat>
#include <QToolButton>
#include <utility>

namespace {
const QString kCalendarInkName = QStringLiteral("calendarInk");

// Follows the calendar's palette; the weekends start each time from the colour the toolkit gave
// them. The numbers and names are small and thin: their colours aim at small text's ratio.
class CalendarInk final : public QObject {
public:
    explicit CalendarInk(QCalendarWidget* calendar)
        : QObject(calendar)
        , _calendar(calendar)
        , _header(calendar->headerTextFormat()) {
        setObjectName(kCalendarInkName);
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
            const QTextCharFormat format = calendar->weekdayTextFormat(Qt::DayOfWeek(day));
            if (format.hasProperty(QTextFormat::ForegroundBrush))
                _weekdays.insert(day, format.foreground().color());
        }
        calendar->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _calendar && event->type() == QEvent::PaletteChange)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply() {
        const QPalette palette = _calendar->palette();
        // The grounds as the calendar's table paints them: the days on the base, the row of the
        // days' names on the alternate base unless its format gives one of its own.
        const QColor days = palette.color(QPalette::Base);
        const QColor names = _header.hasProperty(QTextFormat::BackgroundBrush)
                                 ? _header.background().color()
                                 : palette.color(QPalette::AlternateBase);
        QTextCharFormat header = _header;
        header.setForeground(readableOn(names,
                                        _header.hasProperty(QTextFormat::ForegroundBrush)
                                            ? _header.foreground().color()
                                            : palette.color(QPalette::Text),
                                        smallTextRatio));
        _calendar->setHeaderTextFormat(header);
        for (auto it = _weekdays.constBegin(); it != _weekdays.constEnd(); ++it) {
            QTextCharFormat format = _calendar->weekdayTextFormat(Qt::DayOfWeek(it.key()));
            format.setForeground(readableOn(QList<QColor>{days, names}, it.value(), smallTextRatio));
            _calendar->setWeekdayTextFormat(Qt::DayOfWeek(it.key()), format);
        }
        // The arrows of its bar are the style's pictures, made with the palette the calendar had
        // when it was made: made again for the one it has now.
        const bool rightToLeft = _calendar->isRightToLeft();
        for (const auto& [name, icon] :
             {std::pair{"qt_calendar_prevmonth", rightToLeft ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft},
              std::pair{"qt_calendar_nextmonth",
                        rightToLeft ? QStyle::SP_ArrowLeft : QStyle::SP_ArrowRight}}) {
            if (auto* button = _calendar->findChild<QToolButton*>(QLatin1String(name)))
                button->setIcon(_calendar->style()->standardIcon(icon, nullptr, _calendar));
        }
        // The days of the months round the shown one can be picked, unlike disabled ones, but the
        // toolkit paints them in the table's colour for disabled text.
        if (auto* table =
                _calendar->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"))) {
            QPalette own = table->palette();
            own.setColor(QPalette::Disabled, QPalette::Text,
                         readableOn(days, palette.color(QPalette::Disabled, QPalette::Text), smallTextRatio));
            table->setPalette(own);
        }
    }

    QCalendarWidget* _calendar;
    const QTextCharFormat _header;
    QHash<int, QColor> _weekdays;
};
} // namespace

void keepCalendarReadable(QCalendarWidget* calendar) {
    if (!calendar->findChild<QObject*>(kCalendarInkName, Qt::FindDirectChildrenOnly))
        new CalendarInk(calendar);
}
