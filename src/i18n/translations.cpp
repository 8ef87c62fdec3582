/*
 * Turns table entries into finished texts. A key selects a template; for a plural text the count
 * selects one of its forms by the language's rules, and the placeholders in braces are then filled
 * with the given values. Lookup by name goes through TextLookup, which hands back a TextBuilder
 * when a text takes parameters, and that builder checks its arguments. The fill methods of
 * Translations reach the same filling code directly, without those checks.
 */
#include "i18n/translations.h"

#include <algorithm>
#include <stdexcept>

namespace {
QString fromTable(const TextTable& table, int index) {
    const QStringView view = table[index];
    // The tables are static data; the string can refer to them without a copy.
    return QString::fromRawData(view.constData(), view.size());
}

// Compares the names one after another, so a lookup by name costs more the further back its key
// stands; access by TextKey indexes the table directly.
int indexOf(QStringView key) {
    for (int i = 0; i < kTextKeyCount; ++i) {
        if (kTextKeys.name(i) == key)
            return i;
    }
    return -1;
}

QString argumentText(const TextParameter& parameter, const QVariant& value) {
    if (!parameter.integer)
        return value.toString();
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // The conversion alone is too lenient: the string "3" and the double 2.6 both convert with ok
    // set, so these two types are refused by name.
    if (!ok || value.typeId() == QMetaType::QString || value.typeId() == QMetaType::Double)
        throw std::invalid_argument("parameter " + parameter.name.toString().toStdString() +
                                    " takes a whole number");
    return QString::number(number);
}

// Copies the text up to each placeholder, then its value. With name = "Ann", "Hi {name}!" becomes
// "Hi ", "Ann" and finally "!". Inserted values are not scanned again, so braces inside a value
// stay as they are.
QString fillFromTemplate(QStringView textTemplate, const QList<std::pair<QStringView, QString>>& values) {
    QString out;
    out.reserve(textTemplate.size() + 16);
    qsizetype i = 0;
    while (i < textTemplate.size()) {
        const qsizetype open = textTemplate.indexOf(u'{', i);
        // An opening brace without a closing one ends the search too; the remaining text is then
        // appended unchanged after the loop.
        if (open < 0)
            break;
        const qsizetype close = textTemplate.indexOf(u'}', open + 1);
        if (close < 0)
            break;
        const QStringView name = textTemplate.mid(open + 1, close - open - 1);
        out += textTemplate.mid(i, open - i);
        const auto found = std::find_if(values.begin(), values.end(),
                                        [&](const auto& value) { return value.first == name; });
        if (found != values.end())
            out += found->second;
        else
            out += textTemplate.mid(open, close - open + 1);
        i = close + 1;
    }
    out += textTemplate.mid(i);
    return out;
}
} // namespace

PluralCategory pluralCategory(AppLocale locale, qint64 n) {
    // The sign plays no part: -1 takes the same form as 1.
    const qint64 i = n < 0 ? -n : n;
    switch (locale) {
    case AppLocale::en:
    case AppLocale::de:
        return i == 1 ? PluralCategory::one : PluralCategory::other;
    case AppLocale::fa:
        return i <= 1 ? PluralCategory::one : PluralCategory::other;
    case AppLocale::es:
        if (i == 1)
            return PluralCategory::one;
        // Whole millions have a form of their own: 2000000 gives many, 2000001 gives other. Zero
        // is divisible as well and must be excluded.
        return i != 0 && i % 1000000 == 0 ? PluralCategory::many : PluralCategory::other;
    case AppLocale::pt:
        // Zero counts as one here, unlike in Spanish, so the test for millions below needs no
        // exclusion of zero.
        if (i <= 1)
            return PluralCategory::one;
        return i % 1000000 == 0 ? PluralCategory::many : PluralCategory::other;
    case AppLocale::ar: {
        if (i <= 2)
            return i == 0 ? PluralCategory::zero : i == 1 ? PluralCategory::one : PluralCategory::two;
        // From 3 on the last two digits decide: 103 leaves 3 and gives few, 111 leaves 11 and
        // gives many, while 100 to 102 leave 0 to 2 and give other.
        const qint64 hundreds = i % 100;
        if (hundreds >= 3 && hundreds <= 10)
            return PluralCategory::few;
        if (hundreds >= 11)
            return PluralCategory::many;
        return PluralCategory::other;
    }
    case AppLocale::zh:
        return PluralCategory::other;
    }
    return PluralCategory::other;
}

