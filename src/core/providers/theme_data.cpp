/*
 * Turns the tokens of one palette into a colour scheme, a Qt palette and a style sheet that agree
 * with each other. fromColors settles the text and the two primary colours the scheme rests on,
 * then the page, panel and accent, which are the grounds later colours are blended from or checked
 * against. Text goes through readableOn with the fill it is drawn on. The style sheet comes last,
 * from the same grounds.
 */
#include "core/providers/theme_data.h"

#include "core/utils/color_utils.h"

namespace {
// The place markers follow the order of the arguments, not their order in the text: %7 is the text
// on the tooltip fill %1, and %8 the text on the accent %5. The multi-argument arg fills them in
// one pass, so a new colour needs both a marker and an argument in the matching position.
QString buildStyleSheet(const PaletteColors& colors, const QColor& page, const QColor& panel,
                        const QColor& text, const QColor& accent) {
    // These two fallbacks match those of field and tooltip in fromColors; change them together, or
    // a tooltip gets one fill from the sheet and another from the Qt palette.
    const QColor surface = colors.value(QStringLiteral("color-surface"), panel);
    const QColor elevated = colors.value(QStringLiteral("color-surface-elevated"), accent);
    const QColor border = colors.value(QStringLiteral("color-border"), blendColors(text, panel, 0.3));
    // The scroll bar's own background is transparent, so the handle is mixed from the page.
    const QColor scrollHandle = blendColors(text, page, 0.35);
    // Kept to the widgets that have no themed counterpart of their own; themed views draw their
    // own colours from the palette. Each text reads on the fill it is written on.
    return QStringLiteral(
               "QToolTip { background-color: %1; color: %7; border: 1px solid %3; padding: 4px 6px; }\n"
               "QMenu { background-color: %4; color: %2; border: 1px solid %3; padding: 4px; }\n"
               "QMenu::item { padding: 6px 18px; border-radius: 6px; }\n"
               "QMenu::item:selected { background-color: %5; color: %8; }\n"
               "QMenu::separator { height: 1px; background: %3; margin: 4px 8px; }\n"
               "QDialog { background-color: %4; color: %2; }\n"
               "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }\n"
               "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }\n"
               "QScrollBar::handle { background: %6; border-radius: 4px; min-height: 24px; min-width: 24px; "
               "}\n"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n")
        .arg(cssColor(elevated), cssColor(readableOn(surface, text)), cssColor(border), cssColor(surface),
             cssColor(accent), cssColor(scrollHandle), cssColor(readableOn(elevated, text)),
             cssColor(readableOn(accent, text)));
}
} // namespace

ThemeData ThemeData::fromColors(const PaletteColors& colors) {
    // The palette is expected to carry these three; the built-in values stand in for any it lacks.
    const PaletteColors builtIn = BuiltInPalettes::indigoFull().colors;
    // With dovizedi(), which has none of the three tokens asked for below, this gives 0F082D,
    // F0F0F0 and C4B7FF from the indigo palette. Black would need a name that indigo lacks too.
    const auto token = [&](const char* name) {
        const QString key = QLatin1String(name);
        return colors.value(key, builtIn.value(key, QColor(Qt::black)));
    };
    const QColor deepest = token("color-primary-700");
    const QColor text = token("color-text-primary");
    const QColor lightest = token("color-primary-100");

    ThemeData theme;
    // The seeded scheme is assigned whole, so the palette's own roles must be set after it or they
    // would be overwritten.
    theme.colorScheme = ColorScheme::lightFromSeed(deepest);
    theme.colorScheme.primary = deepest;
    theme.colorScheme.onPrimary = text;
    theme.colorScheme.surface = lightest;
    theme.colorScheme.background = lightest;
    theme.colorScheme.onSurface = text;

    theme.scaffoldBackground = colors.value(QStringLiteral("color-primary-700"));
    theme.appBarBackground = colors.value(QStringLiteral("color-primary-600"));
    theme.appBarForeground = text;
    theme.bottomNavBackground = colors.value(QStringLiteral("color-primary-600"));
    theme.bottomNavSelected = colors.value(QStringLiteral("color-primary-700"));
    theme.bottomNavUnselected = QColor::fromRgba(0xFF9E9E9E);

    // For indigoFull() the page is 0F082D, the panel 1C0C5B and the accent 3D2C8D.
    const QColor page = theme.scaffoldBackground.value_or(theme.colorScheme.surfaceContainerLowest);
    const QColor panel = theme.appBarBackground.value_or(theme.colorScheme.surfaceContainer);
    const QColor accent =
        colors.value(QStringLiteral("color-primary-500"), theme.colorScheme.primaryContainer);
    const QColor link = colors.value(QStringLiteral("color-link"), theme.colorScheme.tertiary);
    // Flattens a translucent text colour onto the page, since the contrast checks and blends below
    // work on the colour as seen. At alpha 1 the text stays as it is; at 0.5 it lands halfway to
    // the page.
    const QColor opaqueText = blendColors(text, page, text.alphaF());

    const QColor field = colors.value(QStringLiteral("color-surface"), panel);
    const QColor tooltip = colors.value(QStringLiteral("color-surface-elevated"), accent);
    QPalette& p = theme.palette;
    p.setColor(QPalette::Window, page);
    p.setColor(QPalette::WindowText, readableOn(page, opaqueText));
    p.setColor(QPalette::Base, field);
    p.setColor(QPalette::AlternateBase,
               colors.value(QStringLiteral("color-surface-muted"), blendColors(text, panel, 0.06)));
    p.setColor(QPalette::Text, readableOn({field, page}, opaqueText));
    // Hints are the only label of an empty field: they read as small body text does, in fields
    // and on the page a frameless field shows.
    p.setColor(QPalette::PlaceholderText,
               readableOn({field, page}, withOpacity(opaqueText, 0.6), smallTextRatio));
    p.setColor(QPalette::Button, panel);
    p.setColor(QPalette::ButtonText, readableOn(panel, opaqueText));
    p.setColor(QPalette::BrightText, theme.colorScheme.error);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, readableOn(accent, opaqueText));
    // A link can stand on the page or in a field, so it is checked against both.
    p.setColor(QPalette::Link, readableOn({page, field}, link));
    p.setColor(QPalette::LinkVisited, readableOn({page, field}, link));
    p.setColor(QPalette::ToolTipBase, tooltip);
    p.setColor(QPalette::ToolTipText, readableOn(tooltip, opaqueText));
    // The bevel shades are tints of the panel, in falling brightness: 15% white, 7% white, the
    // panel itself, 15% black, 30% black.
    p.setColor(QPalette::Light, blendColors(QColor(Qt::white), panel, 0.15));
    p.setColor(QPalette::Midlight, blendColors(QColor(Qt::white), panel, 0.07));
    p.setColor(QPalette::Mid, blendColors(QColor(Qt::black), panel, 0.15));
    p.setColor(QPalette::Dark, blendColors(QColor(Qt::black), panel, 0.3));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    // Must follow the calls above: setColor without a group writes the disabled group as well and
    // would undo these faded texts.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, blendColors(opaqueText, page, 0.4));

    theme.styleSheet = buildStyleSheet(colors, page, panel, opaqueText, accent);
    return theme;
}
