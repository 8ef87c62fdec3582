#include "app/shell/theme_applier.h"

#include "core/providers/theme_provider.h"

#include <QApplication>
#include <QStyleFactory>

ThemeApplier::ThemeApplier(Registry& registry, QObject* parent)
    : QObject(parent)
    , _registry(registry) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    connect(registry.read(themeDataProvider), &HolderBase::changed, this, &ThemeApplier::apply);
    apply();
}

void ThemeApplier::apply() {
    const ThemeData& theme = _registry.read(themeDataProvider)->state();
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
}
