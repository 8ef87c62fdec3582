/*
 * Shows tracked time per day as a line plot, or a message when there is none. setData reduces the
 * series to chart points, builds a style whose callbacks turn point indexes into axis and tooltip
 * texts, and hands style, values and scale to the plot. The points stay here because those
 * callbacks and the badge read them later, when the plot paints or the language changes.
 */
#include "features/dashboard/widgets/line_chart_widget.h"

#include "core/utils/chart_rules.h"
#include "core/utils/color_utils.h"
#include "features/dashboard/widgets/line_plot.h"
#include "features/home/models/home_rules.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

LineChartWidget::LineChartWidget(QWidget* parent)
    : TitledDashboardCard(parent)
    , _badge(new QLabel(this))
    , _plot(new LinePlot({}, this)) {
    setObjectName(QStringLiteral("LineChartWidget"));
    auto* header = new QHBoxLayout;
    header->addWidget(title());
    header->addStretch(1);
    header->addWidget(_badge);
    emptyLabel()->setMinimumHeight(120);
    _plot->setMinimumHeight(200);
    body()->addLayout(header);
    body()->addWidget(emptyLabel());
    body()->addWidget(_plot);
    retranslate();
    // Starts in the empty state: with no points the message shows, and both plot and badge are
    // hidden.
    setData({}, tint(), QColor(0x5B4EE8), Qt::black);
}

void LineChartWidget::setData(const ChartData& series, const QColor& tintColor, const QColor& seriesColor,
                              const QColor& text) {
    // Comes before style.text is chosen, as ground() depends on the new tint.
    setColors(tintColor, text);
    _seriesColor = seriesColor;
    _points = HomeRules::chartPoints(series);
    LinePlot::Style style;
    style.line = seriesColor;
    // The axis labels on the card, and the tip over a point in the tint.
    style.text = readableOn({ground(), tintColor}, text, smallTextRatio);
    QColor grid = text;
    grid.setAlphaF(0.2);
    style.grid = grid;
    style.tooltip = tintColor;
    style.leftLabel = [](double v) { return ChartRules::durationLabel(v); };
    // The callbacks look up _points at the time of the call, so it must stay in step with the
    // plot's values; an index outside it gives an empty label.
    style.bottomLabel = [this](int i) {
        if (i < 0 || i >= _points.labels.size())
            return QString();
        const QString& key = _points.labels.at(i);
        return HomeRules::dayOfWeek(key) + QLatin1Char('\n') + HomeRules::formatDateLabel(key);
    };
    style.tooltipText = [this](int i) {
        const QString date = i >= 0 && i < _points.labels.size()
                                 ? HomeRules::formatDateLabel(_points.labels.at(i))
                                 : QString();
        // Labels and values are bounded separately, so a missing value reads as a zero duration.
        const double value = i >= 0 && i < _points.values.size() ? _points.values.at(i) : 0.0;
        return date + QLatin1Char('\n') + ChartRules::durationLabel(value);
    };
    _plot->setStyle(style);
    _plot->setValues(_points.values, ChartRules::lineScale(_points.values));
    const bool empty = _points.isEmpty();
    emptyLabel()->setVisible(empty);
    _plot->setVisible(!empty);
    _badge->setVisible(!empty);
    retranslate();
}

// The constructor calls this before setData, while _seriesColor is still invalid; the fallback
// colour covers that first pass.
void LineChartWidget::retranslate() {
    title()->setText(t().activityTrend());
    emptyLabel()->setText(t().noActivityData());
    _badge->setText(t().lastDays(_points.labels.size()));
    // The badge is filled with the series colour; its text takes whichever of black and white
    // reads better on it.
    const QColor c = _seriesColor.isValid() ? _seriesColor : QColor(0x5B4EE8);
    const QColor ink = textOnTint(c);
    _badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 9px; padding: 2px 8px;")
                              .arg(ink.name(), c.name()));
}
