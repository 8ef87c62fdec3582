/*
 * Keeps a dropdown and the application's current language in step. A pick goes out through
 * chooseLanguage(), and the provider's change signal comes back through showCurrent(), so the
 * provider holds the state and the field only mirrors it. Colours follow the account frame in the
 * same way, through applyColors().
 */
#include "features/auth/widgets/sign_in_language_choice.h"

#include "features/auth/widgets/account_frame.h"
#include "features/settings/providers/language_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/themed_dropdown.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace {
// The code is the value that a pick reports; the name is what the list shows.
QList<ThemedDropdown::Item> languageItems() {
    QList<ThemedDropdown::Item> items;
    for (const LanguageEntry& entry : languageTable())
        items.append({entry.code, entry.name});
    return items;
}
} // namespace

SignInLanguageChoice::SignInLanguageChoice(Registry& registry, AccountFrame* frame, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _frame(frame) {
    // The label and colours are placeholders here: the retranslate binding supplies the text and
    // applyColors() the colours. The layout below makes the field a child of this widget.
    _field = new ThemedDropdown(std::nullopt, QString(), languageItems(), QColor(), QColor(), QColor(),
                                [this](const QVariant& value) {
                                    const QString code = value.toString();
                                    // Choosing the language already in use does nothing.
                                    if (code != _registry.read(currentLanguageCodeProvider)->state())
                                        chooseLanguage(_registry, code);
                                });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_field);
    list()->setCursor(Qt::PointingHandCursor);

    connect(registry.read(currentLanguageCodeProvider), &HolderBase::changed, this,
            &SignInLanguageChoice::showCurrent);
    connect(_frame, &AccountFrame::paletteChanged, this, &SignInLanguageChoice::applyColors);
    bindRetranslate(this, [this] {
        _field->setLabel(contextTexts().languageSelect());
        list()->setAccessibleName(contextTexts().languageSelect());
    });
    // The signals report later changes only, so the first value and colours are set by hand.
    showCurrent();
    applyColors();
}

QComboBox* SignInLanguageChoice::list() const {
    return _field->comboBox();
}

void SignInLanguageChoice::showCurrent() {
    _field->setValue(_registry.read(currentLanguageCodeProvider)->state());
}

void SignInLanguageChoice::applyColors() {
    // Like the card's text fields.
    const QColor field = _frame->fieldColor();
    _field->setColors(field, field.lighter(110), _frame->textColor());
}
