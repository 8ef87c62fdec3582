/*
 * Fills a scrolling panel with day buttons for a month or a year and passes the date of a clicked
 * one to the callback given at construction. setPeriod and setColors store their input and lead to
 * rebuild, which makes the whole content anew instead of changing cells in place. rebuild hands
 * makeCell the summary of a day, or null for a day of the month that has none, and the content it
 * builds replaces the previous one in the scroll area.
 */
#include "features/timings/widgets/timing/period_view.h"

#include "core/utils/color_utils.h"
#include "core/utils/duration_text.h"
#include "core/utils/material_scheme.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace TimingRules;

namespace {
constexpr int kCellWidth = 96;
constexpr int kCellHeight = 64;

// "02:30" of a planned time: hours and minutes are what a plan is made of.
QString hoursAndMinutes(qint64 seconds) {
    // Cuts the last three characters, so a text like "02:30:00" ends as "02:30". The formatted
    // text must have at least three, since chopped() is undefined for a cut longer than the
    // string.
    return formatDuration(seconds).chopped(3);
}
} // namespace

TimingPeriodView::TimingPeriodView(OpenDay openDay, QWidget* parent)
    : QWidget(parent)
    , _openDay(std::move(openDay))
    , _scroll(new QScrollArea(this)) {
    setObjectName(QStringLiteral("timingPeriod"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    // Where the arrow keys scroll a period taller than the view: a Tab stop then, named by it.
    stopTabOnlyWhenScrolling(_scroll);
    column->addWidget(_scroll);
}

// Rebuilds even when nothing changed, unlike setColors. An invalid date is stored too, but rebuild
// then returns early and the cells shown before stay.
void TimingPeriodView::setPeriod(ViewMode view, const QDate& date, const QList<DaySummary>& days) {
    _view = view;
    _date = date;
    _days = days;
    rebuild();
}

void TimingPeriodView::setColors(const QColor& cell, const QColor& text) {
    if (_cell == cell && _text == text)
        return;
    _cell = cell;
    _text = text;
    rebuild();
}

QAbstractButton* TimingPeriodView::makeCell(const QDate& date, const DaySummary* day, bool withMonth,
                                            QWidget* parent) {
    auto* cell = new QToolButton(parent);
    cell->setObjectName(QStringLiteral("dayCell"));
    cell->setProperty("date", date);
    cell->setFixedSize(kCellWidth, kCellHeight);
    cell->setCursor(Qt::PointingHandCursor);
    cell->setAutoRaise(false);
    const QLocale locale;
    const QString heading = withMonth ? locale.monthName(date.month(), QLocale::ShortFormat) +
                                            QLatin1Char(' ') + locale.toString(date.day())
                                      : locale.toString(date.day());
    const QString summary =
        day ? QStringLiteral("%1 · %2").arg(locale.toString(day->count), hoursAndMinutes(day->seconds))
            : QString();
    cell->setText(summary.isEmpty() ? heading : heading + QLatin1Char('\n') + summary);
    cell->setAccessibleName(locale.toString(date, QLocale::LongFormat) +
                            (summary.isEmpty() ? QString() : QStringLiteral(": ") + summary));
    cell->setToolTip(cell->accessibleName());
    // A day without a summary is still a working button, just drawn fainter and lighter in weight.
    const QColor fill = day ? _cell : withOpacity(_cell, 0.35);
    // A see-through cell shows the page under it.
    const QColor ground = composited(fill, palette().color(QPalette::Window));
    cell->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 8px;"
                       " font-weight: %3; } QToolButton:focus { border: 2px solid %2; }")
            .arg(cssColor(fill),
                 cssColor(readableOn(ground, day ? _text : withOpacity(_text, 0.6), smallTextRatio)),
                 day ? QStringLiteral("600") : QStringLiteral("400")));
    connect(cell, &QToolButton::clicked, this, [this, date] {
        if (_openDay)
            _openDay(date);
    });
    _cells << cell;
    return cell;
}

void TimingPeriodView::rebuild() {
    // Colours may come before the first period: with no date there are no days to walk (the
    // month loop below would never meet the end of an invalid month).
    if (!_date.isValid())
        return;
    // These pointers go stale when setWidget() below deletes the old content, so the list is
    // emptied here and refilled by makeCell in reading order.
    _cells.clear();
    // Points into _days, which must not change while the map is in use. Of two summaries with the
    // same date the later one wins here, while the year view would make a cell for both.
    QMap<QDate, const DaySummary*> byDate;
    for (const DaySummary& day : std::as_const(_days))
        byDate.insert(day.date, &day);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    if (_view == ViewMode::Month) {
        // Week rows starting on the locale's first day of the week.
        auto* grid = new QGridLayout;
        grid->setSpacing(6);
        const QDate first(_date.year(), _date.month(), 1);
        const int weekStart = int(QLocale().firstDayOfWeek());
        // Column of the 1st, counted from 0. With Sunday (7) as week start and the 1st on a
        // Wednesday (3): (3 - 7 + 7) % 7 = 3, the fourth column. Without the + 7 the result would
        // be -4.
        int position = (first.dayOfWeek() - weekStart + 7) % 7;
        // The 31st of that month gets position 33, so row 4 and column 5. A day missing from the
        // map yields a null pointer.
        for (QDate d = first; d.month() == first.month(); d = d.addDays(1), ++position)
            grid->addWidget(makeCell(d, byDate.value(d), false, content), position / 7, position % 7);
        column->addLayout(grid);
    } else {
        for (int month = 1; month <= 12; ++month) {
            auto* row = new QWidget(content);
            auto* flow = new FlowLayout(row, 6, false);
            auto* name = new QLabel(QLocale().monthName(month, QLocale::LongFormat), row);
            name->setMinimumWidth(kCellWidth);
            QFont bold = name->font();
            bold.setBold(true);
            name->setFont(bold);
            name->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(_text)));
            flow->addWidget(name);
            // Keeps the order of _days within a month; a month without timings shows its name
            // alone.
            for (const DaySummary& day : std::as_const(_days)) {
                if (day.date.year() == _date.year() && day.date.month() == month)
                    flow->addWidget(makeCell(day.date, &day, true, row));
            }
            column->addWidget(row);
        }
    }
    column->addStretch(1);
    _scroll->setWidget(content);
    const QLocale locale;
    const QString year = locale.toString(_date, QStringLiteral("yyyy"));
    _scroll->setAccessibleName(
        _view == ViewMode::Month
            ? t().nameAndValue(t().timingViewMonth(),
                               locale.standaloneMonthName(_date.month()) + QLatin1Char(' ') + year)
            : t().nameAndValue(t().timingViewYear(), year));
}
