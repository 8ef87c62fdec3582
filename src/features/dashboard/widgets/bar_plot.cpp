/*
 * Draws a bar chart on the shared chart base, which holds the values, the scale and the animation;
 * this code adds the style and the bar geometry. Painting goes from the axes to the bottom texts
 * to the bars, because the texts use the font and pen that paintAxes() leaves behind. Bars are
 * painted at their animated height, while barRect() answers the settled one.
 */
#include "features/dashboard/widgets/bar_plot.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {
constexpr double kBarLeftAxis = 44;
constexpr double kBarBottomAxis = 24;
constexpr double kBarTopPad = 10;
constexpr double kBarRightPad = 8;
constexpr double kBarMaxBarWidth = 22;
} // namespace

BarPlot::BarPlot(Style style, QWidget* parent)
    : ChartPlot({kBarLeftAxis, kBarTopPad, kBarRightPad, kBarBottomAxis}, parent)
    , _style(std::move(style)) {
    setMinimumHeight(160);
}

void BarPlot::setStyle(const Style& style) {
    _style = style;
    update();
}

ChartPlot::Axes BarPlot::axes() const {
    // A left-axis text equal to the one below it is left out.
    return {_style.text, _style.grid, _style.showGrid, _style.animationMs, _style.leftLabel, true};
}

QRectF BarPlot::barRectFor(int index, double value) const {
    const QRectF plot = plotRect();
    const int n = int(values().size());
    if (n == 0)
        return {};
    // At 320 px wide the plot has 320 - 44 - 8 = 268 px. Seven bars get slots of about 38 px and
    // are capped at 22; fourteen get about 19 and bars of about 11.5.
    const double slot = plot.width() / n;
    const double w = std::min(kBarMaxBarWidth, slot * 0.6);
    const double cx = plot.left() + slot * (index + 0.5);
    const double top = ChartRules::yFor(scale(), value, plot.top(), plot.bottom());
    return QRectF(cx - w / 2, top, w, plot.bottom() - top);
}

QRectF BarPlot::barRect(int index) const {
    return index >= 0 && index < values().size() ? barRectFor(index, values().at(index)) : QRectF();
}

QStringList BarPlot::bottomLabels() const {
    QStringList out;
    for (int i = 0; i < values().size(); ++i)
        out << (_style.bottomLabel ? _style.bottomLabel(i) : QString());
    return out;
}

void BarPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    paintAxes(p, plot);
    const QStringList bottoms = bottomLabels();
    for (int i = 0; i < values().size(); ++i) {
        const QRectF bar = barRect(i);
        // Only the bar's centre is used, which does not depend on its value, so the texts stay
        // still during the animation.
        const QRectF box(bar.center().x() - 20, plot.bottom() + 4, 40, kBarBottomAxis - 4);
        p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, bottoms.value(i));
    }

    p.setPen(Qt::NoPen);
    p.setBrush(_style.bar);
    for (int i = 0; i < values().size(); ++i) {
        const QRectF bar = barRectFor(i, shownValue(i));
        // A zero value, or a bar just starting to grow, paints nothing.
        if (bar.height() <= 0.5)
            continue;
        QPainterPath path;
        // Low bars get a smaller radius: 6 px high gives 3 instead of 4.
        const double r = std::min(4.0, bar.height() / 2);
        path.addRoundedRect(bar, r, r);
        // Square feet on the axis.
        path.addRect(QRectF(bar.left(), bar.bottom() - r, bar.width(), r));
        // The two shapes overlap, and the path's default odd-even fill would leave the overlap
        // unpainted; simplified() merges them into one outline.
        p.drawPath(path.simplified());
    }
}
