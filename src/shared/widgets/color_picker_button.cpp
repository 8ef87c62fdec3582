/*
 * Paints a clickable swatch and, on a click, opens a dialog that works on its own copy of the
 * colour. The picker's signal updates that copy as the user moves about; the select button passes
 * it to setColor() and then to the callback, while cancelling drops it with the dialog. setColor()
 * does not call the callback, so a colour set by the program is not reported back to it.
 */
#include "shared/widgets/color_picker_button.h"

#include "core/utils/color_utils.h"
#include "shared/widgets/colour_name_text.h"
#include "shared/widgets/frame_texts.h"
#include "shared/widgets/hsv_color_picker.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A small pipette over the swatch, in `ink`.
void drawPipette(QPainter& painter, const QPointF& centre, qreal side, const QColor& ink) {
    painter.save();
    // Moving the origin before turning makes the pipette turn about the given centre; its tip ends
    // up at the lower left.
    painter.translate(centre);
    painter.rotate(45);
    // The shape is drawn in a box of 24 units, pen included: a side of 18 scales by 0.75, so the
    // 1.8 pen comes out 1.35 wide.
    painter.scale(side / 24.0, side / 24.0);
    QPen pen(ink, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(-3, -10, 6, 6), 2, 2);      // bulb
    painter.drawLine(QPointF(-4.5, -3.5), QPointF(4.5, -3.5)); // collar
    QPainterPath tube;
    tube.moveTo(-2, -3.5);
    tube.lineTo(-2, 6);
    tube.lineTo(0, 9);
    tube.lineTo(2, 6);
    tube.lineTo(2, -3.5);
    painter.drawPath(tube);
    painter.restore();
}
} // namespace

ColorPickerButton::ColorPickerButton(const QColor& color, std::function<void(const QColor&)> onColorChanged,
                                     qreal size, QWidget* parent)
    : QAbstractButton(parent)
    , _color(color)
    , _onColorChanged(std::move(onColorChanged))
    , _size(size) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(FrameTexts::pickColour());
    setToolTip(FrameTexts::pickColour());
    setAccessibleDescription(colourNameText(_color));
    connect(this, &QAbstractButton::clicked, this, [this] { _openPicker(); });
}

void ColorPickerButton::setColor(const QColor& color) {
    _color = color;
    // The description speaks the current colour, so it has to change along with the swatch.
    setAccessibleDescription(colourNameText(_color));
    update();
}

QSize ColorPickerButton::sizeHint() const {
    // Room for the shadow below the swatch.
    const int side = qRound(_size);
    // A swatch of 48 asks for 52 by 54. It starts at 2, and its shadow reaches down to 53.
    return QSize(side + 4, side + 6);
}

void ColorPickerButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF swatch(2, 2, _size, _size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 30));
    painter.drawRoundedRect(swatch.translated(0, 2).adjusted(-1, 0, 1, 1), 9, 9);
    painter.setBrush(_color);
    painter.setPen(QPen(Qt::white, 2));
    // The 2 pixel border is centred on its path, so pulling the path in by 1 keeps the stroke
    // within the swatch.
    painter.drawRoundedRect(swatch.adjusted(1, 1, -1, -1), 8, 8);
    // White, as far as it reads on the swatch (a light colour takes a dark pipette).
    const QColor shown = blendColors(_color, palette().color(QPalette::Window), _color.alphaF());
    drawPipette(painter, swatch.center(), qMin<qreal>(18, _size * 0.4), readableOn(shown, Qt::white, 3.0));
}

QDialog* ColorPickerButton::_openPicker() {
    auto* dialog = new QDialog(window());
    // The dialog deletes itself on closing, so the returned pointer must not be used after that
    // unless it is guarded.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(FrameTexts::pickColour());
    dialog->setObjectName(QStringLiteral("colorPickerButtonDialog"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    auto* title = new QLabel(FrameTexts::pickColour(), dialog);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    title->setFont(titleFont);
    column->addWidget(title);
    auto* picker = new HsvColorPicker(_color, 300, 0.75, true, dialog);
    column->addWidget(picker, 0, Qt::AlignHCenter);

    // Both lambdas outlive this function, so they share the value by pointer. It starts as the
    // current colour: selecting without moving the picker reports that same colour.
    auto chosen = std::make_shared<QColor>(_color);
    connect(picker, &HsvColorPicker::colorChanged, dialog, [chosen](const QColor& c) { *chosen = c; });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(FrameTexts::cancel(), dialog);
    auto* select = new QPushButton(FrameTexts::select(), dialog);
    select->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(select);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(select, &QPushButton::clicked, dialog,
            [self = QPointer<ColorPickerButton>(this), report = _onColorChanged, dialog, chosen] {
                // The swatch shows the pick at once, and the next pick starts from it. The dialog
                // belongs to the window: the page that asked (and what `report` reads) may be gone.
                if (self) {
                    // The colour is stored before the callback runs, so a callback that reads
                    // color() gets the new one.
                    self->setColor(*chosen);
                    if (report)
                        report(*chosen);
                }
                // Outside the check on the button, so the dialog closes even when the button is
                // gone.
                dialog->accept();
            });
    dialog->open();
    return dialog;
}
