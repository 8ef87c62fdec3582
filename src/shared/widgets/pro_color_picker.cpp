/*
 * Draws a round swatch that opens a dialog for choosing a colour. In the dialog, preset dots, an
 * HSV picker and a hex field all edit one temporary colour: each input ends in setTempColor, and
 * the handler it came through then brings the other inputs in line, with guards that keep a change
 * from coming back to where it began. Nothing leaves through the callback until Apply is pressed,
 * which reports the temporary colour and closes the dialog; Cancel drops it. The swatch and the
 * dialog both take their colours from the current view palette.
 */
#include "shared/widgets/pro_color_picker.h"

#include "core/providers/theme_provider.h"
#include "core/utils/color_utils.h"
#include "core/utils/material_scheme.h"
#include "i18n/locale_settings.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/colour_name_text.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/frame_texts.h"
#include "shared/widgets/hsv_color_picker.h"
#include "shared/widgets/themed_input_box.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// A pencil, the edit mark over the swatch.
void drawPencil(QPainter& painter, const QPointF& centre, qreal side, const QColor& colour) {
    // The points below lie on a 24 by 24 grid. Moving to the centre, scaling and stepping back by
    // 12 puts grid point (12, 12) on `centre`; with a side of 18 the scale is 0.75, so the pen 2
    // wide draws lines of 1.5 pixels. Save and restore keep this transform from the caller's later
    // drawing.
    painter.save();
    painter.translate(centre);
    painter.scale(side / 24.0, side / 24.0);
    painter.translate(-12, -12);
    QPen pen(colour, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath pencil;
    pencil.moveTo(4, 20);
    pencil.lineTo(8, 20);
    pencil.lineTo(19, 9);
    pencil.lineTo(15, 5);
    pencil.lineTo(4, 16);
    pencil.closeSubpath();
    painter.drawPath(pencil);
    painter.drawLine(QPointF(13, 7), QPointF(17, 11));
    painter.restore();
}

// The small circle of the header that shows the colour being chosen.
class ColourDot final : public QWidget {
public:
    explicit ColourDot(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(24, 24);
    }
    void setColour(const QColor& c) {
        _colour = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(128, 128, 128, 100), 1));
        painter.setBrush(_colour);
        // Half a pixel in on each side, so the outline, 1 pixel wide and centred on the edge,
        // stays inside the widget instead of being cut off.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QColor _colour;
};

// Used for the dialog when the palette has no primary colour.
const QColor kFallbackAccent = QColor::fromRgba(0xFF7B1FA2);
} // namespace

PresetDot::PresetDot(const QColor& color, const QColor& accentColor, QWidget* parent)
    : QAbstractButton(parent)
    , _color(color)
    , _accent(accentColor) {
    setCursor(Qt::PointingHandCursor);
    // One of a set of choices, read by the colour's name; the code is for those who want it.
    AccessibleControls::setRole(this, QAccessible::RadioButton);
    AccessibleControls::setChosen(this, false);
    // Upper case digits after the '#', as the hex field shows them: #F44336.
    const QString code = QLatin1Char('#') + color.name(QColor::HexRgb).mid(1).toUpper();
    setAccessibleDescription(code);
    bindRetranslate(this, [this, code] {
        // The name has to be set before the tooltip, which is put together from it and the code.
        setAccessibleName(colourNameText(_color));
        setToolTip(accessibleName() + QStringLiteral(" (") + code + QLatin1Char(')'));
    });
}

void PresetDot::setSelected(bool selected) {
    // The dialog calls this on its whole set of dots at each colour change; the early return
    // limits the repaints and accessibility updates to the dots whose state really changes.
    if (_selected == selected)
        return;
    _selected = selected;
    AccessibleControls::setChosen(this, selected);
    update();
}

void PresetDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    constexpr qreal r = 14; // 28-pixel circle
    if (_selected) {
        // Three faint discs of radius 17, 16 and 15 lie on top of each other, so the glow fades
        // outwards: the outer ring has one layer at 0.12, while next to the circle all three add
        // up to about 0.32.
        for (int i = 3; i >= 1; --i) {
            QColor glow = _accent;
            glow.setAlphaF(0.12f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(glow);
            painter.drawEllipse(c, r + i, r + i);
        }
    }
    painter.setBrush(_color);
    painter.setPen(_selected ? QPen(_accent, 2.5) : QPen(QColor(158, 158, 158, 110), 1));
    // The pen is centred on the outline, so the radius gives up half its width: 12.75 + 1.25
    // selected and 13.5 + 0.5 otherwise both end at 14, and the circle does not grow when chosen.
    painter.drawEllipse(c, r - (_selected ? 1.25 : 0.5), r - (_selected ? 1.25 : 0.5));
}

