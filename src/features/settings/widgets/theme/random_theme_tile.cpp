/*
 * Builds a raised panel that can be tapped, with a large label on the left and a themed icon on
 * the right. The caller's colours paint the panel, the label and, through overrides, the icon.
 */
#include "features/settings/widgets/theme/random_theme_tile.h"

#include "core/utils/color_utils.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QHBoxLayout>

RandomThemeTile::RandomThemeTile(Registry& registry, const QColor& panel, const QColor& accent,
                                 const QColor& text, std::function<void()> onTap, QWidget* parent)
    : RoundedPanel(parent) {
    setObjectName(QStringLiteral("randomThemeTile"));
    setFill(panel);
    setRaised(true);
    setOnTap(std::move(onTap));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 18, 20, 20);
    auto* label = styledLabel(QString(), 20, 600, text, this);
    // The accessible name belongs to the tile, not the label, so the callback captures both and
    // changes their language together.
    bindRetranslate(label, [this, label] {
        label->setText(t().random());
        setAccessibleName(t().random());
    });
    row->addWidget(label, 1);
    // The icon takes colours as hex text under token names, hence the conversion.
    const ColorOverrides overrides{{QStringLiteral("color-primary-700"), ColorToHex::toHex(accent)},
                                   {QStringLiteral("color-text-primary"), ColorToHex::toHex(text)}};
    row->addWidget(new ThemedSvgIcon(registry, QStringLiteral("assets/icons/ui-multi/icon-circle-select.svg"),
                                     32.0, overrides, std::nullopt, this));
}
