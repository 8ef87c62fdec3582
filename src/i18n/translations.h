#pragma once

#include "i18n/app_locale.h"
#include "i18n/gen/text_keys.h"

#include <QString>
#include <QVariantMap>
#include <initializer_list>
#include <utility>
#include <variant>

// The plural categories of the Unicode CLDR, in the order of a plural text's forms.
enum class PluralCategory { zero, one, two, few, many, other };

// The category the language's rule gives a whole number (CLDR 42 rules for integers).
PluralCategory pluralCategory(AppLocale locale, qint64 n);

// The form of a plural text for the category: its own, else the "other" form.
QStringView pluralForm(QStringView forms, PluralCategory category);

// The text-building function that a lookup by name gives for a parametrised key. It takes every
// parameter of the key by name; a missing or unknown name throws std::invalid_argument and builds
// nothing.
class TextBuilder final {
public:
    TextBuilder(const TextTable* table, TextKey key, AppLocale locale = AppLocale::en)
        : _table(table)
        , _key(key)
        , _locale(locale) {}
    QString operator()(const QVariantMap& arguments) const;
    TextKey key() const { return _key; }

private:
    const TextTable* _table;
    TextKey _key;
    AppLocale _locale;
};

// Nothing (no such key), a plain key's text, or a parametrised key's builder.
using TextLookupResult = std::variant<std::monostate, QString, TextBuilder>;

// One language's key-to-text function.
class TextLookup final {
public:
    explicit TextLookup(const TextTable& table, AppLocale locale = AppLocale::en)
        : _table(&table)
        , _locale(locale) {}
    TextLookupResult operator()(QStringView key) const;

private:
    const TextTable* _table;
    AppLocale _locale;
};

// The texts of one language. The object holds a pointer to its language's fixed table, so
// creating one builds nothing per key, and it never changes after construction.
class Translations {
public:
    Translations();
    virtual ~Translations() = default;
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    AppLocale locale() const { return _locale; }
    // The language's own lookup record.
    const TextLookup& meta() const { return _meta; }
    // Lookup by key name: the language's table, then English, then nothing.
    TextLookupResult operator[](QStringView key) const;

#include "i18n/gen/translations_accessors.inc"

protected:
    Translations(AppLocale locale, const TextTable& table);

private:
    QString text(TextKey key) const;
    QString fill(TextKey key, std::initializer_list<std::pair<QStringView, QString>> values) const;
    QString fillPlural(TextKey key, qint64 count,
                       std::initializer_list<std::pair<QStringView, QString>> values) const;

    AppLocale _locale;
    const TextTable* _table;
    TextLookup _meta;
    TextLookup _baseMeta;
};

class TranslationsAr final : public Translations {
public:
    TranslationsAr();
};
class TranslationsDe final : public Translations {
public:
    TranslationsDe();
};
class TranslationsEs final : public Translations {
public:
    TranslationsEs();
};
class TranslationsFa final : public Translations {
public:
    TranslationsFa();
};
class TranslationsPt final : public Translations {
public:
    TranslationsPt();
};
class TranslationsZh final : public Translations {
public:
    TranslationsZh();
};

// Puts each value in place of its {name} in one pass over the template, so a value that itself
// holds "{title}" stays as it is.
QString fillTemplate(QStringView textTemplate, std::initializer_list<std::pair<QStringView, QString>> values);
