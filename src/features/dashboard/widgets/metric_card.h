#pragma once

#include "features/dashboard/widgets/dashboard_card.h"

class QLabel;

// One count of the metric row: the label in upper case above the value.
class MetricCard final : public DashboardCard {
    Q_OBJECT

public:
    explicit MetricCard(QWidget* parent = nullptr);
    void setContent(const QString& label, const QString& value, const QColor& tint, const QColor& text);

    QLabel* labelLabel() const { return _label; }
    QLabel* valueLabel() const { return _value; }

private:
    QLabel* _label;
    QLabel* _value;
};
