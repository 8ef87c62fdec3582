/*
 * Paints two kinds of button, a round one with a chevron and a checkable pill with text, while
 * clicks, checking and keys are left to QAbstractButton. Colours are worked out anew at each
 * paint, so the setters only store a value and ask for a repaint.
 */
#include "features/timings/widgets/timing/timing_header_controls.h"

#include "core/utils/color_utils.h"

#include <QPainter>

CircularNavButton::CircularNavButton(bool towardsNext, QWidget* parent)
    : QAbstractButton(parent)
    , _next(towardsNext) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void CircularNavButton::setColors(const QColor& background, const QColor& foreground) {
    _background = background;
    _foreground = foreground;
    update();
}

void CircularNavButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // A factor of 120 divides the brightness by 1.2 while pressed, so 240 becomes 200.
    const QColor fill = isDown() ? _background.darker(120) : _background;
    // The chevron reads on the disc as it shows over the header.
    const QColor ink =
        readableOn(blendColors(fill, palette().color(QPalette::Window), fill.alphaF()), _foreground, 3.0);
    // The outline appears only with keyboard focus and shares the chevron's ink, so it contrasts
    // with the disc as well.
    p.setPen(hasFocus() ? QPen(ink, 1.5) : Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(r);
    // The next date lies at the end of the reading direction.
    const bool pointsRight = _next != (layoutDirection() == Qt::RightToLeft);
    const QPointF c = r.center();
    // The sign puts the tip 3 px right or left of the centre. A button for the next date gives 3
    // left to right and -3 right to left.
    const double d = pointsRight ? 3 : -3;
    QPen pen(ink, 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(QPointF(c.x() - d, c.y() - 6), QPointF(c.x() + d, c.y()));
    p.drawLine(QPointF(c.x() + d, c.y()), QPointF(c.x() - d, c.y() + 6));
}

ViewModeChip::ViewModeChip(QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize ViewModeChip::sizeHint() const {
    QFont f = font();
    // Measured in the heavier weight of the checked state, so the chip keeps its width when it is
    // chosen. The extra 28 px leave 14 at each side of the text.
    f.setWeight(QFont::DemiBold);
    return QSize(QFontMetrics(f).horizontalAdvance(text()) + 28, 30);
}

void ViewModeChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QFont f = font();
    if (isChecked()) {
        p.setPen(hasFocus() ? QPen(Qt::white, 1.5) : Qt::NoPen);
        p.setBrush(kTimingAccent);
        f.setWeight(QFont::DemiBold);
    } else {
        p.setPen(QPen(hasFocus() ? kTimingAccent : QColor(0x9E, 0x9E, 0x9E), 1));
        p.setBrush(Qt::NoBrush);
    }
    // Half the height as radius gives round ends: a chip 30 px high has an inset shape of 28 and a
    // radius of 14.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setFont(f);
    // On the accent, white or black as reads; else its grey where that reads on the header under
    // it, moved just far enough where not.
    p.setPen(isChecked() ? textOnTint(kTimingAccent)
                         : readableOn(_ground, QColor(0x75, 0x75, 0x75), smallTextRatio));
    p.drawText(r, Qt::AlignCenter, text());
}