// The forms stand in one string, separated by the character 0x1F, and the numeric value of the
// category is the position of its form. The order of the PluralCategory values and the order of
// the forms in the tables must therefore stay the same.
QStringView pluralForm(QStringView forms, PluralCategory category) {
    const auto pick = [forms](int wanted) {
        qsizetype start = 0;
        for (int index = 0; index < wanted; ++index) {
            const qsizetype next = forms.indexOf(QChar(0x1F), start);
            // Fewer forms than wanted gives an empty view, which the caller treats like a form
            // left blank and replaces with the one for other.
            if (next < 0)
                return QStringView();
            start = next + 1;
        }
        const qsizetype end = forms.indexOf(QChar(0x1F), start);
        return end < 0 ? forms.mid(start) : forms.mid(start, end - start);
    };
    const QStringView own = pick(int(category));
    return own.isEmpty() ? pick(int(PluralCategory::other)) : own;
}

QString fillTemplate(QStringView textTemplate,
                     std::initializer_list<std::pair<QStringView, QString>> values) {
    return fillFromTemplate(textTemplate, QList<std::pair<QStringView, QString>>(values));
}

// Refuses arguments the text does not know before looking for missing ones, so a misspelled name
// is reported as unknown rather than as the absence of the right one.
QString TextBuilder::operator()(const QVariantMap& arguments) const {
    const TextKeyInfo& info = kTextKeys[static_cast<int>(_key)];
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        bool known = false;
        for (int p = 0; p < info.parameterCount; ++p)
            known = known || info.parameters[p].name == it.key();
        if (!known)
            throw std::invalid_argument("unknown parameter " + it.key().toStdString() + " for " +
                                        info.name.toString().toStdString());
    }
    // The names in this list are views into the static key table, not into the caller's map.
    QList<std::pair<QStringView, QString>> values;
    for (int p = 0; p < info.parameterCount; ++p) {
        const TextParameter& parameter = info.parameters[p];
        const auto it = arguments.find(parameter.name.toString());
        if (it == arguments.end())
            throw std::invalid_argument("missing parameter " + parameter.name.toString().toStdString() +
                                        " for " + info.name.toString().toStdString());
        values.append({parameter.name, argumentText(parameter, *it)});
    }
    QStringView textTemplate = (*_table)[static_cast<int>(_key)];
    if (info.plural)
        textTemplate = pluralForm(
            textTemplate, pluralCategory(_locale, arguments.value(QStringLiteral("count")).toLongLong()));
    return fillFromTemplate(textTemplate, values);
}

// The result has three shapes: monostate for an unknown key, a builder still waiting for its
// arguments, or the finished string.
TextLookupResult TextLookup::operator()(QStringView key) const {
    const int index = indexOf(key);
    if (index < 0)
        return std::monostate{};
    if (kTextKeys.entries[index].parameterCount > 0)
        return TextBuilder(_table, static_cast<TextKey>(index), _locale);
    return fromTable(*_table, index);
}

Translations::Translations()
    : Translations(AppLocale::en, kTextsEn) {
}

Translations::Translations(AppLocale locale, const TextTable& table)
    : _locale(locale)
    , _table(&table)
    , _meta(table, locale)
    , _baseMeta(kTextsEn, AppLocale::en) {
}

TextLookupResult Translations::operator[](QStringView key) const {
    TextLookupResult own = _meta(key);
    if (!std::holds_alternative<std::monostate>(own))
        return own;
    return _baseMeta(key);
}

// Returns the entry as it stands: placeholders and form separators are not processed.
QString Translations::text(TextKey key) const {
    return fromTable(*_table, static_cast<int>(key));
}

// Names are not checked here: a value that is not passed leaves its placeholder in the text, and a
// surplus one is ignored.
QString Translations::fill(TextKey key, std::initializer_list<std::pair<QStringView, QString>> values) const {
    return fillTemplate((*_table)[static_cast<int>(key)], values);
}

// The count only selects the form. To appear in the text it must also be among the values.
QString Translations::fillPlural(TextKey key, qint64 count,
                                 std::initializer_list<std::pair<QStringView, QString>> values) const {
    return fillTemplate(pluralForm((*_table)[static_cast<int>(key)], pluralCategory(_locale, count)), values);
}

// Each subclass pairs a language with its table; the language also decides the plural rule, so the
// two must belong together.
TranslationsAr::TranslationsAr()
    : Translations(AppLocale::ar, kTextsAr) {
}
TranslationsDe::TranslationsDe()
    : Translations(AppLocale::de, kTextsDe) {
}
TranslationsEs::TranslationsEs()
    : Translations(AppLocale::es, kTextsEs) {
}
TranslationsFa::TranslationsFa()
    : Translations(AppLocale::fa, kTextsFa) {
}
TranslationsPt::TranslationsPt()
    : Translations(AppLocale::pt, kTextsPt) {
}
TranslationsZh::TranslationsZh()
    : Translations(AppLocale::zh, kTextsZh) {
}
