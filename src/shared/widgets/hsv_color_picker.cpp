/*
 * Lets the user choose a colour as hue, saturation and value, each held as a fraction from 0 to 1.
 * The square and the slider keep their own copies of what they draw; a change by mouse, key or
 * screen reader updates the copy, repaints, tells screen readers and emits picked(). The picker
 * takes those values over, hands a new hue on to the square and reports the result through
 * colorChanged(). In the other direction setHsv() and setHue() emit nothing, so a colour pushed
 * into the two controls never comes back as a user's choice.
 */
#include "shared/widgets/hsv_color_picker.h"

#include "core/utils/color_utils.h"
#include "i18n/locale_settings.h"
#include "shared/widgets/accessible_controls.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Room around the area so the thumb stays whole at the edges.
constexpr qreal kInset = 8;

// The thumb's outer ring is dark where that reads on what lies round the thumb (`ground`), and
// only as light as it must be elsewhere, so the thumb stands out on any colour.
void drawThumb(QPainter& painter, const QPointF& at, const QColor& fill, qreal radius, const QColor& ground) {
    painter.setPen(QPen(readableOn(ground, QColor(0, 0, 0), thinLineRatio), 2));
    // For a radius of 8 this ring covers 8.5 to 10.5 from the centre and the white one, drawn
    // after it, 7 to 9, so the two overlap and no background shows between them.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(at, radius + 1.5, radius + 1.5);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(fill);
    painter.drawEllipse(at, radius, radius);
}
} // namespace

SaturationValueArea::SaturationValueArea(QWidget* parent)
    : QWidget(parent) {
    setCursor(Qt::CrossCursor);
    // The arrow keys and a screen reader's actions move it, as the mouse does: up and down (its
    // Increase and Decrease) the brightness, across the saturation.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(t().colourShade());
    AccessibleControls::setSteps(this, [this](int steps) { step(0, steps); });
    AccessibleControls::setStepsAcross(
        this, [this](int steps) { step(steps, 0); },
        [](int steps) { return steps > 0 ? t().colourMoreSaturated() : t().colourLessSaturated(); });
    // Its value is the brightness, in per cent, which its Increase and Decrease change; the
    // saturation across is told in its description.
    AccessibleControls::setValue(
        this, 0, 100, [this] { return qRound(_value * 100); },
        [this](int percent) {
            // A value set by a screen reader is a user's choice like a drag, so it is clamped (140
            // becomes 1.0) and reported through picked().
            _value = qBound(0, percent, 100) / 100.0;
            update();
            told();
            Q_EMIT picked(_saturation, _value);
        },
        QAccessible::Slider);
    // The description must exist before the first change, so the starting saturation is told here.
    told();
}

void SaturationValueArea::told() {
    const QString saturation =
        t().nameAndValue(t().colourSaturation(), QStringLiteral("%1%").arg(qRound(_saturation * 100)));
    // The text holds whole per cents, so a change of brightness alone, or of saturation from 0.501
    // to 0.504, leaves the description as it was and only the value is told.
    if (saturation != accessibleDescription())
        setAccessibleDescription(saturation);
    AccessibleControls::valueChanged(this);
}

void SaturationValueArea::step(int saturationSteps, int valueSteps) {
    constexpr qreal kStep = 0.05;
    // Clamped instead of wrapped: from 0.98 one step up stops at 1.0. picked() is emitted even
    // when the thumb was already at the edge.
    _saturation = qBound(0.0, _saturation + saturationSteps * kStep, 1.0);
    _value = qBound(0.0, _value + valueSteps * kStep, 1.0);
    update();
    told();
    Q_EMIT picked(_saturation, _value);
}

void SaturationValueArea::keyPressEvent(QKeyEvent* event) {
    // More saturated lies to the right, also in a right-to-left language: the square is a picture.
    switch (event->key()) {
    case Qt::Key_Left:
        step(-1, 0);
        break;
    case Qt::Key_Right:
        step(1, 0);
        break;
    case Qt::Key_Up:
        step(0, 1);
        break;
    case Qt::Key_Down:
        step(0, -1);
        break;
    // The base class ignores a key it has no use for, which lets it travel on to the parent
    // widget.
    default:
        QWidget::keyPressEvent(event);
    }
}

// Takes over the picker's values without emitting picked(). The repaint is unconditional because a
// new hue recolours the whole square even when the thumb stays put.
void SaturationValueArea::setHsv(qreal hue, qreal saturation, qreal value) {
    // A new hue alone changes nothing a screen reader is told of the square.
    const bool changed = saturation != _saturation || value != _value;
    _hue = hue;
    _saturation = saturation;
    _value = value;
    update();
    if (changed)
        told();
}

void SaturationValueArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    QPainterPath clip;
    clip.addRoundedRect(r, 8, 8);
    painter.setClipPath(clip);
    // Two layers make the HSV square: white to the pure hue from left to right, then black growing
    // from clear to opaque downwards. For red at saturation 0.5 and value 0.5, the first layer
    // gives about (255, 128, 128) and the half-black one darkens it to about (128, 64, 64), which
    // is that HSV colour.
    QLinearGradient saturation(r.topLeft(), r.topRight());
    saturation.setColorAt(0, Qt::white);
    saturation.setColorAt(1, QColor::fromHsvF(static_cast<float>(_hue), 1, 1));
    painter.fillRect(r, saturation);
    QLinearGradient value(r.topLeft(), r.bottomLeft());
    value.setColorAt(0, QColor(0, 0, 0, 0));
    value.setColorAt(1, QColor(0, 0, 0, 255));
    painter.fillRect(r, value);
    // The clip only rounds the square's corners; left on, it would cut the thumb off wherever it
    // crosses the edge.
    painter.setClipping(false);
    const QPointF at(r.left() + _saturation * r.width(), r.top() + (1 - _value) * r.height());
    // The square under the thumb is the colour it holds.
    const QColor picked = QColor::fromHsvF(static_cast<float>(_hue), static_cast<float>(_saturation),
                                           static_cast<float>(_value));
    drawThumb(painter, at, picked, 8, picked);
}

void SaturationValueArea::pick(const QPointF& at) {
    // This undoes the mapping in paintEvent() and has to use the same inset, or the thumb would
    // land beside the pointer. With a width of 216, w is 200 and x = 108 gives a saturation of
    // 0.5. The minimum of 1 avoids dividing by zero in a tiny widget.
    const qreal w = qMax(1.0, width() - 2 * kInset), h = qMax(1.0, height() - 2 * kInset);
    _saturation = qBound(0.0, (at.x() - kInset) / w, 1.0);
    _value = qBound(0.0, 1.0 - (at.y() - kInset) / h, 1.0);
    update();
    told();
    Q_EMIT picked(_saturation, _value);
}

void SaturationValueArea::mousePressEvent(QMouseEvent* event) {
    pick(event->position());
}

void SaturationValueArea::mouseMoveEvent(QMouseEvent* event) {
    // While the button is held, moves keep arriving from outside the widget too; the clamping in
    // pick() then holds the thumb at the nearest edge.
    if (event->buttons() & Qt::LeftButton)
        pick(event->position());
}

HueSlider::HueSlider(QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(22);
    setCursor(Qt::PointingHandCursor);
    // The arrow keys and a screen reader's Increase and Decrease move it, as the mouse does.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(t().colourHue());
    AccessibleControls::setSteps(this, [this](int steps) { step(steps); });
    // Its value is the hue in degrees round the colour circle.
    AccessibleControls::setValue(
        this, 0, 360, [this] { return qRound(_hue * 360); },
        [this](int degrees) {
            // 360 degrees is kept as 1.0 and not folded to 0, so the thumb can rest at the right
            // end although both ends are red.
            _hue = qBound(0, degrees, 360) / 360.0;
            update();
            AccessibleControls::valueChanged(this);
            Q_EMIT picked(_hue);
        },
        QAccessible::Slider);
}

void HueSlider::step(int steps) {
    constexpr qreal kStep = 5.0 / 360.0;
    // Stepping goes round the circle: 358 degrees plus 5 gives 3. fmod keeps the sign of its first
    // operand, so 2 minus 5 gives -3, which the next lines lift to 357.
    qreal hue = std::fmod(_hue + steps * kStep, 1.0);
    if (hue < 0)
        hue += 1.0;
    _hue = hue;
    update();
    AccessibleControls::valueChanged(this);
    Q_EMIT picked(_hue);
}

void HueSlider::keyPressEvent(QKeyEvent* event) {
    const bool back = isRightToLeft() ? event->key() == Qt::Key_Right : event->key() == Qt::Key_Left;
    const bool on = isRightToLeft() ? event->key() == Qt::Key_Left : event->key() == Qt::Key_Right;
    if (back || event->key() == Qt::Key_Down)
        step(-1);
    else if (on || event->key() == Qt::Key_Up)
        step(1);
    else
        QWidget::keyPressEvent(event);
}

// Emits no picked(), so the picker can call it while handling a change of its own.
void HueSlider::setHue(qreal hue) {
    const bool changed = hue != _hue;
    _hue = hue;
    update();
    if (changed)
        AccessibleControls::valueChanged(this);
}

void HueSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = QRectF(rect()).adjusted(10, 5, -10, -5);
    QLinearGradient hues(bar.topLeft(), bar.topRight());
    // Seven stops lie 60 degrees apart, from red through yellow, green, cyan, blue and magenta
    // back to red. Between neighbouring stops only one RGB channel changes, so plain blending
    // gives the right hues. The last stop stays just short of the full circle.
    for (int i = 0; i <= 6; ++i)
        hues.setColorAt(i / 6.0, QColor::fromHsvF(static_cast<float>(qMin(i / 6.0, 0.9999)), 1, 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(hues);
    painter.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    // The bar is 12 pixels high and the thumb 16 across without its outer ring, so the thumb
    // reaches past the bar and the window's colour is taken as its ground.
    drawThumb(painter, QPointF(bar.left() + _hue * bar.width(), bar.center().y()),
              QColor::fromHsvF(static_cast<float>(qMin(_hue, 0.9999)), 1, 1), 8,
              palette().color(QPalette::Window));
}

void HueSlider::pick(qreal x) {
    // The 10 pixels at each side must match the bar in paintEvent(): in a width of 220, x = 60
    // gives 50 / 200 = 0.25, or 90 degrees.
    const qreal w = qMax(1, width() - 20);
    _hue = qBound(0.0, (x - 10) / w, 1.0);
    update();
    AccessibleControls::valueChanged(this);
    Q_EMIT picked(_hue);
}

void HueSlider::mousePressEvent(QMouseEvent* event) {
    pick(event->position().x());
}

void HueSlider::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        pick(event->position().x());
}

HsvColorPicker::HsvColorPicker(const QColor& initial, int width, qreal areaHeightRatio, bool withHexInput,
                               QWidget* parent)
    : QWidget(parent)
    , _area(new SaturationValueArea(this))
    , _hueSlider(new HueSlider(this)) {
    setFixedWidth(width);
    _area->setFixedSize(width, qRound(width * areaHeightRatio));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(_area);
    column->addWidget(_hueSlider);
    if (withHexInput) {
        auto* row = new QHBoxLayout;
        auto* hash = new QLabel(QStringLiteral("#"), this);
        _hex = new QLineEdit(this);
        _hex->setAccessibleName(t().colourCode());
        _hex->setMaxLength(6);
        _hex->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9a-fA-F]{0,6}")), _hex));
        // textEdited comes only from the user's edits, not from setText(), so showHex() can't set
        // this off. Until all six digits are there, the colour stays as it was and nothing is
        // reported.
        connect(_hex, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (text.size() != 6)
                return;
            // A listener of colorChanged() may call setColor() in answer; the flag keeps showHex()
            // from replacing the text and moving the cursor meanwhile, so it must stay set until
            // the signal has returned.
            _typing = true;
            const QColor c = parseHexColor(text);
            float h, s, v;
            c.getHsvF(&h, &s, &v);
            // A grey reports a negative hue; keeping the old one leaves the slider in place, ready
            // for when saturation is raised again.
            _hue = h < 0 ? _hue : h;
            _saturation = s;
            _value = v;
            _area->setHsv(_hue, _saturation, _value);
            _hueSlider->setHue(_hue);
            Q_EMIT colorChanged(color());
            _typing = false;
        });
        row->addWidget(hash);
        row->addWidget(_hex, 1);
        column->addLayout(row);
    }
    connect(_area, &SaturationValueArea::picked, this, [this](qreal s, qreal v) {
        _saturation = s;
        _value = v;
        changed();
    });
    // Unlike a pick in the square, a new hue must also be passed across, since the square is
    // painted from it.
    connect(_hueSlider, &HueSlider::picked, this, [this](qreal h) {
        _hue = h;
        _area->setHsv(_hue, _saturation, _value);
        changed();
    });
    // Comes last because it writes to the square, the slider and the field, which must all exist
    // by now.
    setColor(initial);
}

QColor HsvColorPicker::color() const {
    return QColor::fromHsvF(static_cast<float>(qMin(_hue, 0.9999)), static_cast<float>(_saturation),
                            static_cast<float>(_value));
}

void HsvColorPicker::setColor(const QColor& color) {
    float h, s, v;
    color.toHsv().getHsvF(&h, &s, &v);
    // A grey has no hue of its own: keep the slider where it was.
    if (h >= 0)
        _hue = h;
    _saturation = s;
    _value = v;
    _area->setHsv(_hue, _saturation, _value);
    _hueSlider->setHue(_hue);
    showHex();
}

// The field is updated before the signal, so a listener that reads hexInput() finds the text of
// the new colour.
void HsvColorPicker::changed() {
    showHex();
    Q_EMIT colorChanged(color());
}

// Does nothing in a picker built without the field, where _hex stays null.
void HsvColorPicker::showHex() {
    // The field is not rewritten under the user's typing.
    if (_hex && !_typing)
        _hex->setText(colorToHex(color()));
}
