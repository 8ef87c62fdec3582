#include "features/dashboard/widgets/chart_plot.h"

#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>

ChartPlot::ChartPlot(const Margins& margins, QWidget* parent)
    : QWidget(parent)
    , m_margins(margins)
    , m_animation(new QVariantAnimation(this)) {
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toDouble();
        update();
    });
}

void ChartPlot::setValues(const QList<double>& values, const ChartRules::Scale& scale) {
    if (values == m_values && scale == m_scale)
        return;
    // Move on from what is on screen now.
    QList<double> shown;
    for (int i = 0; i < values.size(); ++i) {
        const double from = i < m_from.size() ? m_from.at(i) : entryValue(values.at(i));
        const double to = i < m_values.size() ? m_values.at(i) : entryValue(values.at(i));
        shown << from + (to - from) * m_progress;
    }
    m_from = shown;
    m_values = values;
    m_scale = scale;
    valuesReplaced();
    m_animation->stop();
    const int duration = axes().animationMs;
    if (isVisible() && duration > 0) {
        m_progress = 0.0;
        m_animation->setDuration(duration);
        m_animation->start();
    } else {
        m_progress = 1.0;
    }
    update();
}

void ChartPlot::finishAnimation() {
    m_animation->stop();
    m_progress = 1.0;
    update();
}

double ChartPlot::shownValue(int index) const {
    const double to = m_values.at(index);
    const double from = index < m_from.size() ? m_from.at(index) : entryValue(to);
    return from + (to - from) * m_progress;
}

QRectF ChartPlot::plotRect() const {
    return QRectF(m_margins.left, m_margins.top, std::max(0.0, width() - m_margins.left - m_margins.right),
                  std::max(0.0, height() - m_margins.top - m_margins.bottom));
}

QList<double> ChartPlot::gridLineYs() const {
    QList<double> ys;
    if (!axes().showGrid)
        return ys;
    const QRectF plot = plotRect();
    for (double v : ChartRules::gridValues(m_scale))
        ys << ChartRules::yFor(m_scale, v, plot.top(), plot.bottom());
    return ys;
}

QList<QPair<QString, double>> ChartPlot::leftLabels() const {
    QList<QPair<QString, double>> out;
    const Axes style = axes();
    if (!style.leftLabel)
        return out;
    const QRectF plot = plotRect();
    for (double v : ChartRules::gridValues(m_scale)) {
        const QString text = style.leftLabel(v);
        if (style.dropRepeatedLabels && !out.isEmpty() && text == out.last().first)
            continue;
        out << qMakePair(text, ChartRules::yFor(m_scale, v, plot.top(), plot.bottom()));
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
    for (const auto& [text, y] : leftLabels())
        painter.drawText(QRectF(0, y - fm.height() / 2, m_margins.left - 6, fm.height()),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    return fm;
}
