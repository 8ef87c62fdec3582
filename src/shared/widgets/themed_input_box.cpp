/*
 * Keeps the label, the colours and the focus state of the box in step with the input placed inside
 * it. Focus events reach the box through an event filter on the input; they flip one flag, which
 * picks the background to paint and helps decide where the label goes. Label changes run through
 * refreshLabel, which asks the subclass whether the label floats and then tells it the outcome, so
 * a subclass calls it when its text changes. A subclass must create its editor before handing it
 * to setInput, since that call already reaches these hooks.
 */
#include "shared/widgets/themed_input_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ThemedInputBox::ThemedInputBox(const QString& label, const QColor& backgroundColor,
                               const QColor& focusedBackgroundColor, const QColor& textColor, QWidget* parent)
    : QFrame(parent)
    , _label(label)
    , _background(backgroundColor)
    , _focusedBackground(focusedBackgroundColor)
    , _text(textColor)
    , _floating(new QLabel(this))
    , _row(new QHBoxLayout) {
    _floating->setTextFormat(Qt::PlainText);
    QFont small = _floating->font();
    small.setPixelSize(12);
    _floating->setFont(small);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 8, 6);
    column->setSpacing(0);
    column->addWidget(_floating);
    _row->setContentsMargins(0, 0, 0, 0);
    _row->setSpacing(4);
    column->addLayout(_row);
    // The fields already hold these colours; the call is for the label's colour. Inside this
    // constructor the virtual colorsChanged is still the base's empty one, so a subclass has to
    // style its editor itself once it exists.
    setColors(backgroundColor, focusedBackgroundColor, textColor);
}

// Index 0 keeps the input ahead of widgets already in the row, and the stretch of 1 gives it the
// spare width. Through the focus proxy, setFocus on the box lands in the input.
void ThemedInputBox::setInput(QWidget* input) {
    _input = input;
    input->installEventFilter(this);
    _row->insertWidget(0, input, 1);
    setFocusProxy(input);
    input->setAccessibleName(_label);
    refreshLabel();
}

void ThemedInputBox::setColors(const QColor& backgroundColor, const QColor& focusedBackgroundColor,
                               const QColor& textColor) {
    _background = backgroundColor;
    _focusedBackground = focusedBackgroundColor;
    _text = textColor;
    applyLabelColour();
    colorsChanged();
    update();
}

void ThemedInputBox::setLabel(const QString& label) {
    _label = label;
    // The label is what a screen reader names the field by, also while it is shown as a hint.
    if (_input)
        _input->setAccessibleName(label);
    refreshLabel();
}

// An empty, unfocused text field gives floats = false: the row gets a space and labelPlaced(false)
// lets the field show the label as its placeholder. Focus alone is enough to bring it back above.
void ThemedInputBox::refreshLabel() {
    // The row keeps its height while empty, so the box never jumps when the label moves.
    const bool floats = labelFloats() || _focused;
    _floating->setText(floats ? _label : QStringLiteral(" "));
    applyLabelColour();
    labelPlaced(floats);
}

QList<QColor> ThemedInputBox::grounds() const {
    const QColor window = palette().color(QPalette::Window);
    return {blendColors(_background, window, _background.alphaF()),
            blendColors(_focusedBackground, window, _focusedBackground.alphaF())};
}

void ThemedInputBox::applyLabelColour() {
    // The softer, small label still reads on the box, resting or focused.
    const QString style = QStringLiteral("color: %1;")
                              .arg(cssColor(readableOn(grounds(), withOpacity(_text, 0.7), smallTextRatio)));
    // Setting a style sheet restyles the label even when the text is the same, and this runs on
    // every keystroke of a text field.
    if (_floating->styleSheet() != style)
        _floating->setStyleSheet(style);
}

bool ThemedInputBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        _focused = event->type() == QEvent::FocusIn;
        refreshLabel();
        update();
    }
    // The filter only watches: the event goes on to the input, which still needs it for its
    // cursor.
    return QFrame::eventFilter(watched, event);
}

void ThemedInputBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(_text, 0.3), 1));
    painter.setBrush(currentBackground());
    // A 1 px pen is centred on its path, so the path is moved in by half a pixel. In a box 200
    // wide it runs from 0.5 to 199.5 and the stroke fills 0 to 200 without being cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
