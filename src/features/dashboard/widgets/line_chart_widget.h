#pragma once

#include "features/dashboard/widgets/dashboard_card.h"
#include "features/home/models/home_activity.h"

class LinePlot;
class QLabel;

// The line chart of the seven most recent days with tracked time, with a "Last n days" badge.
class LineChartWidget final : public DashboardCard {
    Q_OBJECT

public:
    explicit LineChartWidget(QWidget* parent = nullptr);

    void setData(const ChartData& series, const QColor& tint, const QColor& seriesColor, const QColor& text);

    LinePlot* plot() const { return _plot; }
    QLabel* title() const { return _title; }
    QLabel* badge() const { return _badge; }
    QLabel* emptyLabel() const { return _empty; }
    const ChartData& points() const { return _points; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* _title;
    QLabel* _badge;
    QLabel* _empty;
    LinePlot* _plot;
    ChartData _points;
    QColor _seriesColor;
};
