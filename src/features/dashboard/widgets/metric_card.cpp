#include "features/dashboard/widgets/metric_card.h"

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
    small.setLetterSpacing(QFont::PercentageSpacing, 105);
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
    m_label->setText(label.toUpper());
    m_value->setText(value);
    setTextColor(m_label, text);
    setTextColor(m_value, text);
}
