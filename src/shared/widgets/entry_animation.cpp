/*
 * Fades a widget in while it slides up into place, once for each record id. EntryAnimator::enter()
 * puts an EntryEffect on the card and drives it with an animation the card owns. Each step calls
 * setProgress(), which asks for a repaint, and draw() then paints a picture of the card, lowered
 * and translucent. When the animation finishes, the effect is taken off again.
 */
#include "shared/widgets/entry_animation.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

EntryEffect::EntryEffect(QObject* parent)
    : QGraphicsEffect(parent) {
}

void EntryEffect::setProgress(qreal progress) {
    progress = qBound<qreal>(0, progress, 1);
    if (qFuzzyCompare(progress, _progress))
        return;
    _progress = progress;
    update();
}

QRectF EntryEffect::boundingRectFor(const QRectF& rect) const {
    // Adds the full slide at the bottom, or the lowered drawing would be cut off there.
    return rect.adjusted(0, 0, 0, kSlide);
}

void EntryEffect::draw(QPainter* painter) {
    if (_progress >= 1) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap =
        sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (pixmap.isNull())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * _progress);
    // At progress 0.25 the picture has a quarter of the opacity and sits 0.75 × 16 = 12 pixels
    // low.
    painter->drawPixmap(offset + QPointF(0, (1 - _progress) * kSlide), pixmap);
    painter->restore();
}

EntryAnimator::EntryAnimator(QObject* parent)
    : QObject(parent) {
}

int EntryAnimator::durationMs(int position) {
    // Positions 0, 3 and 9 give 250, 370 and 490 ms.
    return 250 + 40 * qBound(0, position, 6);
}

bool EntryAnimator::enter(QWidget* card, const QString& recordId, int position) {
    if (!card || _entered.contains(recordId))
        return false;
    // Recorded before the check below, so a card that just appears uses up its record's entry too.
    _entered.insert(recordId);
    // A card that already draws with an effect of its own keeps it and just appears.
    if (!_enabled || card->graphicsEffect())
        return false;
    auto* effect = new EntryEffect(card);
    card->setGraphicsEffect(effect);
    auto* animation = new QVariantAnimation(card);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(durationMs(position));
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QPointer<EntryEffect> guard(effect);
    connect(animation, &QVariantAnimation::valueChanged, effect, [guard](const QVariant& value) {
        if (guard)
            guard->setProgress(value.toReal());
    });
    ++_running;
    QPointer<QWidget> target(card);
    // Counted down once: when the entry finishes, or when the card goes before it does.
    connect(animation, &QObject::destroyed, this, [this] { --_running; });
    connect(animation, &QVariantAnimation::finished, card, [target, guard] {
        // Done: the card draws directly again.
        if (target && guard && target->graphicsEffect() == guard)
            target->setGraphicsEffect(nullptr);
    });
    // The animation deletes itself on stopping, and that deletion is what lowers _running.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return true;
}
