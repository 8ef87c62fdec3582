#pragma once

#include "core/utils/chart_rules.h"

#include <QColor>
#include <QFontMetricsF>
#include <QList>
#include <QWidget>
#include <functional>

class QPainter;
class QVariantAnimation;

// What the hand-drawn charts share: the plot area inside the axis margins, values that move from
// what is on screen to the new ones over the animation time, dashed grid lines on the scale's
// grid values and the texts of the left axis.
class ChartPlot : public QWidget {
    Q_OBJECT

public:
    void setValues(const QList<double>& values, const ChartRules::Scale& scale);
    // Jumps to the end of a running animation.
    void finishAnimation();

    // Geometry of the settled chart, in widget coordinates.
    QRectF plotRect() const;
    QList<double> gridLineYs() const;
    // Left-axis texts with the y of their grid line.
    QList<QPair<QString, double>> leftLabels() const;
    const ChartRules::Scale& scale() const { return _scale; }
    const QList<double>& values() const { return _values; }

protected:
    struct Margins {
        double left;
        double top;
        double right;
        double bottom;
    };
    // The parts of a chart's style that the axes and the animation read.
    struct Axes {
        QColor text;
        QColor grid;
        bool showGrid = true;
        int animationMs = 0;
        std::function<QString(double)> leftLabel;
        // A text equal to the one below it is left out.
        bool dropRepeatedLabels = false;
    };

    ChartPlot(const Margins& margins, QWidget* parent);

    virtual Axes axes() const = 0;
    // Where a value new to the chart starts its move.
    virtual double entryValue(double value) const = 0;
    // New values have replaced the old ones.
    virtual void valuesReplaced() {}

    const Margins& margins() const { return _margins; }
    // Value i as drawn at this moment of the animation.
    double shownValue(int index) const;
    // Draws the grid lines and the left-axis texts; leaves the painter with the axis font and the
    // text colour, and answers that font's metrics.
    QFontMetricsF paintAxes(QPainter& painter, const QRectF& plot) const;

private:
    Margins _margins;
    QList<double> _values;
    QList<double> _from;
    double _progress = 1.0;
    ChartRules::Scale _scale;
    QVariantAnimation* _animation;
};
