/*
 * Shows a small caption over a large bold value on a tinted card. setContent can be called
 * repeatedly and replaces tint, texts and colours together.
 */
#include "features/dashboard/widgets/metric_card.h"

#include "shared/widgets/heading_style.h"

#include <QLabel>
#include <QVBoxLayout>

MetricCard::MetricCard(QWidget* parent)
    : DashboardCard(parent)
    , _label(new QLabel(this))
    , _value(new QLabel(this)) {
    setObjectName(QStringLiteral("MetricCard"));
    body()->setContentsMargins(12, 10, 12, 10);
    QFont small = _label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    _label->setFont(small);
    QFont big = _value->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.8);
    _value->setFont(big);
    // Plain text keeps Qt from guessing rich text out of the content.
    _label->setTextFormat(Qt::PlainText);
    _value->setTextFormat(Qt::PlainText);
    body()->addWidget(_label);
    body()->addWidget(_value);
}

void MetricCard::setContent(const QString& label, const QString& value, const QColor& tint,
                            const QColor& text) {
    // Goes first, since both setTextColor calls read the ground it produces.
    setTint(tint);
    HeadingStyle::apply(_label, label.toUpper(), QFont::PercentageSpacing, 105);
    _value->setText(value);
    setTextColor(_label, ground(), text);
    setTextColor(_value, ground(), text);
}
