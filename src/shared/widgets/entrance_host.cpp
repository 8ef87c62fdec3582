#include "shared/widgets/entrance_host.h"

#include <QGraphicsOpacityEffect>
#include <QResizeEvent>
#include <QVariantAnimation>
#include <algorithm>

EntranceHost::EntranceHost(QWidget* child, int position, bool animate, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_duration(durationFor(position)) {
    child->setParent(this);
    setFocusProxy(child);
    if (!animate)
        return;
    auto* fade = new QGraphicsOpacityEffect(child);
    fade->setOpacity(0);
    child->setGraphicsEffect(fade);
    m_offset = 16;
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(m_duration);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this, fade](const QVariant& value) {
        const qreal progress = value.toReal();
        fade->setOpacity(progress);
        m_offset = 16 * (1 - progress);
        place();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // The effect is dropped at the end so that the card draws as any other widget.
        m_child->setGraphicsEffect(nullptr);
        m_offset = 0;
        place();
    });
    m_animation->start(QAbstractAnimation::DeleteWhenStopped);
}

int EntranceHost::durationFor(int position) {
    return 250 + 40 * std::min(position, 6);
}

QSize EntranceHost::sizeHint() const {
    return QSize(m_child->sizeHint().width(), m_child->heightForWidth(width()) > 0 ? m_child->heightForWidth(width())
                                                                                   : m_child->sizeHint().height());
}

void EntranceHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void EntranceHost::place() {
    m_child->setGeometry(0, int(m_offset), width(), height());
}
