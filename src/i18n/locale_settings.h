#pragma once

#include "i18n/app_locale.h"
#include "i18n/translations.h"

#include <QObject>
#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <qcorotask.h>
#include <set>

class TranslationProvider;

// The holder of the current interface language and of the text objects built so far. English
// is built at once; every other language is built on its first request and kept for its life.
// The application object makes the process's one and installs it (setCurrent) before the first
// text is read; a test installs its own.
class LocaleSettings final : public QObject {
    Q_OBJECT

public:
    explicit LocaleSettings(QObject* parent = nullptr);
    // Takes itself out if it is the installed one.
    ~LocaleSettings() override;

    // The installed settings, which t() and the views' texts read; before one is installed
    // (command-line answers, benchmarks), a default one in English.
    static LocaleSettings& current();
    // Installs `settings` for the process; nullptr goes back to the default. Not owned.
    static void setCurrent(LocaleSettings* settings);

    // Makes `locale` the current language once its text object is built, then hands that object
    // to the live TranslationProvider. Completes with the language. A failed load throws before
    // anything changes: the current language and what the provider hands down stay as they were.
    QCoro::Task<AppLocale> setLocale(AppLocale locale);

    // Empty until a switch has made a language current (the undefined "und" language).
    std::optional<AppLocale> currentLocale() const { return _current; }
    // The current language, with the undefined one read as English.
    AppLocale resolvedLocale() const;
    // The current language's text object; English's while the current language is still loading.
    const Translations& currentTranslations() const;
    // The language's text object if it is built, else nullptr.
    std::shared_ptr<const Translations> loaded(AppLocale locale) const;
    bool isLoading(AppLocale locale) const { return _loading.count(locale) > 0; }

    TranslationProvider* provider() const;

Q_SIGNALS:
    // The current language changed (also when a failed load takes back a language that an
    // overlapping request had already made current).
    void localeChanged(AppLocale locale);

private:
    friend class TranslationProvider;
    QCoro::Task<> ensureLoaded(AppLocale locale);
    void makeCurrent(std::optional<AppLocale> locale);
    void attach(TranslationProvider* provider);

    std::map<AppLocale, std::shared_ptr<const Translations>> _loaded;
    std::set<AppLocale> _loading;
    std::optional<AppLocale> _current;
    QPointer<TranslationProvider> _provider;
};

// The current language's text object at the moment of the call, for code without a view; it
// subscribes to nothing. Text objects live for the process, so the reference stays valid.
const Translations& t();
