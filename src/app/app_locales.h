#pragma once

#include <QList>
#include <QLocale>
#include <QString>

namespace AppLocales {
// The locales the application offers the toolkit, in this order: English, Persian, German,
// Arabic, Spanish, Portuguese and Simplified Chinese.
const QList<QLocale>& supported();
// The locale a language code names ("en", ..., "zh-Hans"); a code that names none gives the
// first supported locale, English.
QLocale forLanguageCode(const QString& code);
} // namespace AppLocales
