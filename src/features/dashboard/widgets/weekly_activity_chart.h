#pragma once

#include "features/dashboard/widgets/dashboard_card.h"
#include "features/home/models/home_activity.h"

class BarPlot;
class QLabel;

// The bar chart of the seven most recent days with tracked time, oldest at the left.
class WeeklyActivityChart final : public DashboardCard {
    Q_OBJECT

public:
    explicit WeeklyActivityChart(QWidget* parent = nullptr);

    void setData(const ChartData& series, const QColor& tint, const QColor& seriesColor, const QColor& text);

    BarPlot* plot() const { return _plot; }
    QLabel* title() const { return _title; }
    QLabel* emptyLabel() const { return _empty; }
    // The seven points drawn (oldest first).
    const ChartData& points() const { return _points; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* _title;
    QLabel* _empty;
    BarPlot* _plot;
    ChartData _points;
};