ColorPickerDialogContent::ColorPickerDialogContent(const QColor& initialColor, const QColor& textColor,
                                                   const QColor& accentColor, const QColor& borderColor,
                                                   bool isDark, const QList<QColor>& presets,
                                                   std::function<void(const QColor&)> onApply,
                                                   std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
    , _tempColor(initialColor)
    , _accent(accentColor) {
    const QColor faint = isDark ? QColor(255, 255, 255, 13) : QColor(0, 0, 0, 10);
    // The same limits as the size _showColorPickerDialog gives the dialog; change them together.
    setMaximumSize(330, 620);
    setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(cssColor(textColor)));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 16, 12, 12);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 8, 0);
    auto* dot = new ColourDot(this);
    dot->setColour(initialColor);
    // Kept under its base type, since ColourDot is known to this source file alone. setTempColor
    // casts it back without a check, so nothing but a ColourDot may be stored here.
    _headerDot = dot;
    auto* title = new QLabel(QStringLiteral("Pick a color"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(dot);
    header->addSpacing(8);
    header->addWidget(title, 1);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    // Its fields and swatches take the focus, and it follows them: no stop of its own.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* body = new QWidget(scroll);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(14);

    auto* presetsBox = new QWidget(body);
    auto* flow = new FlowLayout(presetsBox, 4, true);
    for (const QColor& c : presets) {
        auto* presetDot = new PresetDot(c, accentColor, presetsBox);
        // The colour is captured by value: `c` is a reference to the loop's current element, and
        // the click comes long after the loop.
        connect(presetDot, &QAbstractButton::clicked, this, [this, c] { _updateColorFromPicker(c); });
        flow->addWidget(presetDot);
        _dots << presetDot;
    }
    bodyColumn->addWidget(presetsBox);

    // Declarations without a selector, because two boxes share them. Each box wraps them in its
    // own object name, which keeps the border and background from spreading to the labels and the
    // field inside.
    const QString panelStyle =
        QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: 12px;")
            .arg(cssColor(faint), cssColor(withOpacity(borderColor, 0.6)));
    auto* panel = new QFrame(body);
    panel->setObjectName(QStringLiteral("customColourPanel"));
    panel->setStyleSheet(QStringLiteral("#customColourPanel { %1 }").arg(panelStyle));
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(7, 10, 7, 12);
    panelColumn->setSpacing(10);
    auto* customLabel = new QLabel(QStringLiteral("Custom color"), panel);
    QFont labelFont = customLabel->font();
    labelFont.setWeight(QFont::DemiBold);
    customLabel->setFont(labelFont);
    panelColumn->addWidget(customLabel);
    // As wide as the view leaves beside its scroll bar, which shows on a short screen: the
    // swatches' last column is not cut off then.
    _picker = new HsvColorPicker(initialColor, 290 - scroll->verticalScrollBar()->sizeHint().width(), 0.55,
                                 false, panel);
    panelColumn->addWidget(_picker, 0, Qt::AlignHCenter);
    connect(_picker, &HsvColorPicker::colorChanged, this, &ColorPickerDialogContent::_updateColorFromPicker);
    bodyColumn->addWidget(panel);

    auto* hexRow = new QHBoxLayout;
    hexRow->setContentsMargins(4, 0, 4, 0);
    auto* hexLabel = new QLabel(QStringLiteral("HEX :  "), body);
    hexLabel->setFont(labelFont);
    auto* hexBox = new QFrame(body);
    hexBox->setObjectName(QStringLiteral("hexBox"));
    hexBox->setStyleSheet(QStringLiteral("#hexBox { %1 }").arg(panelStyle));
    auto* hexBoxRow = new QHBoxLayout(hexBox);
    hexBoxRow->setContentsMargins(12, 6, 12, 6);
    hexBoxRow->setSpacing(2);
    auto* hash = new QLabel(QStringLiteral("#"), hexBox);
    _hex = new QLineEdit(hexBox);
    _hex->setAccessibleName(t().colourCode());
    _hex->setFrame(false);
    _hex->setMaxLength(6);
    // Empty and half-typed codes are accepted too, or the user could not edit the text digit by
    // digit; _onHexTextChanged waits for the sixth digit.
    _hex->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9a-fA-F]{0,6}")), _hex));
    QFont mono = _hex->font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(15);
    _hex->setFont(mono);
    hash->setFont(mono);
    _hex->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                            .arg(cssColor(textColor)));
    hexBoxRow->addWidget(hash);
    hexBoxRow->addWidget(_hex, 1);
    hexRow->addWidget(hexLabel);
    hexRow->addWidget(hexBox, 1);
    bodyColumn->addLayout(hexRow);
    bodyColumn->addStretch();
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(FrameTexts::cancel(), this);
    cancel->setFlat(true);
    cancel->setCursor(Qt::PointingHandCursor);
    // In the text colour: the accent is a fill colour and need not read on the dialog's surface.
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                                         "padding: 8px 14px; font-weight: 600; }")
                              .arg(cssColor(textColor)));
    auto* apply = new QPushButton(t().apply(), this);
    apply->setCursor(Qt::PointingHandCursor);
    // Return in the colour code applies it (else the dialog pressed the first button, Cancel).
    apply->setDefault(true);
    const QColor onAccent = textOnTint(accentColor);
    apply->setStyleSheet(QStringLiteral("QPushButton { color: %1; background-color: %2; border: none; "
                                        "border-radius: 18px; padding: 8px 20px; font-weight: 600; }")
                             .arg(cssColor(onAccent), cssColor(accentColor)));
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    column->addLayout(buttons);
    // Both callbacks may be empty, and both are copied into their lambdas because the
    // constructor's parameters are gone by the time a button is pressed.
    connect(cancel, &QPushButton::clicked, this, [onCancel] {
        if (onCancel)
            onCancel();
    });
    connect(apply, &QPushButton::clicked, this, [this, onApply] {
        // Reads the temporary colour at the moment of the click, so the last edit counts,
        // whichever input it came from.
        if (onApply)
            onApply(_tempColor);
    });

    // Filled before textChanged is connected, so that the starting text is not handled as typing.
    // The '#' is dropped because a label in front of the field shows it.
    _hex->setText(_colorToHex(initialColor).mid(1).toUpper());
    connect(_hex, &QLineEdit::textChanged, this, &ColorPickerDialogContent::_onHexTextChanged);
    for (PresetDot* d : std::as_const(_dots))
        d->setSelected(d->color().rgba() == initialColor.rgba());
}

