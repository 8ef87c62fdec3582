#pragma once

#include "i18n/app_locale.h"
#include "i18n/translations.h"

#include <functional>
#include <memory>
#include <qcorotask.h>

// Every language but English is reached asynchronously: its table counts as loaded only after a
// load has completed, once per process.
namespace LanguageTables {
bool isLoaded(AppLocale locale);
// Loads the language's table unless it is loaded already; throws when the load fails.
QCoro::Task<> load(AppLocale locale);

// Replaces how a table is loaded (for tests: to hold a load open or make it fail); an empty
// function restores the built-in load. Marks every language but English as not loaded.
using Loader = std::function<QCoro::Task<>(AppLocale)>;
void setLoaderForTesting(Loader loader);
} // namespace LanguageTables

// A new text object of the language, loading its table first if needed.
QCoro::Task<std::shared_ptr<const Translations>> buildTranslations(AppLocale locale);
// A new text object of the language at once; throws std::logic_error when the language's table is
// not loaded yet (English is always loaded).
std::shared_ptr<const Translations> buildTranslationsSync(AppLocale locale);
