#include "shared/widgets/entrance_host.h"

#include <QGraphicsOpacityEffect>
#include <QResizeEvent>
#include <QVariantAnimation>
#include <algorithm>

EntranceHost::EntranceHost(QWidget* child, int position, bool animate, QWidget* parent)
    : QWidget(parent)
    , _child(child)
    , _duration(durationFor(position)) {
    // No focus proxy: a wrapper that hands its focus on stays a Tab stop where it was made, which
    // leads Tab back into the list once the lists order their cards (see chainTabOrder).
    child->setParent(this);
    if (!animate)
        return;
    auto* fade = new QGraphicsOpacityEffect(child);
    fade->setOpacity(0);
    child->setGraphicsEffect(fade);
    _offset = 16;
    _animation = new QVariantAnimation(this);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    _animation->setDuration(_duration);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this, fade](const QVariant& value) {
        const qreal progress = value.toReal();
        fade->setOpacity(progress);
        _offset = 16 * (1 - progress);
        place();
    });
    connect(_animation, &QVariantAnimation::finished, this, [this] {
        // The effect is dropped at the end so that the card draws as any other widget.
        _child->setGraphicsEffect(nullptr);
        _offset = 0;
        place();
    });
    _animation->start(QAbstractAnimation::DeleteWhenStopped);
}

int EntranceHost::durationFor(int position) {
    return 250 + 40 * std::min(position, 6);
}

QSize EntranceHost::sizeHint() const {
    return QSize(_child->sizeHint().width(), _child->heightForWidth(width()) > 0
                                                 ? _child->heightForWidth(width())
                                                 : _child->sizeHint().height());
}

void EntranceHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void EntranceHost::place() {
    _child->setGeometry(0, int(_offset), width(), height());
}
