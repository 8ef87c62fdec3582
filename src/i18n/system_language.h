#pragma once

#include "i18n/app_locale.h"

#include <QStringList>

// The interface language for a list of preferred language tags in the system's order ("de-DE",
// "fr", "C", ...): the first tag that names one of the interface languages, English when none
// does. Chinese of any script or region reads as the one Chinese there is.
AppLocale interfaceLocaleFor(const QStringList& preferredLanguages);
// The same for the languages the system's settings prefer (LANGUAGE, LC_ALL, LC_MESSAGES, LANG
// on Linux).
AppLocale systemInterfaceLocale();
