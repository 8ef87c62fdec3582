#pragma once

#include "features/dashboard/widgets/dashboard_card.h"
#include "features/home/models/home_activity.h"

class LinePlot;
class QLabel;

// The line chart of the seven most recent days with tracked time, with a "Last n days" badge.
class LineChartWidget final : public TitledDashboardCard {
    Q_OBJECT

public:
    explicit LineChartWidget(QWidget* parent = nullptr);

    void setData(const ChartData& series, const QColor& tint, const QColor& seriesColor, const QColor& text);

    LinePlot* plot() const { return _plot; }
    QLabel* badge() const { return _badge; }
    const ChartData& points() const { return _points; }

private:
    void retranslate() override;

    QLabel* _badge;
    LinePlot* _plot;
    ChartData _points;
    QColor _seriesColor;
};
