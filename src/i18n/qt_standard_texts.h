#pragma once

#include "i18n/app_locale.h"

// Qt's own texts (built-in dialogs, context menus) and the layout direction follow the interface
// language.
namespace QtStandardTexts {
// Reads Qt's translation of the language if it is installed; English needs none.
void load(AppLocale locale);
// Makes Qt's texts and the application's layout direction those of the language and tells every
// widget (QEvent::LanguageChange) to re-read its texts.
void apply(AppLocale locale);
} // namespace QtStandardTexts
