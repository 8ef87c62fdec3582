#pragma once

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "i18n/locale_settings.h"
#include "support/test_main.h"

#include <QGuiApplication>
#include <QList>
#include <QString>
#include <QWidget>

// The looks a screen is photographed in for a check by eye (TOLVANE_SCREENSHOTS names the
// folder): a light and a dark palette in English, and Arabic, which reads from the right.
struct ScreenshotLook {
    QString name;
    QString palette;
    AppLocale locale;
};

inline QList<ScreenshotLook> screenshotLooks(const QString& prefix) {
    return {{prefix + QStringLiteral("_light"), QStringLiteral("dovizedi"), AppLocale::en},
            {prefix + QStringLiteral("_dark"), QStringLiteral("arctic"), AppLocale::en},
            {prefix + QStringLiteral("_arabic"), QStringLiteral("twilight"), AppLocale::ar}};
}

// The language goes first: screens read it when they are built.
inline void enterLanguage(AppLocale locale) {
    TestSupport::run(LocaleSettings::current().setLocale(locale));
    QGuiApplication::setLayoutDirection(locale == AppLocale::ar ? Qt::RightToLeft : Qt::LeftToRight);
}

inline void applyPalette(Registry& registry, QWidget& window, const QString& palette) {
    TestSupport::run(registry.read(allPalettesProvider)->reload());
    registry.read(currentPaletteIdProvider)->set(palette);
    window.setPalette(registry.read(themeDataProvider)->state().palette);
}
