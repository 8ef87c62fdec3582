/*
 * Holds the text object the views read and replaces it when LocaleSettings reports a finished
 * switch. Construction registers the provider with the settings, which is how of() finds it later.
 */
#include "i18n/translation_provider.h"

#include "i18n/locale_settings.h"
#include "i18n/qt_standard_texts.h"

#include <stdexcept>

TranslationProvider::TranslationProvider(LocaleSettings& settings, QObject* parent)
    : QObject(parent)
    , _settings(settings) {
    _texts = _settings.loaded(_settings.resolvedLocale());
    // The current language may still be loading; English stands in until update() brings its
    // object.
    if (!_texts)
        _texts = _settings.loaded(AppLocale::en);
    _settings.attach(this);
}

TranslationProvider::TranslationProvider(QObject* parent)
    : TranslationProvider(LocaleSettings::current(), parent) {
}

TranslationProvider& TranslationProvider::of() {
    TranslationProvider* provider = LocaleSettings::current().provider();
    if (!provider)
        throw std::logic_error("Please wrap your app with \"TranslationProvider\".");
    return *provider;
}

void TranslationProvider::update(AppLocale locale) {
    // Another request may still be loading the language; it hands the object over when it is in.
    auto next = _settings.loaded(locale);
    if (!next || next == _texts)
        return;
    // Replaced before apply(), which sends LanguageChange: widgets that re-read their texts during
    // that event must already find the new ones.
    _texts = std::move(next);
    QtStandardTexts::apply(locale);
    Q_EMIT textsChanged();
}
