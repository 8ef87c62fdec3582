#pragma once

#include "features/dashboard/widgets/chart_plot.h"

// A smoothed line chart drawn by hand: the curve through the points with the area under it
// fading out downwards, a dot on every point (the last one larger), horizontal grid lines,
// left-axis texts on the grid values and two lines of text under each point. Hovering a point
// (within 10 pixels) shows its tooltip.
class LinePlot final : public ChartPlot {
    Q_OBJECT

public:
    struct Style {
        QColor line;
        QColor text;
        QColor grid;
        QColor tooltip;
        double smoothness = 0.3;
        int animationMs = 250;
        std::function<QString(double)> leftLabel;
        // Two lines under point i (empty for none).
        std::function<QString(int)> bottomLabel;
        // Tooltip of point i.
        std::function<QString(int)> tooltipText;
    };

    static constexpr double kPickRadius = 10;
    static constexpr double kDotRadius = 4;
    static constexpr double kLastDotRadius = 6;

    explicit LinePlot(Style style, QWidget* parent = nullptr);

    void setStyle(const Style& style);

    // Pixel position of point i of the settled chart.
    QPointF pointAt(int index) const;
    // The point within the pick radius of a position, or -1.
    int pointNear(const QPointF& pos) const;
    int hoveredIndex() const { return _hovered; }
    void setHoveredIndex(int index);

    QSize sizeHint() const override { return {320, 220}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    Axes axes() const override;
    // A new point appears at its place.
    double entryValue(double value) const override { return value; }
    void valuesReplaced() override { _hovered = -1; }

private:
    QPointF pointFor(int index, double value) const;

    Style _style;
    int _hovered = -1;
};
