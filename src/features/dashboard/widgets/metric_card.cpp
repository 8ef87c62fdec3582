#include "features/dashboard/widgets/metric_card.h"

#include "shared/widgets/heading_style.h"

#include <QLabel>
#include <QVBoxLayout>

MetricCard::MetricCard(QWidget* parent)
    : DashboardCard(parent)
    , m_label(new QLabel(this))
    , m_value(new QLabel(this)) {
    setObjectName(QStringLiteral("MetricCard"));
    body()->setContentsMargins(12, 10, 12, 10);
    QFont small = m_label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_label->setFont(small);
    QFont big = m_value->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.8);
    m_value->setFont(big);
    m_label->setTextFormat(Qt::PlainText);
    m_value->setTextFormat(Qt::PlainText);
    body()->addWidget(m_label);
    body()->addWidget(m_value);
}

void MetricCard::setContent(const QString& label, const QString& value, const QColor& tint, const QColor& text) {
    setTint(tint);
    HeadingStyle::apply(m_label, label.toUpper(), QFont::PercentageSpacing, 105);
    m_value->setText(value);
    setTextColor(m_label, text);
    setTextColor(m_value, text);
}
