/*
 * Holds a chart's values and scale and moves the drawn values by a progress that runs from 0 to 1.
 * setValues() records where each value starts, shownValue() interpolates from there, and each tick
 * asks for a repaint. Subclasses supply the style and the entry value and do the painting, with
 * paintAxes() for the shared part.
 */
#include "features/dashboard/widgets/chart_plot.h"

#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>

ChartPlot::ChartPlot(const Margins& margins, QWidget* parent)
    : QWidget(parent)
    , _margins(margins)
    , _animation(new QVariantAnimation(this)) {
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    _animation->setEasingCurve(QEasingCurve::Linear);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _progress = v.toDouble();
        update();
    });
}

void ChartPlot::setValues(const QList<double>& values, const ChartRules::Scale& scale) {
    if (values == _values && scale == _scale)
        return;
    // Move on from what is on screen now.
    QList<double> shown;
    // A value halfway from 10 to 20 shows 15, so a new target of 30 starts from 15 without a jump.
    // Indexes beyond the old list start at their entry value; surplus old ones vanish at once.
    for (int i = 0; i < values.size(); ++i) {
        const double from = i < _from.size() ? _from.at(i) : entryValue(values.at(i));
        const double to = i < _values.size() ? _values.at(i) : entryValue(values.at(i));
        shown << from + (to - from) * _progress;
    }
    _from = shown;
    _values = values;
    // The scale switches at once; only the values move.
    _scale = scale;
    // Called with the new values and scale in place, so an override can read them.
    valuesReplaced();
    _animation->stop();
    const int duration = axes().animationMs;
    // A hidden chart, or a duration of 0, goes straight to the end state.
    if (isVisible() && duration > 0) {
        _progress = 0.0;
        _animation->setDuration(duration);
        _animation->start();
    } else {
        _progress = 1.0;
    }
    update();
}

void ChartPlot::finishAnimation() {
    _animation->stop();
    // Stopping leaves the progress where it was, so it is set to the end by hand.
    _progress = 1.0;
    update();
}

double ChartPlot::shownValue(int index) const {
    // The index must lie within the values; at() does not accept any other.
    const double to = _values.at(index);
    const double from = index < _from.size() ? _from.at(index) : entryValue(to);
    return from + (to - from) * _progress;
}

QRectF ChartPlot::plotRect() const {
    // Held at 0 when the widget is smaller than its margins, so the size is never negative.
    return QRectF(_margins.left, _margins.top, std::max(0.0, width() - _margins.left - _margins.right),
                  std::max(0.0, height() - _margins.top - _margins.bottom));
}

QList<double> ChartPlot::gridLineYs() const {
    QList<double> ys;
    if (!axes().showGrid)
        return ys;
    const QRectF plot = plotRect();
    for (double v : ChartRules::gridValues(_scale))
        ys << ChartRules::yFor(_scale, v, plot.top(), plot.bottom());
    return ys;
}

QList<QPair<QString, double>> ChartPlot::leftLabels() const {
    QList<QPair<QString, double>> out;
    const Axes style = axes();
    if (!style.leftLabel)
        return out;
    const QRectF plot = plotRect();
    for (double v : ChartRules::gridValues(_scale)) {
        const QString text = style.leftLabel(v);
        // Texts "0", "0", "1", "1" keep the first and third; the grid lines of the others are
        // still drawn.
        if (style.dropRepeatedLabels && !out.isEmpty() && text == out.last().first)
            continue;
        out << qMakePair(text, ChartRules::yFor(_scale, v, plot.top(), plot.bottom()));
    }
    return out;
}

QFontMetricsF ChartPlot::paintAxes(QPainter& painter, const QRectF& plot) const {
    painter.setPen(QPen(axes().grid, 1, Qt::DashLine));
    for (double y : gridLineYs())
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));

    QFont small = font();
    small.setPointSizeF(std::max(7.0, small.pointSizeF() * 0.85));
    painter.setFont(small);
    painter.setPen(axes().text);
    const QFontMetricsF fm(small);
    // Each text is centred on its grid line and ends 6 px before the plot.
    for (const auto& [text, y] : leftLabels())
        painter.drawText(QRectF(0, y - fm.height() / 2, _margins.left - 6, fm.height()),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    return fm;
}
