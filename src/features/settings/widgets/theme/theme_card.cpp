/*
 * Draws one palette as a card that can be chosen, together with the strip of swatches it contains.
 * The ThemeCard constructor lays out a header row, then the swatches, then a hint for custom
 * palettes. It looks up each name from primaryToneTokens in the palette and hands the resulting
 * colours to PaletteSwatches, which paints them itself. The selected state is fixed at
 * construction and decides which mark icon is made.
 */
#include "features/settings/widgets/theme/theme_card.h"

#include "core/managers/icon_style_manager.h"
#include "core/utils/color_utils.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// The list is built on the first call and shared afterwards, so the returned reference stays
// valid. Its order is the order of the swatches from left to right.
const QStringList& primaryToneTokens() {
    static const QStringList tokens = {
        QStringLiteral("color-primary-700"), QStringLiteral("color-primary-600"),
        QStringLiteral("color-primary-500"), QStringLiteral("color-primary-300"),
        QStringLiteral("color-primary-100")};
    return tokens;
}

ThemeCard::ThemeCard(Registry& registry, const ThemePalette& palette, bool isSelected,
                     std::function<void()> onTap, std::function<void()> onLongPress, const Colors& colors,
                     QWidget* parent)
    : RoundedPanel(parent)
    , _palette(palette)
    , _selected(isSelected) {
    setObjectName(QStringLiteral("themeCard_") + palette.id);
    setFill(colors.panel);
    setRaised(true);
    setOnTap(std::move(onTap));
    setAccessibleName(palette.name);
    AccessibleControls::setChosen(this, isSelected);
    // An empty callback leaves the card without a long press and without the Edit offer. The
    // visible hint at the bottom goes by palette.isCustom instead.
    if (onLongPress) {
        setOnLongPress(std::move(onLongPress));
        // "Right-click to edit": a screen reader offers it as the card's Edit.
        AccessibleControls::setHeldOpensEditor(this);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);

    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    // One line: a name from another device may be longer than the card.
    auto* name = new ElidedLabel(palette.name, 1, this);
    name->keepToTextWidth();
    QFont nameFont = name->font();
    nameFont.setPixelSize(16);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    setLabelColor(name, readableOn(colors.panel, colors.text));
    first->addWidget(name);
    // Softer than the name, as far as it still reads on the card (the hint is small).
    const QColor faint = readableOn(colors.panel, withOpacity(colors.text, 0.6), smallTextRatio);
    if (palette.isCustom)
        first->addWidget(new GlyphIcon(GlyphIcon::Glyph::Star, faint, 14, this));
    // The stretch pushes the mark to the right edge, whatever the length of the name.
    first->addStretch(1);
    if (isSelected) {
        // The tick reads on the card and on its own disc.
        const ColorOverrides overrides = chosenMarkColors(colors.panel, colors.success);
        _mark = new ThemedSvgIcon(registry, QStringLiteral("assets/icons/ui-multi/icon-check-circle.svg"),
                                  28.0, overrides, std::nullopt, this);
    } else {
        _mark = new ThemedSvgIcon(registry, QStringLiteral("assets/icons/ui-multi/icon-circle-select.svg"),
                                  28.0, std::nullopt, std::nullopt, this);
    }
    first->addWidget(_mark);
    column->addLayout(first);

    // A token the palette lacks becomes grey rather than being skipped, so the card shows five
    // swatches for every palette.
    QList<QColor> tones;
    for (const QString& token : primaryToneTokens())
        tones << palette.color(token, QColor(0xFF9E9E9E));
    column->addWidget(new PaletteSwatches(tones, 24, this));

    if (palette.isCustom) {
        auto* hint = styledLabel(QString(), 11, 400, faint, this);
        hint->setObjectName(QStringLiteral("longPressHint"));
        bindRetranslate(hint, [hint] { hint->setText(t().longPressToEdit()); });
        column->addWidget(hint);
    }
}

PaletteSwatches::PaletteSwatches(QList<QColor> colors, int height, QWidget* parent)
    : QWidget(parent)
    , _colors(std::move(colors))
    , _height(height) {
    setFixedHeight(height);
    setMinimumWidth(60);
}

void PaletteSwatches::setColors(QList<QColor> colors) {
    _colors = std::move(colors);
    update();
}

void PaletteSwatches::paintEvent(QPaintEvent*) {
    // With no colours there is nothing to paint, and the division below needs a count above zero.
    if (_colors.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    p.setClipPath(clip);
    // The width is shared out in fractions: 120 pixels and five colours give 24 each. Every swatch
    // is painted half a pixel wider, so the first covers 0 to 24.5 and the second starts at 24,
    // which hides seams between them. The rounded clip cuts off what the last one paints past the
    // edge.
    const qreal w = qreal(width()) / _colors.size();
    for (int i = 0; i < _colors.size(); ++i)
        p.fillRect(QRectF(i * w, 0, w + 0.5, height()), _colors.at(i));
}
