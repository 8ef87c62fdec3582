#pragma once

#include "i18n/app_locale.h"

#include <QtTest>
#include <optional>

// Lets QCOMPARE print languages when a comparison fails (found through argument-dependent lookup).
inline char* toString(const AppLocale& locale) {
    return qstrdup(appLocaleName(locale).toUtf8().constData());
}

inline char* toString(const std::optional<AppLocale>& locale) {
    return qstrdup(locale ? appLocaleName(*locale).toUtf8().constData() : "undefined");
}
