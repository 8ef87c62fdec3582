/*
 * Replaces six of the toolkit's dialog icons with line drawings and leaves the others to the base
 * style. A request for a standard icon is mapped to a glyph, a colour is worked out from the
 * palette in force at that moment, and both are put in an icon engine that draws the glyph at
 * whatever size it is asked for. The colour is fixed when the icon is made, so an icon already
 * handed out keeps it after a palette change; it has to be requested again to follow the new
 * palette.
 */
#include "app/shell/toolkit_style.h"

#include "core/utils/color_utils.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTransform>
#include <QWidget>

namespace {
enum class ToolkitGlyph { Back, Forward, Up, NewFolder, IconView, ListView };

// A line glyph on a 24-unit grid, drawn as the application's glyph assets are (1.8 units wide,
// round ends), at any size.
class ToolkitGlyphEngine final : public QIconEngine {
public:
    ToolkitGlyphEngine(ToolkitGlyph glyph, QColor colour)
        : _glyph(glyph)
        , _colour(std::move(colour)) {}

    // Paints straight onto a given painter; pixmap() comes through here too, so both ways give the
    // same picture. Saving and restoring keeps the scaling and the pen from reaching whatever the
    // caller draws next.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The glyph keeps its square shape and is centred in what is left over: in a 32 by 24
        // rectangle the side is 24 and the drawing starts 4 to the right. The pen is scaled with
        // the grid, so at side 48 a line is 3.6 wide.
        const qreal side = qMin(rect.width(), rect.height());
        painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        painter->scale(side / 24.0, side / 24.0);
        // A disabled button's glyph is faded, as the toolkit fades what cannot be used.
        QPen pen(mode == QIcon::Disabled ? withOpacity(_colour, 0.4) : _colour, 1.8);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path());
        painter->restore();
    }

    // The default leaves the pixmap's pixels as they come: cleared first here.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new ToolkitGlyphEngine(_glyph, _colour); }

private:
    QPainterPath path() const {
        // The arrows are one arrow, pointing back (left), turned.
        QPainterPath arrow;
        arrow.moveTo(19, 12);
        arrow.lineTo(5, 12);
        arrow.moveTo(11, 6);
        arrow.lineTo(5, 12);
        arrow.lineTo(11, 18);
        // Transforms apply from left to right: the grid's middle (12, 12) is moved to the origin,
        // the arrow is turned there and moved back. The tip at (5, 12) becomes (-7, 0); mirrored
        // it ends at (19, 12), turned by 90 degrees at (12, 5), which is the top since y grows
        // downwards.
        const QTransform aboutMiddle = QTransform::fromTranslate(-12, -12);
        QPainterPath path;
        switch (_glyph) {
        case ToolkitGlyph::Back:
            return arrow;
        case ToolkitGlyph::Forward:
            return (aboutMiddle * QTransform::fromScale(-1, 1) * QTransform::fromTranslate(12, 12))
                .map(arrow);
        case ToolkitGlyph::Up:
            return (aboutMiddle * QTransform().rotate(90) * QTransform::fromTranslate(12, 12)).map(arrow);
        case ToolkitGlyph::NewFolder:
            path.moveTo(3, 19);
            path.lineTo(3, 5);
            path.lineTo(9, 5);
            path.lineTo(11, 7.5);
            path.lineTo(21, 7.5);
            path.lineTo(21, 19);
            path.closeSubpath();
            path.moveTo(12, 10.5);
            path.lineTo(12, 16);
            path.moveTo(9.25, 13.25);
            path.lineTo(14.75, 13.25);
            break;
        case ToolkitGlyph::IconView:
            for (const QPointF& corner : {QPointF(4, 4), QPointF(14, 4), QPointF(4, 14), QPointF(14, 14)})
                path.addRect(QRectF(corner, QSizeF(6, 6)));
            break;
        case ToolkitGlyph::ListView:
            for (const qreal y : {6.0, 12.0, 18.0}) {
                path.moveTo(4, y);
                path.lineTo(5, y);
                path.moveTo(9, y);
                path.lineTo(20, y);
            }
            break;
        }
        return path;
    }

    ToolkitGlyph _glyph;
    QColor _colour;
};
} // namespace

// The proxy style takes ownership of the Fusion style it is given.
ToolkitStyle::ToolkitStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
}

QIcon ToolkitStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                 const QWidget* widget) const {
    // The option describes the very control being drawn, so its direction goes before the
    // widget's, and the application's serves only when neither is given.
    const bool rightToLeft = option   ? option->direction == Qt::RightToLeft
                             : widget ? widget->isRightToLeft()
                                      : QApplication::isRightToLeft();
    ToolkitGlyph glyph;
    switch (icon) {
    case SP_ArrowBack:
        glyph = rightToLeft ? ToolkitGlyph::Forward : ToolkitGlyph::Back;
        break;
    case SP_ArrowForward:
        glyph = rightToLeft ? ToolkitGlyph::Back : ToolkitGlyph::Forward;
        break;
    // Left and right name a side of the screen, not a step in reading order, so unlike back and
    // forward they are not swapped.
    case SP_ArrowLeft:
        glyph = ToolkitGlyph::Back;
        break;
    case SP_ArrowRight:
        glyph = ToolkitGlyph::Forward;
        break;
    case SP_FileDialogToParent:
        glyph = ToolkitGlyph::Up;
        break;
    case SP_FileDialogNewFolder:
        glyph = ToolkitGlyph::NewFolder;
        break;
    // The dialog's list mode gets the four squares and its detailed mode the three rows, so the
    // glyph names do not match the toolkit's word for word.
    case SP_FileDialogListView:
        glyph = ToolkitGlyph::IconView;
        break;
    case SP_FileDialogDetailedView:
        glyph = ToolkitGlyph::ListView;
        break;
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
    // The calendar's arrows lie on its bar, in the highlight; the file dialog's on the dialog, the
    // page round it and the buttons' faces, raised and pressed. Thin lines aim high enough for
    // their smoothed pixels to read 3:1.
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    const bool onBar = icon == SP_ArrowLeft || icon == SP_ArrowRight;
    const QColor face = palette.color(QPalette::Button);
    // One colour has to serve on all four grounds at once, because the same icon is drawn on a
    // raised and on a pressed button; darker(120) divides the brightness by 1.2, so 240 becomes
    // 200.
    const QColor colour = onBar ? readableOn(palette.color(QPalette::Highlight),
                                             palette.color(QPalette::HighlightedText), thinLineRatio)
                                : readableOn({palette.color(QPalette::Base), palette.color(QPalette::Window),
                                              face, face.darker(120)},
                                             palette.color(QPalette::WindowText), thinLineRatio);
    // The icon owns the engine from here on.
    return QIcon(new ToolkitGlyphEngine(glyph, colour));
}
