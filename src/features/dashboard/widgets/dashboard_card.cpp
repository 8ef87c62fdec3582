#include "features/dashboard/widgets/dashboard_card.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

DashboardCard::DashboardCard(QWidget* parent)
    : QFrame(parent)
    , m_tint(QColor(0xB4, 0xC6, 0xF2))
    , m_body(new QVBoxLayout(this)) {
    m_body->setContentsMargins(16, 14, 16, 14);
    m_body->setSpacing(8);
}

void DashboardCard::setTint(const QColor& tint) {
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void DashboardCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_tint;
    fill.setAlphaF(m_tint.alphaF() * 0.35f);
    QColor border = m_tint;
    border.setAlphaF(0.8);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    label->setPalette(pal);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
}
