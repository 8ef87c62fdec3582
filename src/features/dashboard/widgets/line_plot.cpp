/*
 * Turns a list of values into a smoothed curve with dots, axis texts and a hover tooltip. pointFor
 * maps an index and a value to pixels; painting the curve feeds it shownValue, while pointAt and
 * the hit test use the stored values. Mouse moves go through pointNear to setHoveredIndex, whose
 * repaint draws the tooltip last, over everything else. valuesReplaced drops the hover, so an old
 * index does not carry over to new data.
 */
#include "features/dashboard/widgets/line_plot.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kLineLeftAxis = 56;
constexpr double kLineBottomAxis = 38;
constexpr double kLineTopPad = 12;
constexpr double kLineSidePad = 18;
} // namespace

LinePlot::LinePlot(Style style, QWidget* parent)
    : ChartPlot({kLineLeftAxis, kLineTopPad, kLineSidePad, kLineBottomAxis}, parent)
    , _style(std::move(style)) {
    setMinimumHeight(180);
    // Without tracking, Qt reports moves only while a button is held, and plain hovering would
    // show nothing.
    setMouseTracking(true);
}

void LinePlot::setStyle(const Style& style) {
    _style = style;
    update();
}

ChartPlot::Axes LinePlot::axes() const {
    return {_style.text, _style.grid, true, _style.animationMs, _style.leftLabel, false};
}

QPointF LinePlot::pointFor(int index, double value) const {
    const QRectF plot = plotRect();
    // With five points on a plot 400 px wide that starts at 56, index 2 lands at 56 + 400 * 2 / 4
    // = 256.
    const int n = int(values().size());
    // x runs from 0 to n - 1; a single point sits in the middle.
    const double x = n <= 1 ? plot.center().x() : plot.left() + plot.width() * index / (n - 1);
    return {x, ChartRules::yFor(scale(), value, plot.top(), plot.bottom())};
}

QPointF LinePlot::pointAt(int index) const {
    return index >= 0 && index < values().size() ? pointFor(index, values().at(index)) : QPointF();
}

// Scans the points and shrinks the limit to the nearest so far. It starts at the pick radius, so
// exactly 10 px still counts; on a tie the later point wins.
int LinePlot::pointNear(const QPointF& pos) const {
    int best = -1;
    double bestDistance = kPickRadius;
    for (int i = 0; i < values().size(); ++i) {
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
    if (index == _hovered)
        return;
    _hovered = index;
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
    const QFontMetricsF fm = paintAxes(p, plot);
    for (int i = 0; i < values().size(); ++i) {
        const QString text = _style.bottomLabel ? _style.bottomLabel(i) : QString();
        const QPointF at = pointAt(i);
        // Of the point, just x matters here, and it depends on the index alone, so a label stays
        // under its dot even when shownValue differs from the stored value.
        p.drawText(QRectF(at.x() - 30, plot.bottom() + 4, 60, kLineBottomAxis - 4),
                   Qt::AlignHCenter | Qt::AlignTop, text);
    }

    QList<QPointF> points;
    for (int i = 0; i < values().size(); ++i)
        points << pointFor(i, shownValue(i));
    // first() and last() below need at least one point; the axes are already drawn by now.
    if (points.isEmpty())
        return;
    QPainterPath line(points.first());
    for (const ChartRules::CubicSegment& s : ChartRules::smoothCurve(points, _style.smoothness))
        line.cubicTo(s.control1, s.control2, s.end);
    QPainterPath area = line;
    area.lineTo(points.last().x(), plot.bottom());
    area.lineTo(points.first().x(), plot.bottom());
    area.closeSubpath();
    QLinearGradient fade(QPointF(0, plot.top()), QPointF(0, plot.bottom()));
    QColor strong = _style.line;
    strong.setAlphaF(0.35);
    QColor clear = _style.line;
    clear.setAlphaF(0.0);
    fade.setColorAt(0, strong);
    fade.setColorAt(1, clear);
    p.setPen(Qt::NoPen);
    p.fillPath(area, fade);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(_style.line, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(line);
    for (int i = 0; i < points.size(); ++i) {
        const bool last = i == points.size() - 1;
        const double r = last ? kLastDotRadius : kDotRadius;
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(_style.line);
        p.drawEllipse(points.at(i), r, r);
    }

    // setHoveredIndex accepts any index, so it is checked against the points here.
    if (_hovered >= 0 && _hovered < points.size() && _style.tooltipText) {
        const QString text = _style.tooltipText(_hovered);
        const QRectF textBox = fm.boundingRect(QRectF(0, 0, 200, 100), Qt::AlignCenter, text);
        const QPointF at = points.at(_hovered);
        QRectF box(0, 0, textBox.width() + 16, textBox.height() + 10);
        // Leaves 10 px between the box and the point: at y 100 with a 40 px high box, the centre
        // is 70 and the bottom edge 90.
        box.moveCenter(QPointF(at.x(), at.y() - box.height() / 2 - 10));
        // The inner max keeps the upper limit from going below 0 when the box is wider than the
        // widget, as std::clamp needs ordered limits.
        box.moveLeft(std::clamp(box.left(), 0.0, std::max(0.0, width() - box.width())));
        box.moveTop(std::max(0.0, box.top()));
        p.setPen(Qt::NoPen);
        p.setBrush(_style.tooltip);
        p.drawRoundedRect(box, 6, 6);
        p.setPen(_style.text);
        p.drawText(box, Qt::AlignCenter, text);
    }
}