// The one place that changes the temporary colour after construction. It updates the header dot
// and the preset marks and then emits the signal, but leaves the picker and the hex field to its
// callers, which know where the change came from.
void ColorPickerDialogContent::setTempColor(const QColor& color) {
    _tempColor = color;
    static_cast<ColourDot*>(_headerDot)->setColour(color);
    // Compared as RGBA values: QColor's own comparison also looks at the colour model, so an HSV
    // colour would not match the same colour given as RGB. When no preset matches, no dot stays
    // marked.
    for (PresetDot* d : std::as_const(_dots))
        d->setSelected(d->color().rgba() == color.rgba());
    Q_EMIT tempColorChanged(color);
}

void ColorPickerDialogContent::_updateColorFromPicker(const QColor& color) {
    setTempColor(color);
    // A colour that came from the picker is not written back to it, which could disturb a drag.
    // For a preset click the sender is the dot, so the picker does follow.
    if (sender() != _picker)
        _picker->setColor(color);
    const QString digits = _colorToHex(color).mid(1).toUpper();
    // QLineEdit emits textChanged for setText as well, at once and inside the call; the flag makes
    // _onHexTextChanged ignore that echo. Digits that already match in either case are left alone,
    // so "f44336" is not rewritten.
    if (digits != _hex->text().toUpper()) {
        _isUpdatingHex = true;
        _hex->setText(digits);
        _hex->setCursorPosition(static_cast<int>(digits.size()));
        _isUpdatingHex = false;
    }
}

void ColorPickerDialogContent::_onHexTextChanged() {
    if (_isUpdatingHex)
        return;
    const QString text = _hex->text().trimmed();
    // Typing "F4433" changes nothing yet; the sixth digit makes "F44336" a whole colour, which
    // then goes to the dot, the marks and the picker.
    if (text.size() != 6)
        return;
    const std::optional<QColor> colour = _parseHex(text);
    // Calls setTempColor rather than _updateColorFromPicker, so the text is not replaced under the
    // user's cursor. A code equal to the current colour stops here and emits nothing.
    if (colour && colour->rgba() != _tempColor.rgba()) {
        setTempColor(*colour);
        _picker->setColor(*colour);
    }
}

std::optional<QColor> ColorPickerDialogContent::_parseHex(const QString& input) {
    // The field edits opaque colours: six digits only.
    if (input.trimmed().remove(QLatin1Char('#')).size() != 6)
        return std::nullopt;
    // The '#' was removed only from the copy that was measured; the input goes on as it was given.
    // A short form such as "F43" has already been turned away.
    return readHexColor(input);
}

