/*
 * Builds a panel that can be tapped, with an add glyph on the left and a title over a subtitle
 * beside it. The constructor does all the work: it creates both labels empty, and the retranslate
 * callback gives them their words, so a language change needs no new tile.
 */
#include "features/settings/widgets/theme/add_custom_theme_tile.h"

#include "core/utils/color_utils.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

AddCustomThemeTile::AddCustomThemeTile(const QColor& panel, const QColor& text, std::function<void()> onTap,
                                       QWidget* parent)
    : RoundedPanel(parent) {
    setObjectName(QStringLiteral("addCustomThemeTile"));
    setFill(panel);
    QColor border = text;
    // The border is the caller's text colour at 30% opacity, so it follows the theme without a
    // colour of its own.
    border.setAlphaF(0.3f);
    setBorder(border, 1.5);
    setOnTap(std::move(onTap));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 16, 18, 16);
    row->setSpacing(14);
    row->addWidget(new GlyphIcon(GlyphIcon::Glyph::Add, text, 28, this));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* title = styledLabel(QString(), 15, 600, text, this);
    // The softer subtitle stays readable on the tile as it shows over the page.
    const QColor shown = blendColors(panel, palette().color(QPalette::Window), panel.alphaF());
    auto* subtitle = styledLabel(QString(), 12, 400, readableOn(shown, withOpacity(text, 0.75)), this);
    bindRetranslate(this, [title, subtitle] {
        title->setText(t().addCustomTheme());
        subtitle->setText(t().designYourOwnPalette());
    });
    column->addWidget(title);
    column->addWidget(subtitle);
    // Stretch 1 hands the text column all the width the glyph leaves.
    row->addLayout(column, 1);
}
