/*
 * Sets the toolkit style once, then copies the current theme's palette and style sheet to the
 * whole application, at construction and again whenever the theme provider reports a change.
 */
#include "app/shell/theme_applier.h"

#include "app/shell/toolkit_style.h"
#include "core/providers/theme_provider.h"

#include <QApplication>

ThemeApplier::ThemeApplier(Registry& registry, QObject* parent)
    : QObject(parent)
    , _registry(registry) {
    QApplication::setStyle(new ToolkitStyle);
    connect(registry.read(themeDataProvider), &HolderBase::changed, this, &ThemeApplier::apply);
    apply();
}

void ThemeApplier::apply() {
    const ThemeData& theme = _registry.read(themeDataProvider)->state();
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
}
