/*
 * Softens a theme change: the holder's change signal leads to a picture of the whole window, laid
 * on top as a label, whose opacity runs from 1 to 0 before the label deletes itself.
 */
#include "app/theme_cross_fade.h"

#include "core/providers/state_holder.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

ThemeCrossFade::ThemeCrossFade(QWidget* anchor, HolderBase* theme)
    : QObject(anchor)
    , _anchor(anchor) {
    connect(theme, &HolderBase::changed, this, &ThemeCrossFade::start);
}

void ThemeCrossFade::start() {
    QWidget* window = _anchor->window();
    if (!window->isVisible())
        return;
    // A change during a running fade starts again from what is on screen now.
    delete _cover;
    auto* cover = new QLabel(window);
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label is still hidden here, so the picture does not contain it.
    cover->setPixmap(window->grab());
    cover->setGeometry(window->rect());
    cover->show();
    cover->raise();
    auto* opacity = new QGraphicsOpacityEffect(cover);
    cover->setGraphicsEffect(opacity);
    // Effect and animation belong to the label, so deleting it early ends its fade too.
    auto* fade = new QPropertyAnimation(opacity, "opacity", cover);
    fade->setDuration(durationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
    fade->start();
    _cover = cover;
}
