/*
 * Draws simple line pictograms with QPainter, as strokes without fill. Each shape is laid out in
 * fractions of the box width, so one set of proportions serves every size. One function paints
 * onto a painter the caller supplies and leaves that painter's state as it found it; the other
 * runs it on a transparent pixmap to make an icon.
 */
#include "shared/widgets/rail_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace RailGlyphs {

void draw(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the width sets the scale, so the box must be square for the glyph to fit its height.
    const qreal s = box.width();
    // The stroke grows with the box but never drops below 1.5: a box of 18 gives 1.5, one of 24
    // gives 2.
    QPen pen(color, qMax<qreal>(1.5, s / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.translate(box.topLeft());
    switch (glyph) {
    case Glyph::Dashboard: {
        const qreal g = s * 0.12;
        // Three gaps and two columns fill the width: at s = 100, g is 12 and c is 32. Heights of
        // 1.25c and 0.75c add up to 2c in both columns, so their lower edges align.
        const qreal c = (s - 3 * g) / 2;
        painter.drawRoundedRect(QRectF(g, g, c, c * 1.25), 2, 2);
        painter.drawRoundedRect(QRectF(2 * g + c, g, c, c * 0.75), 2, 2);
        painter.drawRoundedRect(QRectF(g, 2 * g + c * 1.25, c, c * 0.75), 2, 2);
        painter.drawRoundedRect(QRectF(2 * g + c, 2 * g + c * 0.75, c, c * 1.25), 2, 2);
        break;
    }
    case Glyph::Chart: {
        const qreal base = s * 0.85;
        painter.drawLine(QPointF(s * 0.1, base), QPointF(s * 0.9, base));
        const qreal heights[] = {0.35, 0.6, 0.45};
        for (int i = 0; i < 3; ++i) {
            const qreal x = s * (0.22 + 0.28 * i);
            // Bars start 0.08s above the base line, so the strokes stay apart; the tallest ends at
            // 0.17s.
            painter.drawLine(QPointF(x, base - s * 0.08), QPointF(x, base - s * heights[i] - s * 0.08));
        }
        break;
    }
    case Glyph::People: {
        painter.drawEllipse(QPointF(s * 0.38, s * 0.33), s * 0.14, s * 0.14);
        // Arc angles are in sixteenths of a degree, so 180 * 16 is the upper half of the ellipse.
        // The rectangle reaches 1.05s, yet the drawn half stops at 0.8s.
        painter.drawArc(QRectF(s * 0.12, s * 0.55, s * 0.52, s * 0.5), 0, 180 * 16);
        painter.drawEllipse(QPointF(s * 0.7, s * 0.38), s * 0.11, s * 0.11);
        painter.drawArc(QRectF(s * 0.55, s * 0.6, s * 0.36, s * 0.4), 0, 150 * 16);
        break;
    }
    case Glyph::Gear: {
        const QPointF c(s / 2, s / 2);
        painter.drawEllipse(c, s * 0.13, s * 0.13);
        QPainterPath teeth;
        const int n = 8;
        for (int i = 0; i < 2 * n; ++i) {
            const qreal r = (i % 2 == 0) ? s * 0.42 : s * 0.32;
            // Each of the 16 steps spans 22.5 degrees, alternating outer and inner radius. A step
            // ends at the angle where the next begins, so the joining line is a radial tooth
            // flank.
            const qreal a1 = (i - 0.5) * M_PI / n;
            const qreal a2 = (i + 0.5) * M_PI / n;
            const QPointF p1 = c + QPointF(r * qCos(a1), r * qSin(a1));
            const QPointF p2 = c + QPointF(r * qCos(a2), r * qSin(a2));
            if (i == 0)
                teeth.moveTo(p1);
            else
                teeth.lineTo(p1);
            teeth.lineTo(p2);
        }
        // Draws the last flank, from the inner radius back to the first outer point.
        teeth.closeSubpath();
        painter.drawPath(teeth);
        break;
    }
    case Glyph::Back: {
        painter.drawLine(QPointF(s * 0.2, s * 0.5), QPointF(s * 0.8, s * 0.5));
        painter.drawLine(QPointF(s * 0.2, s * 0.5), QPointF(s * 0.45, s * 0.25));
        painter.drawLine(QPointF(s * 0.2, s * 0.5), QPointF(s * 0.45, s * 0.75));
        break;
    }
    case Glyph::Person: {
        painter.drawEllipse(QPointF(s * 0.5, s * 0.33), s * 0.17, s * 0.17);
        painter.drawArc(QRectF(s * 0.18, s * 0.58, s * 0.64, s * 0.6), 0, 180 * 16);
        break;
    }
    case Glyph::SignOut: {
        painter.drawLine(QPointF(s * 0.55, s * 0.15), QPointF(s * 0.2, s * 0.15));
        painter.drawLine(QPointF(s * 0.2, s * 0.15), QPointF(s * 0.2, s * 0.85));
        painter.drawLine(QPointF(s * 0.2, s * 0.85), QPointF(s * 0.55, s * 0.85));
        painter.drawLine(QPointF(s * 0.4, s * 0.5), QPointF(s * 0.9, s * 0.5));
        painter.drawLine(QPointF(s * 0.9, s * 0.5), QPointF(s * 0.72, s * 0.32));
        painter.drawLine(QPointF(s * 0.9, s * 0.5), QPointF(s * 0.72, s * 0.68));
        break;
    }
    }
    painter.restore();
}

QIcon icon(Glyph glyph, const QColor& color) {
    QPixmap pixmap(40, 40);
    // Set before painting, so 40 device pixels are addressed as 20 units and the 18-unit box keeps
    // a margin of 1.
    pixmap.setDevicePixelRatio(2);
    // A new pixmap has undefined contents, so it must be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    draw(p, glyph, QRectF(1, 1, 18, 18), color);
    return QIcon(pixmap);
}

} // namespace RailGlyphs
