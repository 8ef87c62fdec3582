#pragma once

#include "i18n/translations.h"

#include <QString>
#include <functional>

class QWidget;

// The texts handed down to the views (`context.t`); throws when the application has no
// TranslationProvider.
const Translations& contextTexts();

// Runs `retranslate` now and again each time the language's texts really change (the widget gets
// QEvent::LanguageChange). The widget reads all its texts in that one place.
void bindRetranslate(QWidget* widget, std::function<void()> retranslate);

// A text for display whose paragraph direction is the language's, also when it starts with a Latin
// word or a digit. The tables never hold direction marks; they are added only here.
QString directedText(const QString& text);
