#include "i18n/qt_standard_texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <map>
#include <memory>

namespace {
QString qtCatalogue(AppLocale locale) {
    switch (locale) {
    case AppLocale::pt:
        return QStringLiteral("qtbase_pt_BR");
    case AppLocale::zh:
        return QStringLiteral("qtbase_zh_CN");
    default:
        return QStringLiteral("qtbase_") + languageCode(locale);
    }
}

// Installed once; answers from the current language's catalogue, so that a switch is one change
// and one LanguageChange instead of a removal and an installation. It also answers Qt's question
// for the layout direction, so Qt's own handling of LanguageChange agrees with the language.
class FollowingTranslator final : public QTranslator {
public:
    void setLocale(AppLocale locale, const QTranslator* catalogue) {
        _locale = locale;
        _catalogue = catalogue;
    }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        if (qstrcmp(context, "QGuiApplication") == 0 && qstrcmp(sourceText, "QT_LAYOUT_DIRECTION") == 0)
            return isRightToLeft(_locale) ? QStringLiteral("RTL") : QStringLiteral("LTR");
        return _catalogue ? _catalogue->translate(context, sourceText, disambiguation, n) : QString();
    }

    bool isEmpty() const override { return false; }

private:
    AppLocale _locale = AppLocale::en;
    const QTranslator* _catalogue = nullptr;
};

struct State {
    std::map<AppLocale, std::unique_ptr<QTranslator>> catalogues;
    std::unique_ptr<FollowingTranslator> translator;
};

State& standardTextsState() {
    static State s;
    return s;
}
} // namespace

void QtStandardTexts::load(AppLocale locale) {
    if (locale == AppLocale::en || standardTextsState().catalogues.count(locale) > 0)
        return;
    auto catalogue = std::make_unique<QTranslator>();
    const QStringList places{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                             QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    for (const QString& place : places) {
        if (catalogue->load(qtCatalogue(locale), place))
            break;
    }
    // A missing catalogue leaves Qt's texts in English; the application's own texts are unaffected.
    standardTextsState().catalogues[locale] = std::move(catalogue);
}

void QtStandardTexts::apply(AppLocale locale) {
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    load(locale);
    const auto found = standardTextsState().catalogues.find(locale);
    const QTranslator* catalogue =
        found == standardTextsState().catalogues.end() ? nullptr : found->second.get();
    if (qobject_cast<QGuiApplication*>(app))
        QGuiApplication::setLayoutDirection(isRightToLeft(locale) ? Qt::RightToLeft : Qt::LeftToRight);
    if (!standardTextsState().translator) {
        standardTextsState().translator = std::make_unique<FollowingTranslator>();
        standardTextsState().translator->setLocale(locale, catalogue);
        // Installing sends the LanguageChange itself.
        QCoreApplication::installTranslator(standardTextsState().translator.get());
        return;
    }
    standardTextsState().translator->setLocale(locale, catalogue);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(app, &change);
}
