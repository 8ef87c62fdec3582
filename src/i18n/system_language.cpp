#include "i18n/system_language.h"

#include <QLocale>

AppLocale interfaceLocaleFor(const QStringList& preferredLanguages) {
    const AppLocaleUtils& locales = AppLocaleUtils::instance();
    for (const QString& tag : preferredLanguages) {
        const AppLocale locale = locales.parse(tag);
        // parse() gives English for any tag it does not know; only a tag that says English is a
        // wish for English, the others give way to the next tag.
        if (locale != locales.baseLocale() || QLocale(tag).language() == QLocale::English)
            return locale;
    }
    return locales.baseLocale();
}

AppLocale systemInterfaceLocale() {
    return interfaceLocaleFor(QLocale::system().uiLanguages());
}
