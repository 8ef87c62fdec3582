#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The interface languages, in their fixed order; English is the base language.
enum class AppLocale { en, ar, de, es, fa, pt, zh };

// "en", "ar", ... The code has the letters of the value's name; no script, no country.
QString languageCode(AppLocale locale);
// "AppLocale.zh" for AppLocale::zh.
QString appLocaleName(AppLocale locale);
bool isRightToLeft(AppLocale locale);

class AppLocaleUtils final {
public:
    static const AppLocaleUtils& instance();

    AppLocale baseLocale() const { return AppLocale::en; }
    const QList<AppLocale>& supportedLocales() const { return _supported; }

    // Reads a language tag ("de", "zh-Hans", "pt_BR") into one of the languages. Never fails: a
    // tag that is not well formed, or that names another language, gives English.
    AppLocale parse(QStringView tag) const;

private:
    AppLocaleUtils();
    QList<AppLocale> _supported;
};
