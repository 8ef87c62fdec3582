/*
 * Holds the fixed locale list and finds a locale through its code's position in a parallel list.
 */
#include "app/app_locales.h"

const QList<QLocale>& AppLocales::supported() {
    static const QList<QLocale> locales{
        QLocale(QLocale::English),
        QLocale(QLocale::Persian),
        QLocale(QLocale::German),
        QLocale(QLocale::Arabic),
        QLocale(QLocale::Spanish),
        QLocale(QLocale::Portuguese),
        QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::AnyTerritory)};
    return locales;
}

QLocale AppLocales::forLanguageCode(const QString& code) {
    // Must keep the order of supported(): "de" at index 2 picks German there.
    static const QStringList codes{QStringLiteral("en"),     QStringLiteral("fa"), QStringLiteral("de"),
                                   QStringLiteral("ar"),     QStringLiteral("es"), QStringLiteral("pt"),
                                   QStringLiteral("zh-Hans")};
    const qsizetype index = codes.indexOf(code);
    // The match is exact, so "zh" gives -1 and falls back to index 0.
    return supported().at(index < 0 ? 0 : index);
}
