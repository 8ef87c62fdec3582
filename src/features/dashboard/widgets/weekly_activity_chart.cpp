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
    , m_title(new QLabel(this))
    , m_empty(new QLabel(this))
    , m_plot(nullptr) {
    setObjectName(QStringLiteral("WeeklyActivityChart"));
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    m_title->setFont(bold);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(120);
    BarPlot::Style style;
    style.animationMs = 150;
    style.leftLabel = [](double v) { return ChartRules::hoursLabel(v); };
    style.bottomLabel = [this](int i) {
        return i >= 0 && i < m_points.labels.size() ? HomeRules::dayOfWeekTwoLetters(m_points.labels.at(i)) : QString();
    };
    m_plot = new BarPlot(style, this);
    m_plot->setMinimumHeight(180);
    body()->addWidget(m_title);
    body()->addWidget(m_empty);
    body()->addWidget(m_plot);
    retranslate();
    setData({}, tint(), QColor(0x5B4EE8), Qt::black);
}

void WeeklyActivityChart::setData(const ChartData& series, const QColor& tintColor, const QColor& seriesColor,
                                  const QColor& text) {
    setTint(tintColor);
    setTextColor(m_title, text);
    setTextColor(m_empty, text);
    m_points = HomeRules::chartPoints(series);
    BarPlot::Style style;
    style.bar = seriesColor;
    style.text = text;
    QColor grid = text;
    grid.setAlphaF(0.2);
    style.grid = grid;
    style.animationMs = 150;
    style.leftLabel = [](double v) { return ChartRules::hoursLabel(v); };
    style.bottomLabel = [this](int i) {
        return i >= 0 && i < m_points.labels.size() ? HomeRules::dayOfWeekTwoLetters(m_points.labels.at(i)) : QString();
    };
    m_plot->setStyle(style);
    m_plot->setValues(m_points.values, ChartRules::weeklyBarScale(m_points.values));
    const bool empty = m_points.isEmpty();
    m_empty->setVisible(empty);
    m_plot->setVisible(!empty);
}

void WeeklyActivityChart::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    DashboardCard::changeEvent(event);
}

void WeeklyActivityChart::retranslate() {
    m_title->setText(t().weeklyActivity());
    m_empty->setText(t().noActivityData());
}
