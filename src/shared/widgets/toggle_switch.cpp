#include "shared/widgets/toggle_switch.h"

#include "core/utils/color_utils.h"

#include <QPainter>
#include <QPainterPath>

ToggleSwitch::ToggleSwitch(const QString& text, QWidget* parent)
    : QCheckBox(text, parent) {
    setCursor(Qt::PointingHandCursor);
}

void ToggleSwitch::setTrackColors(const QColor& on, const QColor& off) {
    _on = on;
    _off = off;
    update();
}

void ToggleSwitch::setGround(const QColor& ground) {
    _ground = ground;
    update();
}

void ToggleSwitch::setTrackAtEnd(bool atEnd) {
    _trackAtEnd = atEnd;
    update();
}

QSize ToggleSwitch::sizeHint() const {
    const QFontMetrics metrics(font());
    const int textWidth = text().isEmpty() ? 0 : kSpacing + metrics.horizontalAdvance(text()) + 4;
    return {kTrackWidth + textWidth + 4, qMax(kTrackHeight, metrics.height()) + 4};
}

QRect ToggleSwitch::trackRect() const {
    const int y = (height() - kTrackHeight) / 2;
    const bool right = (layoutDirection() == Qt::RightToLeft) != _trackAtEnd;
    const int x = right ? width() - 2 - kTrackWidth : 2;
    return {x, y, kTrackWidth, kTrackHeight};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect track = trackRect();
    // The track stands out from the ground under it and the knob, which shows the state, from
    // the track (3:1 each).
    const QColor ground = _ground.isValid() ? _ground : palette().color(QPalette::Window);
    // Judged as painted: a translucent track is laid on its ground and rounded to 8-bit channels
    // first, which could otherwise land it a step under the ratio it was judged to hold.
    const QColor state = isChecked() ? _on : _off;
    QColor fill = readableOn(ground, QColor(blendColors(state, ground, state.alphaF()).rgb()), 3.0);
    QColor knobColour = readableOn(blendColors(fill, ground, fill.alphaF()), Qt::white, 3.0);
    if (!isEnabled()) {
        fill.setAlphaF(fill.alphaF() * 0.45);
        knobColour = QColor(0xF0, 0xF0, 0xF0);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
    // The knob is at the end of the track when on; the end follows the reading direction.
    const bool atEnd = isChecked() != (layoutDirection() == Qt::RightToLeft);
    const int knob = kTrackHeight - 6;
    const QRectF knobRect(atEnd ? track.right() - 2 - knob : track.left() + 3, track.top() + 3, knob, knob);
    p.setBrush(knobColour);
    p.drawEllipse(knobRect);
    if (hasFocus()) {
        QPen ring(palette().color(QPalette::WindowText), 1, Qt::DashLine);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(track).adjusted(-1.5, -1.5, 1.5, 1.5), kTrackHeight / 2.0 + 1.5,
                          kTrackHeight / 2.0 + 1.5);
    }
    if (text().isEmpty())
        return;
    QRect textRect = rect();
    if (track.left() > width() / 2)
        textRect.setRight(track.left() - kSpacing);
    else
        textRect.setLeft(track.right() + kSpacing);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, text());
}
