#include "features/notes/widgets/toolbar/align_button.h"

#include "features/notes/widgets/rich_text_controller.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QPainter>

AlignButton::AlignButton(Registry& registry, RichTextController* controller, const QString& key,
                         const QString& value, const QString& iconName, const QString& iconStyle,
                         const QString& accessibleName, QWidget* parent)
    : QToolButton(parent)
    , m_controller(controller)
    , m_key(key)
    , m_value(value) {
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(38, 38);
    auto* icon = new ThemedSvgIcon(
        registry, QStringLiteral("assets/icons/ui-multi/") + iconName + QStringLiteral(".svg"), 22,
        std::nullopt, iconStyle, this);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(icon, 0, Qt::AlignCenter);
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_controller)
            m_controller->formatSelection(m_key, m_value);
    });
    connect(controller, &RichTextController::changed, this, &AlignButton::refresh);
    refresh();
}

void AlignButton::refresh() {
    const QJsonObject style = m_controller ? m_controller->selectionStyle() : QJsonObject();
    const bool highlighted = m_key == QLatin1String("align")
                                 ? style.contains(QStringLiteral("align"))
                                 : style.value(QStringLiteral("direction")).toString() == m_value;
    if (highlighted != m_highlighted) {
        m_highlighted = highlighted;
        update();
    }
}

void AlignButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_highlighted) {
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlphaF(0.3);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::WindowText), 1.5, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}
