/*
 * Holds the current language and the text objects built so far, and carries a switch from request
 * to display. setLocale() awaits ensureLoaded(), records the language, which emits localeChanged,
 * and then lets the attached provider take over the new object. t() reads the same state through
 * the installed settings or the fallback.
 */
#include "i18n/locale_settings.h"

#include "i18n/language_tables.h"
#include "i18n/translation_provider.h"

namespace {
LocaleSettings* g_current = nullptr;
} // namespace

LocaleSettings& LocaleSettings::current() {
    if (g_current)
        return *g_current;
    static LocaleSettings* fallback = new LocaleSettings; // lives until the process ends
    return *fallback;
}

void LocaleSettings::setCurrent(LocaleSettings* settings) {
    g_current = settings;
}

LocaleSettings::LocaleSettings(QObject* parent)
    : QObject(parent) {
    // currentTranslations() relies on this entry being there whatever else is loaded.
    _loaded[AppLocale::en] = buildTranslationsSync(AppLocale::en);
}

LocaleSettings::~LocaleSettings() {
    if (g_current == this)
        g_current = nullptr;
}

AppLocale LocaleSettings::resolvedLocale() const {
    // "und" is a well-formed tag of three letters that matches no supported language, so parse()
    // answers with the base language.
    return _current.value_or(AppLocaleUtils::instance().parse(u"und"));
}

std::shared_ptr<const Translations> LocaleSettings::loaded(AppLocale locale) const {
    const auto found = _loaded.find(locale);
    return found == _loaded.end() ? nullptr : found->second;
}

const Translations& LocaleSettings::currentTranslations() const {
    const auto current = loaded(resolvedLocale());
    // The reference outlives the local pointer because the map keeps its own share and its entries
    // are not erased.
    return current ? *current : *_loaded.at(AppLocale::en);
}

QCoro::Task<> LocaleSettings::ensureLoaded(AppLocale locale) {
    // Returns at once also while another request is still loading the language, so completion does
    // not prove that the object is there.
    if (_loaded.count(locale) > 0 || _loading.count(locale) > 0)
        co_return;
    _loading.insert(locale);
    std::shared_ptr<const Translations> built;
    try {
        built = co_await buildTranslations(locale);
    } catch (...) {
        // Leave nothing marked as loading, so a later request tries again.
        _loading.erase(locale);
        throw;
    }
    _loaded[locale] = std::move(built);
    _loading.erase(locale);
}

QCoro::Task<AppLocale> LocaleSettings::setLocale(AppLocale locale) {
    // Remembered before the first suspension, because other requests can change the current
    // language while this one waits.
    const std::optional<AppLocale> before = _current;
    try {
        co_await ensureLoaded(locale);
    } catch (...) {
        // An overlapping request may have made this language current while its load ran; with the
        // load failed that would show English under the chosen language's name.
        if (_current == locale && !loaded(locale))
            makeCurrent(before);
        throw;
    }
    // localeChanged goes out before the provider is updated: its handlers already get the new
    // language from t(), while the provider still holds the previous texts.
    makeCurrent(locale);
    if (_provider)
        _provider->update(locale);
    co_return locale;
}

void LocaleSettings::makeCurrent(std::optional<AppLocale> locale) {
    if (_current == locale)
        return;
    _current = locale;
    Q_EMIT localeChanged(resolvedLocale());
}

const Translations& t() {
    return LocaleSettings::current().currentTranslations();
}

TranslationProvider* LocaleSettings::provider() const {
    return _provider;
}

void LocaleSettings::attach(TranslationProvider* provider) {
    _provider = provider;
}
