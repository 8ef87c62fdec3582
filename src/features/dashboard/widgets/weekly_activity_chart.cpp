/*
 * Shows tracked time as bars, or a message in their place when there is nothing to draw. setData()
 * reduces the series to the points it will draw and keeps them in _points, then styles the plot
 * and hands it the values with a scale worked out from those same values. The constructor calls it
 * with an empty series, so a new card starts on the message.
 */
#include "features/dashboard/widgets/weekly_activity_chart.h"

#include "core/utils/chart_rules.h"
#include "core/utils/color_utils.h"
#include "features/dashboard/widgets/bar_plot.h"
#include "features/home/models/home_rules.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QLabel>
#include <QVBoxLayout>

WeeklyActivityChart::WeeklyActivityChart(QWidget* parent)
    : TitledDashboardCard(parent)
    , _plot(new BarPlot({}, this)) {
    setObjectName(QStringLiteral("WeeklyActivityChart"));
    emptyLabel()->setMinimumHeight(120);
    // setData() below gives the plot its style.
    _plot->setMinimumHeight(180);
    body()->addWidget(title());
    body()->addWidget(emptyLabel());
    body()->addWidget(_plot);
    retranslate();
    setData({}, tint(), QColor(0x5B4EE8), Qt::black);
}

void WeeklyActivityChart::setData(const ChartData& series, const QColor& tintColor, const QColor& seriesColor,
                                  const QColor& text) {
    setColors(tintColor, text);
    _points = HomeRules::chartPoints(series);
    BarPlot::Style style;
    style.bar = seriesColor;
    style.text = readableOn(ground(), text, smallTextRatio);
    QColor grid = text;
    grid.setAlphaF(0.2);
    style.grid = grid;
    style.animationMs = 150;
    style.leftLabel = [](double v) { return ChartRules::hoursLabel(v); };
    // The labels read _points when they are asked for instead of holding a copy, so they belong to
    // the latest data. An index outside the list gives an empty text.
    style.bottomLabel = [this](int i) {
        return i >= 0 && i < _points.labels.size() ? HomeRules::dayOfWeekTwoLetters(_points.labels.at(i))
                                                   : QString();
    };
    _plot->setStyle(style);
    _plot->setValues(_points.values, ChartRules::weeklyBarScale(_points.values));
    const bool empty = _points.isEmpty();
    emptyLabel()->setVisible(empty);
    _plot->setVisible(!empty);
}

void WeeklyActivityChart::retranslate() {
    title()->setText(t().weeklyActivity());
    emptyLabel()->setText(t().noActivityData());
}
