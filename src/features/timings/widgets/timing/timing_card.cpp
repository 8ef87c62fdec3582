/*
 * Paints a timing's block, keeps its two resize handles at its ends and turns handle drags, long
 * presses and arrow keys into signals. The handles know only pixels of movement, and the card
 * passes their signals on as its own, so a listener needs to connect to the card alone. Here
 * "left" means the start edge, which lies on the right in a right-to-left layout. placeHandles
 * reads the size, the direction, the slotted state and the show flag, so it runs again when one of
 * them changes. Visible handles also narrow the room for the title.
 */
#include "features/timings/widgets/timing/timing_card.h"

#include "core/utils/color_utils.h"
#include "features/timings/models/timing_rules.h"
#include "i18n/locale_settings.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/tap_gestures.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

TimingResizeHandle::TimingResizeHandle(bool isLeft, QWidget* parent)
    : QWidget(parent)
    , _isLeft(isLeft) {
    setCursor(Qt::SizeHorCursor);
    setFixedWidth(TimingRules::handleWidth);
}

void TimingResizeHandle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // Rounded on the card's outer side only.
    QPainterPath path;
    path.addRoundedRect(r, 4, 4);
    // The start handle sits on the right in right-to-left languages.
    const bool onLeft = _isLeft != isRightToLeft();
    // Uniting this rectangle with the rounded one squares the corners on the inner half, where the
    // strip meets the card. For a handle on the left that is its right half.
    QPainterPath inner;
    inner.addRect(onLeft ? r.adjusted(r.width() / 2, 0, 0, 0) : r.adjusted(0, 0, -r.width() / 2, 0));
    p.fillPath(path.united(inner), QColor(255, 255, 255, 56));
    QPen pen(QColor(255, 255, 255, 179), 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QPointF c = r.center();
    // The chevron points away from the card: on the left its tip lies 3 px left of the centre and
    // its arms open to the right.
    const double d = onLeft ? 3 : -3;
    p.drawLine(QPointF(c.x() + d, c.y() - 5), QPointF(c.x() - d, c.y()));
    p.drawLine(QPointF(c.x() - d, c.y()), QPointF(c.x() + d, c.y() + 5));
}

void TimingResizeHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    _dragging = true;
    // Global, because the handle itself moves while its card is being resized, and a position
    // relative to the handle would shift with it.
    _lastX = event->globalPosition().x();
    event->accept();
}

void TimingResizeHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!_dragging)
        return;
    const double x = event->globalPosition().x();
    // Steps, not the distance from the press: global positions 100, 107, 104 report 7 and then -3.
    // A purely vertical move reports nothing.
    const double dx = x - _lastX;
    _lastX = x;
    if (dx != 0)
        Q_EMIT dragged(dx);
    event->accept();
}

void TimingResizeHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (!_dragging || event->button() != Qt::LeftButton)
        return;
    _dragging = false;
    // Also sent when the press was released without moving, so a listener can get an end with no
    // dragged before it.
    Q_EMIT dragEnded();
    event->accept();
}

TimingCard::TimingCard(const TimingModel& timing, bool isSelected, QWidget* parent)
    : SelectableCard(isSelected, parent, true)
    , _timing(timing)
    , _left(new TimingResizeHandle(true, this))
    , _right(new TimingResizeHandle(false, this)) {
    nameByTimes();
    connect(gestures(), &TapGestures::longPressed, this, &TimingCard::longPressed);
    connect(_left, &TimingResizeHandle::dragged, this, &TimingCard::leftDragged);
    connect(_right, &TimingResizeHandle::dragged, this, &TimingCard::rightDragged);
    connect(_left, &TimingResizeHandle::dragEnded, this, &TimingCard::leftDragEnded);
    connect(_right, &TimingResizeHandle::dragEnded, this, &TimingCard::rightDragEnded);
    // The size may still change after construction; resizeEvent then places the handles again.
    placeHandles();
}

void TimingCard::setTiming(const TimingModel& timing) {
    _timing = timing;
    nameByTimes();
    // The new timing may have gone on or off the grid, which decides whether the handles show.
    placeHandles();
    update();
}

void TimingCard::nameByTimes() {
    // Moved or resized by keys, the block is heard with the times it now covers.
    const QString times = TimingRules::timesText(_timing);
    setAccessibleName(times.isEmpty() ? _timing.title : t().nameAndValue(_timing.title, times));
}

void TimingCard::setShowHandles(bool show) {
    _showHandles = show;
    placeHandles();
}

bool TimingCard::handlesShown() const {
    // Asked relative to the card, so the answer holds even while the card or its window is hidden.
    return _left->isVisibleTo(this);
}

void TimingCard::setGhosted(bool ghosted) {
    _ghosted = ghosted;
    update();
}

