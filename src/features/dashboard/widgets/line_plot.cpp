#include "features/dashboard/widgets/line_plot.h"

#include <algorithm>
#include <cmath>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
constexpr double kLeftAxis = 56;
constexpr double kBottomAxis = 38;
constexpr double kTopPad = 12;
constexpr double kSidePad = 18;
} // namespace

LinePlot::LinePlot(Style style, QWidget* parent)
    : QWidget(parent)
    , m_style(std::move(style))
    , m_animation(new QVariantAnimation(this)) {
    setMinimumHeight(180);
    setMouseTracking(true);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toDouble();
        update();
    });
}

void LinePlot::setStyle(const Style& style) {
    m_style = style;
    update();
}

void LinePlot::setValues(const QList<double>& values, const ChartRules::Scale& scale) {
    if (values == m_values && scale == m_scale)
        return;
    QList<double> shown;
    for (int i = 0; i < values.size(); ++i) {
        const double from = i < m_from.size() ? m_from.at(i) : (values.at(i));
        const double to = i < m_values.size() ? m_values.at(i) : values.at(i);
        shown << from + (to - from) * m_progress;
    }
    m_from = shown;
    m_values = values;
    m_scale = scale;
    m_hovered = -1;
    m_animation->stop();
    if (isVisible() && m_style.animationMs > 0) {
        m_progress = 0.0;
        m_animation->setDuration(m_style.animationMs);
        m_animation->start();
    } else {
        m_progress = 1.0;
    }
    update();
}

void LinePlot::finishAnimation() {
    m_animation->stop();
    m_progress = 1.0;
    update();
}

QRectF LinePlot::plotRect() const {
    return QRectF(kLeftAxis, kTopPad, std::max(0.0, width() - kLeftAxis - kSidePad),
                  std::max(0.0, height() - kTopPad - kBottomAxis));
}

QPointF LinePlot::pointFor(int index, double value) const {
    const QRectF plot = plotRect();
    const int n = int(m_values.size());
    // x runs from 0 to n - 1; a single point sits in the middle.
    const double x = n <= 1 ? plot.center().x() : plot.left() + plot.width() * index / (n - 1);
    return {x, ChartRules::yFor(m_scale, value, plot.top(), plot.bottom())};
}

QPointF LinePlot::pointAt(int index) const {
    return index >= 0 && index < m_values.size() ? pointFor(index, m_values.at(index)) : QPointF();
}

QList<double> LinePlot::gridLineYs() const {
    QList<double> ys;
    const QRectF plot = plotRect();
    for (double v : ChartRules::gridValues(m_scale))
        ys << ChartRules::yFor(m_scale, v, plot.top(), plot.bottom());
    return ys;
}

QList<QPair<QString, double>> LinePlot::leftLabels() const {
    QList<QPair<QString, double>> out;
    if (!m_style.leftLabel)
        return out;
    const QRectF plot = plotRect();
    for (double v : ChartRules::gridValues(m_scale))
        out << qMakePair(m_style.leftLabel(v), ChartRules::yFor(m_scale, v, plot.top(), plot.bottom()));
    return out;
}

int LinePlot::pointNear(const QPointF& pos) const {
    int best = -1;
    double bestDistance = kPickRadius;
    for (int i = 0; i < m_values.size(); ++i) {
        const QPointF d = pointAt(i) - pos;
        const double distance = std::hypot(d.x(), d.y());
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void LinePlot::setHoveredIndex(int index) {
    if (index == m_hovered)
        return;
    m_hovered = index;
    update();
}

void LinePlot::mouseMoveEvent(QMouseEvent* event) {
    setHoveredIndex(pointNear(event->position()));
    QWidget::mouseMoveEvent(event);
}

void LinePlot::leaveEvent(QEvent* event) {
    setHoveredIndex(-1);
    QWidget::leaveEvent(event);
}

void LinePlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    p.setPen(QPen(m_style.grid, 1, Qt::DashLine));
    for (double y : gridLineYs())
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));

    QFont small = font();
    small.setPointSizeF(std::max(7.0, small.pointSizeF() * 0.85));
    p.setFont(small);
    p.setPen(m_style.text);
    const QFontMetricsF fm(small);
    for (const auto& [text, y] : leftLabels())
        p.drawText(QRectF(0, y - fm.height() / 2, kLeftAxis - 6, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   text);
    for (int i = 0; i < m_values.size(); ++i) {
        const QString text = m_style.bottomLabel ? m_style.bottomLabel(i) : QString();
        const QPointF at = pointAt(i);
        p.drawText(QRectF(at.x() - 30, plot.bottom() + 4, 60, kBottomAxis - 4), Qt::AlignHCenter | Qt::AlignTop,
                   text);
    }

    QList<QPointF> points;
    for (int i = 0; i < m_values.size(); ++i) {
        const double from = i < m_from.size() ? m_from.at(i) : m_values.at(i);
        points << pointFor(i, from + (m_values.at(i) - from) * m_progress);
    }
    if (points.isEmpty())
        return;
    QPainterPath line(points.first());
    for (const ChartRules::CubicSegment& s : ChartRules::smoothCurve(points, m_style.smoothness))
        line.cubicTo(s.control1, s.control2, s.end);
    QPainterPath area = line;
    area.lineTo(points.last().x(), plot.bottom());
    area.lineTo(points.first().x(), plot.bottom());
    area.closeSubpath();
    QLinearGradient fade(QPointF(0, plot.top()), QPointF(0, plot.bottom()));
    QColor strong = m_style.line;
    strong.setAlphaF(0.35);
    QColor clear = m_style.line;
    clear.setAlphaF(0.0);
    fade.setColorAt(0, strong);
    fade.setColorAt(1, clear);
    p.setPen(Qt::NoPen);
    p.fillPath(area, fade);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(m_style.line, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(line);
    for (int i = 0; i < points.size(); ++i) {
        const bool last = i == points.size() - 1;
        const double r = last ? kLastDotRadius : kDotRadius;
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(m_style.line);
        p.drawEllipse(points.at(i), r, r);
    }

    if (m_hovered >= 0 && m_hovered < points.size() && m_style.tooltipText) {
        const QString text = m_style.tooltipText(m_hovered);
        const QRectF textBox = fm.boundingRect(QRectF(0, 0, 200, 100), Qt::AlignCenter, text);
        const QPointF at = points.at(m_hovered);
        QRectF box(0, 0, textBox.width() + 16, textBox.height() + 10);
        box.moveCenter(QPointF(at.x(), at.y() - box.height() / 2 - 10));
        box.moveLeft(std::clamp(box.left(), 0.0, std::max(0.0, width() - box.width())));
        box.moveTop(std::max(0.0, box.top()));
        p.setPen(Qt::NoPen);
        p.setBrush(m_style.tooltip);
        p.drawRoundedRect(box, 6, 6);
        p.setPen(m_style.text);
        p.drawText(box, Qt::AlignCenter, text);
    }
}
