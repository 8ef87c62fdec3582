/*
 * Paints a rounded, tinted frame for dashboard sections and keeps the texts on it legible. setTint
 * stores the colour, paintEvent lays it over the page, and ground() works out the resulting blend,
 * against which setTextColor picks a label's colour. The titled variant adds a title and an
 * empty-state line, but leaves their texts to retranslate and their place in the layout to the
 * derived class.
 */
#include "features/dashboard/widgets/dashboard_card.h"

#include "core/utils/color_utils.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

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

namespace {
// How strongly the card lays its tint over the page.
constexpr double kCardTint = 0.35;
} // namespace

QColor DashboardCard::ground() const {
    // The tint's own alpha scales the weight: an opaque tint counts 0.35, one at alpha 0.5 about
    // 0.175.
    return blendColors(_tint, palette().color(QPalette::Window), _tint.alphaF() * kCardTint);
}

void DashboardCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = withOpacity(_tint, kCardTint);
    QColor border = _tint;
    border.setAlphaF(0.8);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the border inside the
    // widget: at width 100 it runs from 0.5 to 99.5.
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
    // The tint goes first, because ground() is computed from it and both texts are matched to that
    // ground.
    setTint(tint);
    setTextColor(_title, ground(), text);
    setTextColor(_empty, ground(), text);
}

void setTextColor(QLabel* label, const QColor& ground, const QColor& intended, double minRatio) {
    const QColor color = readableOn(ground, intended, minRatio);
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