// A timing without a colour gets the default one. Selection keeps three quarters of the opacity,
// so an opaque fill of 1.0 becomes 0.75 and the grid shows through.
QColor TimingCard::fillColor() const {
    const QString text = _timing.color.value_or(QString());
    QColor color = text.isEmpty() ? QColor::fromRgba(defaultColor) : parseHexColor(text);
    if (isSelected())
        color.setAlphaF(color.alphaF() * 0.75);
    return color;
}

void TimingCard::placeHandles() {
    const bool show = _showHandles && _timing.slotted;
    _left->setVisible(show);
    _right->setVisible(show);
    // The start edge leads in the reading direction.
    const int leading = isRightToLeft() ? width() - TimingRules::handleWidth : 0;
    // Left to right, the start handle is at 0 and the end handle at the width less one handle;
    // right to left the two places swap.
    const int trailing = isRightToLeft() ? 0 : width() - TimingRules::handleWidth;
    _left->setGeometry(leading, 0, TimingRules::handleWidth, height());
    _right->setGeometry(trailing, 0, TimingRules::handleWidth, height());
}

void TimingCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeHandles();
}

void TimingCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        placeHandles();
}

void TimingCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_ghosted)
        p.setOpacity(0.35);
    // The free 1.5 px at the bottom hold the shadow, which is the same shape drawn 1.5 px lower.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 38));
    p.drawRoundedRect(r.translated(0, 1.5), 4, 4);
    p.setBrush(fillColor());
    if (isSelected())
        p.setPen(QPen(Qt::white, 2));
    else if (hasFocus())
        p.setPen(QPen(QColor(255, 255, 255, 160), 1, Qt::DashLine));
    // A 2 px pen is centred on the outline, so the selected shape shrinks by 1 px to keep the
    // whole stroke within the bounds of the plain one.
    p.drawRoundedRect(isSelected() ? r.adjusted(1, 1, -1, -1) : r, 4, 4);

    const QFont font = titleFont();
    p.setFont(font);
    const QRect textRect = titleRect();
    const QStringList lines = titleLines();
    const int lineHeight = QFontMetrics(font).height();
    // Centres the block of lines: with two lines of 16 px around a centre at 20, the first starts
    // at 20 - 32 / 2 = 4.
    int y = textRect.center().y() - int(lines.size()) * lineHeight / 2;
    // White or black by the card's own colour (as it shows over the light grid).
    const QColor fill = fillColor();
    const QColor ink = textOnTint(blendColors(fill, QColor(Qt::white), fill.alphaF()));
    const bool light = ink == QColor(Qt::white);
    for (const QString& line : lines) {
        const QRect lineRect(textRect.left(), y, textRect.width(), lineHeight);
        // White text gets a faint dark copy 1 px below it to stand out from the fill; black text
        // goes without.
        if (light) {
            p.setPen(QColor(0, 0, 0, 90));
            p.drawText(lineRect.translated(0, 1), Qt::AlignCenter, line);
        }
        p.setPen(ink);
        p.drawText(lineRect, Qt::AlignCenter, line);
        y += lineHeight;
    }
}

// Used both to measure and to paint: were the two to differ, the lines cut by titleLines would no
// longer fit.
QFont TimingCard::titleFont() const {
    QFont font = this->font();
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

QRect TimingCard::titleRect() const {
    const int inset = handlesShown() ? TimingRules::handleWidth + 2 : 6;
    return rect().adjusted(inset, 2, -inset, -2);
}

QStringList TimingCard::titleLines() const {
    const QFont font = titleFont();
    const int width = titleRect().width();
    // Two lines only when every word fits a line: a narrow card never breaks a word apart.
    const QFontMetrics metrics(font);
    // With 60 px of room, words of 50 and 52 px may take two lines, while a single word of 70 px
    // limits the title to one.
    const QStringList words = _timing.title.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const bool wordsFit = std::all_of(words.cbegin(), words.cend(), [&](const QString& w) {
        return metrics.horizontalAdvance(w) <= width;
    });
    return elidedLines(font, _timing.title, width, wordsFit ? 2 : 1);
}

void TimingCard::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Down) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Down) {
        if (event->modifiers() == Qt::NoModifier && _timing.slotted)
            Q_EMIT unslotRequested();
        return;
    }
    // The grid runs in the reading direction: the arrow that points onwards is a later slot.
    const int onwards = isRightToLeft() ? Qt::Key_Left : Qt::Key_Right;
    // Left to right, Right gives 1 and Left -1; right to left the signs swap. The card only asks
    // for the step, and its own timing stays as it is until setTiming.
    const int step = key == onwards ? 1 : -1;
    // Arrow keys can carry the keypad flag, which would otherwise make a plain arrow look
    // modified. Shift and Ctrl together match no case and go to the base class.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier)
        Q_EMIT moveRequested(step);
    else if (mods == Qt::ShiftModifier)
        Q_EMIT endStepRequested(step);
    else if (mods == Qt::ControlModifier)
        Q_EMIT startStepRequested(step);
    else
        QWidget::keyPressEvent(event);
}
