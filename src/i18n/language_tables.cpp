/*
 * Keeps track of which languages may be used and makes their text objects. The asynchronous path
 * awaits LanguageTables::load() and then continues into the synchronous builder, which refuses a
 * language not yet marked as loaded. The marks and the replaceable loader sit in one state shared
 * by the process.
 */
#include "i18n/language_tables.h"

#include "i18n/qt_standard_texts.h"

#include <chrono>
#include <qcorotimer.h>
#include <set>
#include <stdexcept>

namespace {
struct TableState {
    std::set<AppLocale> loaded{AppLocale::en};
    LanguageTables::Loader loader;
};

TableState& tableState() {
    static TableState s;
    return s;
}

// Only Qt's own texts are really read here.
QCoro::Task<> builtInLoad(AppLocale locale) {
    // The tables are compiled in; the load still lets the event loop run once so that every caller
    // sees the same asynchronous switch, and it brings Qt's own texts of the language along.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    QtStandardTexts::load(locale);
}
} // namespace

bool LanguageTables::isLoaded(AppLocale locale) {
    return tableState().loaded.count(locale) > 0;
}

QCoro::Task<> LanguageTables::load(AppLocale locale) {
    if (isLoaded(locale))
        co_return;
    if (tableState().loader)
        co_await tableState().loader(locale);
    else
        co_await builtInLoad(locale);
    // Marked only after the awaited load has returned, so a load that throws leaves the language
    // unloaded and the next call tries again. Overlapping calls may each run the loader; inserting
    // the same language twice is harmless.
    tableState().loaded.insert(locale);
}

void LanguageTables::setLoaderForTesting(Loader loader) {
    tableState().loader = std::move(loader);
    // Forgets earlier loads, so the new loader is really asked for each language but English.
    tableState().loaded = {AppLocale::en};
}

QCoro::Task<std::shared_ptr<const Translations>> buildTranslations(AppLocale locale) {
    co_await LanguageTables::load(locale);
    co_return buildTranslationsSync(locale);
}

std::shared_ptr<const Translations> buildTranslationsSync(AppLocale locale) {
    // Thrown before any object is made; callers that cannot wait must have loaded the language
    // earlier.
    if (!LanguageTables::isLoaded(locale))
        throw std::logic_error("the table of " + appLocaleName(locale).toStdString() + " is not loaded");
    switch (locale) {
    case AppLocale::en:
        return std::make_shared<const Translations>();
    case AppLocale::ar:
        return std::make_shared<const TranslationsAr>();
    case AppLocale::de:
        return std::make_shared<const TranslationsDe>();
    case AppLocale::es:
        return std::make_shared<const TranslationsEs>();
    case AppLocale::fa:
        return std::make_shared<const TranslationsFa>();
    case AppLocale::pt:
        return std::make_shared<const TranslationsPt>();
    case AppLocale::zh:
        return std::make_shared<const TranslationsZh>();
    }
    return std::make_shared<const Translations>();
}
