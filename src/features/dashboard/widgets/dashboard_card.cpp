#include "features/dashboard/widgets/dashboard_card.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

DashboardCard::DashboardCard(QWidget* parent)
    : QFrame(parent)
    , _tint(QColor(0xB4, 0xC6, 0xF2))
    , _body(new QVBoxLayout(this)) {
    _body->setContentsMargins(16, 14, 16, 14);
    _body->setSpacing(8);
}

void DashboardCard::setTint(const QColor& tint) {
    if (tint == _tint)
        return;
    _tint = tint;
    update();
}

void DashboardCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = _tint;
    fill.setAlphaF(_tint.alphaF() * 0.35f);
    QColor border = _tint;
    border.setAlphaF(0.8);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

TitledDashboardCard::TitledDashboardCard(QWidget* parent)
    : DashboardCard(parent)
    , _title(new QLabel(this))
    , _empty(new QLabel(this)) {
    QFont bold = _title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    _title->setFont(bold);
    _empty->setAlignment(Qt::AlignCenter);
}

void TitledDashboardCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    DashboardCard::changeEvent(event);
}

void TitledDashboardCard::setColors(const QColor& tint, const QColor& text) {
    setTint(tint);
    setTextColor(_title, text);
    setTextColor(_empty, text);
}

void setTextColor(QLabel* label, const QColor& color) {
    // A style sheet set again, even the same one, polishes the label and lays its text out anew:
    // the dashboard sets its colours on every refresh, so only a change is passed on.
    const QString sheet =
        QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb));
    if (label->styleSheet() == sheet)
        return;
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    label->setPalette(pal);
    label->setStyleSheet(sheet);
}

namespace {
double luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
} // namespace

QColor legibleOn(const QColor& color, const QColor& background, const QColor& text) {
    const double a = luminance(color);
    const double b = luminance(background);
    const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    if (contrast >= 2.0)
        return color;
    return QColor::fromRgbF((color.redF() + text.redF()) / 2, (color.greenF() + text.greenF()) / 2,
                            (color.blueF() + text.blueF()) / 2);
}
