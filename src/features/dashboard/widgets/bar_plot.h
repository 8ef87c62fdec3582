#pragma once

#include "core/utils/chart_rules.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>

class QVariantAnimation;

// A bar chart drawn by hand: one bar per value from 0, an optional horizontal grid, left-axis
// texts on the grid values and a text under each bar. New values grow from the old ones over
// the animation time.
class BarPlot final : public QWidget {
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

    void setValues(const QList<double>& values, const ChartRules::Scale& scale);
    void setStyle(const Style& style);
    // Jumps to the end of a running animation.
    void finishAnimation();

    // Geometry of the settled chart, in widget coordinates.
    QRectF plotRect() const;
    QRectF barRect(int index) const;
    QList<double> gridLineYs() const;
    // Left-axis texts with the y of their grid line; a text equal to the one below it is dropped.
    QList<QPair<QString, double>> leftLabels() const;
    QStringList bottomLabels() const;
    const ChartRules::Scale& scale() const { return m_scale; }
    const QList<double>& values() const { return m_values; }

    QSize sizeHint() const override { return {320, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF barRectFor(int index, double value) const;

    Style m_style;
    QList<double> m_values;
    QList<double> m_from;
    double m_progress = 1.0;
    ChartRules::Scale m_scale;
    QVariantAnimation* m_animation;
};
