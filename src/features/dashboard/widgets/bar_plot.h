#pragma once

#include "features/dashboard/widgets/chart_plot.h"

// A bar chart drawn by hand: one bar per value from 0, an optional horizontal grid, left-axis
// texts on the grid values and a text under each bar. New values grow from the old ones over
// the animation time.
class BarPlot final : public ChartPlot {
    Q_OBJECT

public:
    struct Style {
        QColor bar;
        QColor text;
        QColor grid;
        bool showGrid = true;
        int animationMs = 150;
        // Left-axis text of a grid value.
        std::function<QString(double)> leftLabel;
        // Text under bar i (empty for none).
        std::function<QString(int)> bottomLabel;
    };

    explicit BarPlot(Style style, QWidget* parent = nullptr);

    void setStyle(const Style& style);

    // Geometry of the settled bar, in widget coordinates.
    QRectF barRect(int index) const;
    // The texts under the bars.
    QStringList bottomLabels() const;

    QSize sizeHint() const override { return {320, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    Axes axes() const override;
    // Bars grow from 0.
    double entryValue(double) const override { return 0.0; }

private:
    QRectF barRectFor(int index, double value) const;

    Style _style;
};
