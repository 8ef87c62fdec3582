/*
 * Paints one row by hand and turns input into signals: taps pass through a TapGestures child whose
 * signals are forwarded unchanged, and the Up key emits placeRequested. The row keeps the timing
 * and selection it was built with, so showing newer data takes a new row; after construction only
 * the ghosted flag changes.
 */
#include "features/timings/widgets/timing/unslotted_tile.h"

#include "core/utils/color_utils.h"
#include "features/timings/widgets/timing/timing_card.h"
#include "shared/widgets/tap_gestures.h"

#include <QKeyEvent>
#include <QPainter>

UnslottedTile::UnslottedTile(const TimingModel& timing, bool isSelected, const QColor& textColor,
                             QWidget* parent)
    : QWidget(parent)
    , _timing(timing)
    , _selected(isSelected)
    , _text(textColor)
    , _gestures(new TapGestures(this)) {
    // Strong focus lets Tab as well as a click reach the row; the Up key and the dashed focus
    // frame both depend on it.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(timing.title);
    setMinimumHeight(rowHeight);
    connect(_gestures, &TapGestures::tapped, this, &UnslottedTile::tapped);
    connect(_gestures, &TapGestures::doubleTapped, this, &UnslottedTile::doubleTapped);
}

void UnslottedTile::setGhosted(bool ghosted) {
    _ghosted = ghosted;
    update();
}

QString UnslottedTile::expectedText() const {
    // Timings made on this device store an empty expected time, which shows as an empty line.
    return _timing.timeExpect.value_or(QStringLiteral("00:00:00"));
}

void UnslottedTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_ghosted)
        p.setOpacity(0.4);
    if (hasFocus()) {
        p.setPen(QPen(withOpacity(_text, 0.5), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the one pixel pen on pixel centres, so the line stays sharp
        // and inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    // A missing colour and an empty one both end in the card's default colour.
    const QString colorText = _timing.color.value_or(QString());
    const QColor swatch =
        colorText.isEmpty() ? QColor::fromRgba(TimingCard::defaultColor) : parseHexColor(colorText);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int square = 16;
    // In a row 200 wide and 44 high the square sits at x 8, or x 176 right to left, and y 14.
    const QRect swatchRect(rtl ? width() - 8 - square : 8, (height() - square) / 2, square, square);
    p.setPen(Qt::NoPen);
    p.setBrush(swatch);
    p.drawRoundedRect(swatchRect, 3, 3);

    const QRect textRect = rtl ? QRect(8, 4, width() - 24 - square, height() - 8)
                               : QRect(16 + square, 4, width() - 24 - square, height() - 8);
    QFont title = font();
    title.setBold(_selected);
    QFont small = font();
    // pixelSize() is -1 for a font sized in points, which gives 11; otherwise two pixels less than
    // the row's font, at least 10.
    small.setPixelSize(qMax(10, font().pixelSize() > 0 ? font().pixelSize() - 2 : 11));
    // Absolute: the painter of a right-to-left widget would otherwise flip the side again.
    const int align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop;
    p.setFont(title);
    p.setPen(_selected ? _text : withOpacity(_text, 0.75));
    const QFontMetrics titleMetrics(title);
    p.drawText(textRect, align, titleMetrics.elidedText(_timing.title, Qt::ElideRight, textRect.width()));
    p.setFont(small);
    p.setPen(withOpacity(_text, 0.6));
    p.drawText(textRect.adjusted(0, titleMetrics.height() + 1, 0, 0), align, expectedText());
}

void UnslottedTile::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up && event->modifiers() == Qt::NoModifier) {
        Q_EMIT placeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}
