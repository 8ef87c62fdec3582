#include "app/shell/nav_item.h"

#include "shared/widgets/key_activation.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr qreal selectedBackground = 0.18;
constexpr int labelHeight = 16;
} // namespace

NavItem::NavItem(QWidget* icon, const QString& label, bool isSelected, const QColor& activeColor,
                 const QColor& textColor, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_label(label)
    , m_selected(isSelected)
    , m_activeColor(activeColor)
    , m_textColor(textColor)
    , m_onTap(std::move(onTap))
    , m_fade(new QVariantAnimation(this)) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    KeyActivation::install(this, [this] {
        if (m_onTap)
            m_onTap();
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 6, 4, 6 + labelHeight);
    column->addWidget(m_icon, 0, Qt::AlignCenter);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_fade->setDuration(200);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(selectedBackground);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_backgroundOpacity = v.toReal();
        update();
    });
    if (m_selected)
        m_fade->start();
}

void NavItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_backgroundOpacity > 0) {
        QColor background = m_activeColor;
        background.setAlphaF(static_cast<float>(m_backgroundOpacity));
        p.setPen(Qt::NoPen);
        p.setBrush(background);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 4, -2, -4), 14, 14);
    }
    // One line, made smaller until it fits.
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
    const QRect box(4, height() - labelHeight - 8, width() - 8, labelHeight);
    const int natural = QFontMetrics(f).horizontalAdvance(m_label);
    if (natural > box.width() && natural > 0)
        f.setPixelSize(qMax(6, 11 * box.width() / natural));
    p.setFont(f);
    QColor text = m_textColor;
    if (!m_selected)
        text.setAlphaF(0.6f);
    p.setPen(text);
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, m_label);
}

void NavItem::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
}
