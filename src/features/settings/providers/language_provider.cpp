/*
 * Keeps the interface language as one short code and derives from it the native name, the locale
 * of the interface texts and the saved preference. The table is the common source: names are
 * looked up in it by code, and a locale is turned back into a code by parsing its rows. A pick by
 * the user goes through chooseLanguage, which updates the code holder, starts the locale switch
 * and hands on the save. The name holder follows the code holder through its changed signal.
 */
#include "features/settings/providers/language_provider.h"

#include "core/persistence/choice_saves.h"
#include "core/persistence/preferences.h"
#include "core/utils/spawn.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"
#include "i18n/system_language.h"
#include "i18n/translation_provider.h"

namespace {
const QString kLanguageKey = QStringLiteral("language_code");
const QString kDefaultCode = QStringLiteral("en");
} // namespace

const QList<LanguageEntry>& languageTable() {
    static const QList<LanguageEntry> table{
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("fa"), QStringLiteral("فارسی")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("ar"), QStringLiteral("العربية")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("pt"), QStringLiteral("Português")},
        {QStringLiteral("zh-Hans"), QStringLiteral("简体中文")},
    };
    return table;
}

QString languageNameFor(const QString& code) {
    for (const LanguageEntry& entry : languageTable()) {
        if (entry.code == code)
            return entry.name;
    }
    return QStringLiteral("English");
}

const Provider<LanguageCodeHolder>
    currentLanguageCodeProvider(QStringLiteral("currentLanguageCodeProvider"),
                                [](Registry&) { return new LanguageCodeHolder(kDefaultCode); });

const Provider<StateHolder<QString>>
    currentLanguageNameProvider(QStringLiteral("currentLanguageNameProvider"), [](Registry& registry) {
        auto* code = registry.read(currentLanguageCodeProvider);
        auto* name = new StateHolder<QString>(languageNameFor(code->state()));
        // The name holder is the connection's context, so Qt drops the connection when that holder
        // is destroyed and the captured pointer is not used afterwards. The first name is computed
        // above, because the signal covers only later changes.
        QObject::connect(code, &HolderBase::changed, name,
                         [name, code] { name->set(languageNameFor(code->state())); });
        return name;
    });

QString languageCodeOf(AppLocale locale) {
    for (const LanguageEntry& entry : languageTable()) {
        // Rows are compared as parsed locales, not as strings, so the result is spelled as in the
        // table and can be matched against a row's code again.
        if (AppLocaleUtils::instance().parse(entry.code) == locale)
            return entry.code;
    }
    return kDefaultCode;
}

QCoro::Task<QString> loadSavedLanguage() {
    const std::optional<QString> saved = co_await Preferences::load(kLanguageKey);
    // Nothing chosen yet: the system's language, until the user picks one.
    co_return saved ? *saved : languageCodeOf(systemInterfaceLocale());
}

QCoro::Task<WholeFile::Result> saveLanguage(QString code) {
    co_return co_await Preferences::save(kLanguageKey, code);
}

void chooseLanguage(Registry& registry, const QString& code) {
    registry.read(currentLanguageCodeProvider)->set(code);
    setLocale(code);
    registry.read(choiceSavesProvider)->follow(saveLanguage(code), QStringLiteral("saveLanguage"));
}

void setLocale(const QString& code) {
    spawn(LocaleSettings::current().setLocale(AppLocaleUtils::instance().parse(code)),
          QStringLiteral("setLocale"));
}
