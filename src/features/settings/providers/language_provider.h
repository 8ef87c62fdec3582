#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"
#include "core/utils/whole_file.h"
#include "i18n/app_locale.h"

#include <QList>
#include <QString>
#include <qcorotask.h>

// One interface language as the language page lists it: its code and its own name for itself.
struct LanguageEntry {
    QString code;
    QString name;
};

// The seven languages in the order of the language page.
const QList<LanguageEntry>& languageTable();
// The native name of a code, "English" for a code the table does not have.
QString languageNameFor(const QString& code);
// The table's code of a language ("zh-Hans" for Chinese).
QString languageCodeOf(AppLocale locale);

using LanguageCodeHolder = StateHolder<QString>;
// The current interface language code ("en" until start-up restores the saved one).
extern const Provider<LanguageCodeHolder> currentLanguageCodeProvider;
// The native name of the current language, following the code.
extern const Provider<StateHolder<QString>> currentLanguageNameProvider;

// The saved code; the system's language when none is saved (English when the system's is not
// one of the seven) or it cannot be read.
QCoro::Task<QString> loadSavedLanguage();
QCoro::Task<WholeFile::Result> saveLanguage(QString code);
// The user picked a language: the interface switches to it and keeps it from now on.
void chooseLanguage(Registry& registry, const QString& code);
// Switches the interface texts to the code's language (unknown codes give English); returns at
// once, the switch finishes on its own.
void setLocale(const QString& code);
