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

    LinePlot* plot() const { return m_plot; }
    QLabel* title() const { return m_title; }
    QLabel* badge() const { return m_badge; }
    QLabel* emptyLabel() const { return m_empty; }
    const ChartData& points() const { return m_points; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* m_title;
    QLabel* m_badge;
    QLabel* m_empty;
    LinePlot* m_plot;
    ChartData m_points;
    QColor m_seriesColor;
};