QString ColorPickerDialogContent::_colorToHex(const QColor& color) {
    return ColorToHex::toHex(color);
}

ProColorPicker::ProColorPicker(Registry& registry, const QColor& color,
                               std::function<void(const QColor&)> onColorChanged, qreal size, QWidget* parent)
    : QAbstractButton(parent)
    , _registry(registry)
    , _color(color)
    , _onColorChanged(std::move(onColorChanged))
    , _size(size) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { _showColorPickerDialog(); });
    auto* palettes = registry.read(allPalettesProvider);
    auto* id = registry.read(currentPaletteIdProvider);
    // The palette is read afresh at each paint, so a repaint is enough to follow a theme change.
    // The empty qOverload picks the update() without arguments among its overloads.
    connect(palettes, &HolderBase::changed, this, qOverload<>(&QWidget::update));
    connect(id, &HolderBase::changed, this, qOverload<>(&QWidget::update));
    // Screen readers hear what the swatch does, and the tooltip follows the name once the swatch is
    // shown; a caller that names it after what the colour is for ("Text Color") keeps its name.
    bindRetranslate(this, [this] {
        // The general name written last time tells the swatch's own text from a caller's: only a
        // text still equal to it is replaced. On the first run it is empty, so the tooltip is left
        // alone.
        const QString before = _generalName;
        _generalName = FrameTexts::pickColour();
        if (accessibleName().isEmpty() || accessibleName() == before)
            setAccessibleName(_generalName);
        if (!before.isEmpty() && toolTip() == before)
            setToolTip(_generalName);
    });
}

// Does not call the change callback. Applying a colour in the dialog does not set `_color` either,
// so the swatch shows a new colour only once its owner passes it in here.
void ProColorPicker::setColor(const QColor& color) {
    _color = color;
    update();
}

QSize ProColorPicker::sizeHint() const {
    const int side = qRound(_size);
    // Room for the shadow around the circle, which paintEvent starts at (2, 2). A size of 40 gives
    // 44 by 48: the widest shadow disc reaches from 0 to 44 across and from 2 to 46 down.
    return QSize(side + 4, side + 8);
}

bool ProColorPicker::isDarkColor(const QColor& color) {
    const double l = relativeLuminance(color);
    // The limit lies at a luminance of about 0.337: 0.3 gives 0.1225 and counts as dark, 0.4 gives
    // 0.2025 and counts as light.
    return (l + 0.05) * (l + 0.05) <= 0.15;
}

bool ProColorPicker::surfaceIsDark() const {
    const ThemePalette palette = currentViewPalette(_registry);
    const std::optional<QColor> text = palette.colors.value(QStringLiteral("color-text-primary"));
    // Opaque white as the primary text settles the question without a look at the surface. Any
    // other text colour, or none, leaves it to the surface's luminance, with white assumed when
    // the palette names no surface.
    if (text && text->rgba() == 0xFFFFFFFFu)
        return true;
    return isDarkColor(palette.color(QStringLiteral("color-surface"), Qt::white));
}

void ProColorPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = surfaceIsDark();
    const QRectF circle(2, 2, _size, _size);
    // A soft shadow two pixels down.
    for (int i = 4; i >= 1; --i) {
        QColor shade(0, 0, 0);
        // Each of the four discs carries a quarter of the strength, 0.1 on a dark surface and
        // 0.025 on a light one. They reach 2, 1.5, 1 and 0.5 pixels past the circle, so the shadow
        // is densest close to it and softens outwards.
        shade.setAlphaF(static_cast<float>((dark ? 0.4 : 0.1) / 4.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawEllipse(circle.translated(0, 2).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0));
    }
    painter.setBrush(_color);
    painter.setPen(QPen(dark ? QColor(255, 255, 255, 64) : QColor(0, 0, 0, 38), 1.5));
    // Half the pen's 1.5 pixels, so that the ring's outer edge falls on the circle. The veil below
    // is inset by the full 1.5 and so covers the colour but not the ring.
    painter.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
    const bool colourDark = isDarkColor(_color);
    // About 15 percent of white over a dark colour or of black over a light one.
    const QColor veil = colourDark ? QColor(255, 255, 255, 38) : QColor(0, 0, 0, 38);
    painter.setPen(Qt::NoPen);
    painter.setBrush(veil);
    painter.drawEllipse(circle.adjusted(1.5, 1.5, -1.5, -1.5));
    // The pencil reads on the swatch as veiled, whatever colour was picked: its thin lines aim as
    // high as thin lines must for their smoothed pixels to reach 3:1.
    const QColor swatch = blendColors(_color, palette().color(QPalette::Window), _color.alphaF());
    // The contrast is measured against the colour that ends up on screen: a translucent colour is
    // first laid over the window's, then the veil over that. The white or black passed in is the
    // wish that readableOn starts from.
    drawPencil(painter, circle.center(), _size * 0.45,
               readableOn(blendColors(veil, swatch, veil.alphaF()),
                          colourDark ? QColor(255, 255, 255, 179) : QColor(0, 0, 0, 222), thinLineRatio));
}

