#include "features/dashboard/widgets/weekly_activity_chart.h"

#include "core/utils/chart_rules.h"
#include "features/dashboard/widgets/bar_plot.h"
#include "features/home/models/home_rules.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

WeeklyActivityChart::WeeklyActivityChart(QWidget* parent)
    : DashboardCard(parent)
    , _title(new QLabel(this))
    , _empty(new QLabel(this))
    , _plot(nullptr) {
    setObjectName(QStringLiteral("WeeklyActivityChart"));
    QFont bold = _title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    _title->setFont(bold);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setMinimumHeight(120);
    BarPlot::Style style;
    style.animationMs = 150;
    style.leftLabel = [](double v) { return ChartRules::hoursLabel(v); };
    style.bottomLabel = [this](int i) {
        return i >= 0 && i < _points.labels.size() ? HomeRules::dayOfWeekTwoLetters(_points.labels.at(i))
                                                   : QString();
    };
    _plot = new BarPlot(style, this);
    _plot->setMinimumHeight(180);
    body()->addWidget(_title);
    body()->addWidget(_empty);
    body()->addWidget(_plot);
    retranslate();
    setData({}, tint(), QColor(0x5B4EE8), Qt::black);
}

void WeeklyActivityChart::setData(const ChartData& series, const QColor& tintColor, const QColor& seriesColor,
                                  const QColor& text) {
    setTint(tintColor);
    setTextColor(_title, text);
    setTextColor(_empty, text);
    _points = HomeRules::chartPoints(series);
    BarPlot::Style style;
    style.bar = seriesColor;
    style.text = text;
    QColor grid = text;
    grid.setAlphaF(0.2);
    style.grid = grid;
    style.animationMs = 150;
    style.leftLabel = [](double v) { return ChartRules::hoursLabel(v); };
    style.bottomLabel = [this](int i) {
        return i >= 0 && i < _points.labels.size() ? HomeRules::dayOfWeekTwoLetters(_points.labels.at(i))
                                                   : QString();
    };
    _plot->setStyle(style);
    _plot->setValues(_points.values, ChartRules::weeklyBarScale(_points.values));
    const bool empty = _points.isEmpty();
    _empty->setVisible(empty);
    _plot->setVisible(!empty);
}

void WeeklyActivityChart::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    DashboardCard::changeEvent(event);
}

void WeeklyActivityChart::retranslate() {
    _title->setText(t().weeklyActivity());
    _empty->setText(t().noActivityData());
}
