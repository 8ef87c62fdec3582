#include "i18n/app_locale.h"

#include <QRegularExpression>

QString languageCode(AppLocale locale) {
    switch (locale) {
    case AppLocale::en:
        return QStringLiteral("en");
    case AppLocale::ar:
        return QStringLiteral("ar");
    case AppLocale::de:
        return QStringLiteral("de");
    case AppLocale::es:
        return QStringLiteral("es");
    case AppLocale::fa:
        return QStringLiteral("fa");
    case AppLocale::pt:
        return QStringLiteral("pt");
    case AppLocale::zh:
        return QStringLiteral("zh");
    }
    return QStringLiteral("en");
}

QString appLocaleName(AppLocale locale) {
    return QStringLiteral("AppLocale.") + languageCode(locale);
}

bool isRightToLeft(AppLocale locale) {
    return locale == AppLocale::ar || locale == AppLocale::fa;
}

const AppLocaleUtils& AppLocaleUtils::instance() {
    static const AppLocaleUtils utils;
    return utils;
}

AppLocaleUtils::AppLocaleUtils()
    : _supported{AppLocale::en, AppLocale::ar, AppLocale::de, AppLocale::es,
                 AppLocale::fa, AppLocale::pt, AppLocale::zh} {
}

AppLocale AppLocaleUtils::parse(QStringView tag) const {
    // language, then optionally a script, then optionally a region (two capitals, three digits or
    // anything bracketed); nothing around it, not even a blank.
    static const QRegularExpression wellFormed(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(([a-z]{2,3})(?:[-_][A-Za-z]{4})?(?:[-_](?:[A-Z]{2}|[0-9]{3}|\[[^\]]+\]))?)")));
    const auto match = wellFormed.match(tag.toString());
    if (!match.hasMatch())
        return baseLocale();
    const QStringView language = match.capturedView(1);
    for (AppLocale locale : _supported) {
        if (languageCode(locale) == language)
            return locale;
    }
    return baseLocale();
}