QDialog* ProColorPicker::_showColorPickerDialog() {
    // Read once, when the dialog opens: its style sheets are built from these values and do not
    // follow a later theme change.
    const ThemePalette palette = currentViewPalette(_registry);
    const QColor background = palette.color(QStringLiteral("color-surface"), Qt::white);
    const QColor tint = palette.color(QStringLiteral("color-surface-elevated"), QColor::fromRgba(0xFFF5F5F5));
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::black);
    const QColor accent = palette.color(QStringLiteral("color-primary-500"), kFallbackAccent);
    const QColor border = palette.color(QStringLiteral("color-border"), QColor(158, 158, 158, 77));

    auto* dialog = new QDialog(window(), Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setObjectName(QStringLiteral("proColorPickerDialog"));
    // The dialog deletes itself when it closes, so the returned pointer must not be used after
    // that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Lets what is behind the window show at the frame's rounded corners, which would otherwise
    // sit in a filled rectangle.
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    auto* frame = new QFrame(dialog);
    frame->setObjectName(QStringLiteral("proColorPickerFrame"));
    // Raised surfaces carry a touch of the tint colour, as elevation does in the rest of the app.
    frame->setStyleSheet(
        QStringLiteral("#proColorPickerFrame { background-color: %1; border: 1px solid %2; "
                       "border-radius: 16px; }")
            .arg(cssColor(blendColors(tint, background, 0.11)), cssColor(withOpacity(border, 0.5))));
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(0, 0, 0, 0);
    // The dialog belongs to the window, not to the swatch, and may outlive it. The callback is
    // therefore copied, and the lambdas below capture no `this`.
    auto report = _onColorChanged;
    // The dialog's texts read on its raised surface.
    auto* content = new ColorPickerDialogContent(
        _color, readableOn(blendColors(tint, background, 0.11), text), accent, border, surfaceIsDark(),
        _generateColorPalette(),
        [report, dialog](const QColor& c) {
            if (report)
                report(c);
            dialog->accept();
        },
        [dialog] { dialog->reject(); }, frame);
    inner->addWidget(content);
    const QScreen* screen = this->screen();
    // Keeps 40 pixels of the screen free. An available height of 560 gives a dialog of 520, 768
    // gives the full 620, and below 400 the minimum of 360 holds; the middle of the content
    // scrolls when it does not fit.
    const int room = screen ? screen->availableGeometry().height() - 40 : 620;
    dialog->setFixedSize(330, qBound(360, room, 620));
    // Returns at once, with the dialog modal to its window; the result comes later through the
    // callback.
    dialog->open();
    return dialog;
}

QList<QColor> ProColorPicker::_generateColorPalette() {
    // The swatches appear in the order of this list. Each value has full alpha, which matters
    // because the marks compare alpha too: a preset with less could never match a colour typed as
    // six digits.
    static const QRgb values[] = {
        // Strong
        0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF673AB7, 0xFF3F51B5, 0xFF2196F3, 0xFF03A9F4, 0xFF00BCD4,
        0xFF009688, 0xFF4CAF50, 0xFF8BC34A, 0xFFCDDC39, 0xFFFBC02D, 0xFFFFC107, 0xFFFF9800, 0xFFFF5722,
        0xFF795548, 0xFF757575, 0xFF607D8B,
        // Pale
        0xFFFFCDD2, 0xFFF8BBD0, 0xFFE1BEE7, 0xFFBBDEFB, 0xFFB2DFDB, 0xFFC8E6C9, 0xFFFFF9C4, 0xFFFFE0B2,
        // Dark
        0xFF000000, 0xFF212121, 0xFF424242, 0xFF263238, 0xFF1A237E, 0xFF311B92,
        // Light
        0xFFFFFFFF, 0xFFF5F5F5, 0xFFEEEEEE, 0xFFE0E0E0};
    QList<QColor> colours;
    for (QRgb v : values)
        colours << QColor::fromRgba(v);
    return colours;
}
