#pragma once

#include "features/dashboard/widgets/dashboard_card.h"
#include "features/home/models/home_activity.h"

class BarPlot;

// The bar chart of the seven most recent days with tracked time, oldest at the left.
class WeeklyActivityChart final : public TitledDashboardCard {
    Q_OBJECT

public:
    explicit WeeklyActivityChart(QWidget* parent = nullptr);

    void setData(const ChartData& series, const QColor& tint, const QColor& seriesColor, const QColor& text);

    BarPlot* plot() const { return _plot; }
    // The seven points drawn (oldest first).
    const ChartData& points() const { return _points; }

private:
    void retranslate() override;

    BarPlot* _plot;
    ChartData _points;
};
