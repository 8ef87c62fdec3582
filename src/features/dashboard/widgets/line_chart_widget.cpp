#include "features/dashboard/widgets/line_chart_widget.h"

#include "core/utils/chart_rules.h"
#include "features/dashboard/widgets/line_plot.h"
#include "features/home/models/home_rules.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

LineChartWidget::LineChartWidget(QWidget* parent)
    : DashboardCard(parent)
    , m_title(new QLabel(this))
    , m_badge(new QLabel(this))
    , m_empty(new QLabel(this))
    , m_plot(new LinePlot({}, this)) {
    setObjectName(QStringLiteral("LineChartWidget"));
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    m_title->setFont(bold);
    auto* header = new QHBoxLayout;
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_badge);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(120);
    m_plot->setMinimumHeight(200);
    body()->addLayout(header);
    body()->addWidget(m_empty);
    body()->addWidget(m_plot);
    retranslate();
    setData({}, tint(), QColor(0x5B4EE8), Qt::black);
}

void LineChartWidget::setData(const ChartData& series, const QColor& tintColor, const QColor& seriesColor,
                              const QColor& text) {
    setTint(tintColor);
    setTextColor(m_title, text);
    setTextColor(m_empty, text);
    m_seriesColor = seriesColor;
    m_points = HomeRules::chartPoints(series);
    LinePlot::Style style;
    style.line = seriesColor;
    style.text = text;
    QColor grid = text;
    grid.setAlphaF(0.2);
    style.grid = grid;
    style.tooltip = tintColor;
    style.leftLabel = [](double v) { return ChartRules::durationLabel(v); };
    style.bottomLabel = [this](int i) {
        if (i < 0 || i >= m_points.labels.size())
            return QString();
        const QString& key = m_points.labels.at(i);
        return HomeRules::dayOfWeek(key) + QLatin1Char('\n') + HomeRules::formatDateLabel(key);
    };
    style.tooltipText = [this](int i) {
        const QString date = i >= 0 && i < m_points.labels.size() ? HomeRules::formatDateLabel(m_points.labels.at(i))
                                                                  : QString();
        const double value = i >= 0 && i < m_points.values.size() ? m_points.values.at(i) : 0.0;
        return date + QLatin1Char('\n') + ChartRules::durationLabel(value);
    };
    m_plot->setStyle(style);
    m_plot->setValues(m_points.values, ChartRules::lineScale(m_points.values));
    const bool empty = m_points.isEmpty();
    m_empty->setVisible(empty);
    m_plot->setVisible(!empty);
    m_badge->setVisible(!empty);
    retranslate();
}

void LineChartWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    DashboardCard::changeEvent(event);
}

void LineChartWidget::retranslate() {
    m_title->setText(t().activityTrend());
    m_empty->setText(t().noActivityData());
    m_badge->setText(t().lastDays(m_points.labels.size()));
    // The badge is filled with the series colour; its text takes whichever of black and white
    // reads better on it.
    const QColor c = m_seriesColor.isValid() ? m_seriesColor : QColor(0x5B4EE8);
    const QColor ink = c.lightnessF() > 0.6 ? QColor(0x1A1A1A) : QColor(Qt::white);
    m_badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 9px; padding: 2px 8px;")
                               .arg(ink.name(), c.name()));
}
