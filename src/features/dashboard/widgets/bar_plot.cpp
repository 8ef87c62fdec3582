#include "features/dashboard/widgets/bar_plot.h"

#include <algorithm>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
constexpr double kLeftAxis = 44;
constexpr double kBottomAxis = 24;
constexpr double kTopPad = 10;
constexpr double kRightPad = 8;
constexpr double kMaxBarWidth = 22;
} // namespace

BarPlot::BarPlot(Style style, QWidget* parent)
    : QWidget(parent)
    , m_style(std::move(style))
    , m_animation(new QVariantAnimation(this)) {
    setMinimumHeight(160);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toDouble();
        update();
    });
}

void BarPlot::setStyle(const Style& style) {
    m_style = style;
    update();
}

void BarPlot::setValues(const QList<double>& values, const ChartRules::Scale& scale) {
    if (values == m_values && scale == m_scale)
        return;
    // Grow from what is on screen now.
    QList<double> shown;
    for (int i = 0; i < values.size(); ++i) {
        const double from = i < m_from.size() ? m_from.at(i) : 0.0;
        const double to = i < m_values.size() ? m_values.at(i) : 0.0;
        shown << from + (to - from) * m_progress;
    }
    m_from = shown;
    m_values = values;
    m_scale = scale;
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

void BarPlot::finishAnimation() {
    m_animation->stop();
    m_progress = 1.0;
    update();
}

QRectF BarPlot::plotRect() const {
    return QRectF(kLeftAxis, kTopPad, std::max(0.0, width() - kLeftAxis - kRightPad),
                  std::max(0.0, height() - kTopPad - kBottomAxis));
}

QRectF BarPlot::barRectFor(int index, double value) const {
    const QRectF plot = plotRect();
    const int n = int(m_values.size());
    if (n == 0)
        return {};
    const double slot = plot.width() / n;
    const double w = std::min(kMaxBarWidth, slot * 0.6);
    const double cx = plot.left() + slot * (index + 0.5);
    const double top = ChartRules::yFor(m_scale, value, plot.top(), plot.bottom());
    return QRectF(cx - w / 2, top, w, plot.bottom() - top);
}

QRectF BarPlot::barRect(int index) const {
    return index >= 0 && index < m_values.size() ? barRectFor(index, m_values.at(index)) : QRectF();
}

QList<double> BarPlot::gridLineYs() const {
    QList<double> ys;
    if (!m_style.showGrid)
        return ys;
    const QRectF plot = plotRect();
    for (double v : ChartRules::gridValues(m_scale))
        ys << ChartRules::yFor(m_scale, v, plot.top(), plot.bottom());
    return ys;
}

QList<QPair<QString, double>> BarPlot::leftLabels() const {
    QList<QPair<QString, double>> out;
    if (!m_style.leftLabel)
        return out;
    const QRectF plot = plotRect();
    QString last;
    for (double v : ChartRules::gridValues(m_scale)) {
        const QString text = m_style.leftLabel(v);
        if (!out.isEmpty() && text == last)
            continue;
        last = text;
        out << qMakePair(text, ChartRules::yFor(m_scale, v, plot.top(), plot.bottom()));
    }
    return out;
}

QStringList BarPlot::bottomLabels() const {
    QStringList out;
    for (int i = 0; i < m_values.size(); ++i)
        out << (m_style.bottomLabel ? m_style.bottomLabel(i) : QString());
    return out;
}

void BarPlot::paintEvent(QPaintEvent*) {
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
    const QStringList bottoms = bottomLabels();
    for (int i = 0; i < m_values.size(); ++i) {
        const QRectF bar = barRect(i);
        const QRectF box(bar.center().x() - 20, plot.bottom() + 4, 40, kBottomAxis - 4);
        p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, bottoms.value(i));
    }

    p.setPen(Qt::NoPen);
    p.setBrush(m_style.bar);
    for (int i = 0; i < m_values.size(); ++i) {
        const double from = i < m_from.size() ? m_from.at(i) : 0.0;
        const double value = from + (m_values.at(i) - from) * m_progress;
        const QRectF bar = barRectFor(i, value);
        if (bar.height() <= 0.5)
            continue;
        QPainterPath path;
        const double r = std::min(4.0, bar.height() / 2);
        path.addRoundedRect(bar, r, r);
        // Square feet on the axis.
        path.addRect(QRectF(bar.left(), bar.bottom() - r, bar.width(), r));
        p.drawPath(path.simplified());
    }
}
