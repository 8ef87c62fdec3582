#include "features/community/screens/community_page_colors.h"

#include "core/providers/theme_provider.h"

#include <QPalette>
#include <QWidget>

CommunityPageColors CommunityPageColors::current(Registry& registry) {
    const ThemePalette palette = currentViewPalette(registry);
    CommunityPageColors colors;
    colors.background = palette.color(QStringLiteral("color-primary-700"), QColor(0x0F, 0x11, 0x17));
    colors.text = palette.color(QStringLiteral("color-text-primary"), Qt::white);
    colors.dim = colors.text;
    colors.dim.setAlphaF(0.6f);
    return colors;
}

void CommunityPageColors::applyTo(QWidget* page) const {
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    page->setPalette(pal);
}
