/*
 * Maps interface languages to their codes and reads free-form language tags back into them.
 * parse() first asks languageOfTag() whether the whole tag is well formed and takes only its
 * language part, then compares that part with the code of each supported language. Script and
 * region are checked for shape but do not influence the choice, and whatever finds no match ends
 * at the base language.
 */
#include "i18n/app_locale.h"

#include <algorithm>
#include <optional>

QString languageCode(AppLocale locale) {
    switch (locale) {
    case AppLocale::en:
        return QStringLiteral("en");
    case AppLocale::ar:
        return QStringLiteral("ar");
    case AppLocale::de:
        return QStringLiteral("de");
    case AppLocale::es:
        return QStringLiteral("es");
    case AppLocale::fa:
        return QStringLiteral("fa");
    case AppLocale::pt:
        return QStringLiteral("pt");
    case AppLocale::zh:
        return QStringLiteral("zh");
    }
    // Reached only for a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new language lacks its case.
    return QStringLiteral("en");
}

QString appLocaleName(AppLocale locale) {
    return QStringLiteral("AppLocale.") + languageCode(locale);
}

bool isRightToLeft(AppLocale locale) {
    return locale == AppLocale::ar || locale == AppLocale::fa;
}

const AppLocaleUtils& AppLocaleUtils::instance() {
    // Built on the first call; C++ makes that initialization happen once even when threads race
    // for it.
    static const AppLocaleUtils utils;
    return utils;
}

AppLocaleUtils::AppLocaleUtils()
    : _supported{AppLocale::en, AppLocale::ar, AppLocale::de, AppLocale::es,
                 AppLocale::fa, AppLocale::pt, AppLocale::zh} {
}

namespace {
bool isAsciiLower(QChar c) {
    return c >= u'a' && c <= u'z';
}

bool isAsciiUpper(QChar c) {
    return c >= u'A' && c <= u'Z';
}

bool isSeparator(QChar c) {
    return c == u'-' || c == u'_';
}

// The language of a well-formed tag: the language (two or three small letters), then optionally
// a script (four letters), then optionally a region (two capitals, three digits or anything
// bracketed), with nothing around it, not even a blank. Nothing for any other text. (Read by
// hand: a pattern would be compiled on the start-up's path, where it cost milliseconds.)
std::optional<QStringView> languageOfTag(QStringView tag) {
    // Counts the leading small letters: "de" gives 2 and "und" gives 3, while "DE" gives 0 and
    // "english" 7, which the length check turns down.
    qsizetype length = 0;
    while (length < tag.size() && isAsciiLower(tag[length]))
        ++length;
    if (length < 2 || length > 3)
        return std::nullopt;
    const QStringView language = tag.first(length);
    QStringView rest = tag.sliced(length);
    const auto letters = [](QStringView text) {
        return std::all_of(text.begin(), text.end(),
                           [](QChar c) { return isAsciiLower(c) || isAsciiUpper(c); });
    };
    // A script is cut off only when the tag ends after its four letters or another separator
    // follows. "zh-Hans-CN" leaves "-CN" for the region check and "zh-Hans" leaves nothing, but
    // "de-Latin" keeps its rest, which then fails as a region.
    if (rest.size() >= 5 && isSeparator(rest[0]) && letters(rest.sliced(1, 4)) &&
        (rest.size() == 5 || isSeparator(rest[5])))
        rest = rest.sliced(5);
    if (rest.isEmpty())
        return language;
    if (!isSeparator(rest[0]))
        return std::nullopt;
    const QStringView region = rest.sliced(1);
    const bool capitals = region.size() == 2 && isAsciiUpper(region[0]) && isAsciiUpper(region[1]);
    const bool digits = region.size() == 3 && std::all_of(region.begin(), region.end(),
                                                          [](QChar c) { return c >= u'0' && c <= u'9'; });
    // Needs at least one character between the brackets, and no closing bracket among them.
    const bool bracketed = region.size() >= 3 && region.front() == u'[' && region.back() == u']' &&
                           !region.sliced(1, region.size() - 2).contains(u']');
    if (capitals || digits || bracketed)
        return language;
    return std::nullopt;
}
} // namespace

AppLocale AppLocaleUtils::parse(QStringView tag) const {
    const std::optional<QStringView> found = languageOfTag(tag);
    if (!found)
        return baseLocale();
    const QStringView language = *found;
    // A well-formed tag can still name an unsupported language: "fr" passes languageOfTag(),
    // matches no code here and so gives the base language.
    for (AppLocale locale : _supported) {
        if (languageCode(locale) == language)
            return locale;
    }
    return baseLocale();
}
