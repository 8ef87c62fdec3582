/*
 * Derives a community page's colours from the current view palette and applies two of them to a
 * widget; the text is made readable on the ground first, because the dimmed colour is computed
 * from that result.
 */
#include "features/community/screens/community_page_colors.h"

#include "core/providers/theme_provider.h"
#include "core/utils/color_utils.h"

#include <QPalette>
#include <QWidget>

CommunityPageColors CommunityPageColors::current(Registry& registry) {
    const ThemePalette palette = currentViewPalette(registry);
    CommunityPageColors colors;
    colors.background = palette.color(QStringLiteral("color-primary-700"), QColor(0x0F, 0x11, 0x17));
    colors.text =
        readableOn(colors.background, palette.color(QStringLiteral("color-text-primary"), Qt::white));
    // Softer than the text, as far as it still reads on the page.
    colors.dim = readableOn(colors.background, withOpacity(colors.text, 0.6), smallTextRatio);
    return colors;
}

void CommunityPageColors::applyTo(QWidget* page) const {
    QPalette pal = page->palette();
    // Qt paints the Window colour only where a widget fills its own background, so the page must
    // have autoFillBackground on.
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    page->setPalette(pal);
}
