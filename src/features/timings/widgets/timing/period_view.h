#pragma once

#include "features/timings/models/timing_rules.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QScrollArea;

// The timings of a month or a year by day: a cell per day with the number of its timings and the
// time they plan. The month shows every day in week rows; the year shows, month by month, the
// days that hold timings. A click (or Return) on a day opens it.
class TimingPeriodView final : public QWidget {
    Q_OBJECT

public:
    using OpenDay = std::function<void(const QDate&)>;

    explicit TimingPeriodView(OpenDay openDay, QWidget* parent = nullptr);

    // view is Month or Year; `date` lies in the period shown.
    void setPeriod(TimingRules::ViewMode view, const QDate& date, const QList<TimingRules::DaySummary>& days);
    void setColors(const QColor& cell, const QColor& text);

    // The cells in reading order, for tests: each carries its date in the "date" property.
    QList<QAbstractButton*> dayCells() const { return _cells; }

private:
    void rebuild();
    QAbstractButton* makeCell(const QDate& date, const TimingRules::DaySummary* day, bool withMonth,
                              QWidget* parent);

    OpenDay _openDay;
    TimingRules::ViewMode _view = TimingRules::ViewMode::Month;
    QDate _date;
    QList<TimingRules::DaySummary> _days;
    QColor _cell = QColor(0xE8, 0xEE, 0xFC);
    QColor _text = Qt::black;
    QScrollArea* _scroll;
    QList<QAbstractButton*> _cells;
};
