#pragma once

#include "i18n/app_locale.h"
#include "i18n/translations.h"

#include <QObject>
#include <memory>

class LocaleSettings;

// Hands the views their texts (`context.t`). It changes only when a switch gives it a different
// text object; then it emits textsChanged and every widget gets QEvent::LanguageChange. The root
// view creates one for the application.
class TranslationProvider final : public QObject {
    Q_OBJECT

public:
    explicit TranslationProvider(LocaleSettings& settings, QObject* parent = nullptr);
    // Bound to LocaleSettings::current().
    explicit TranslationProvider(QObject* parent = nullptr);

    // The provider of the application; throws std::logic_error when there is none.
    static TranslationProvider& of();

    const Translations& texts() const { return *_texts; }
    AppLocale locale() const { return _texts->locale(); }

Q_SIGNALS:
    void textsChanged();

private:
    friend class LocaleSettings;
    void update(AppLocale locale);

    LocaleSettings& _settings;
    std::shared_ptr<const Translations> _texts;
};
