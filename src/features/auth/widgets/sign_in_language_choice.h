#pragma once

#include "core/providers/registry.h"

#include <QWidget>

class AccountFrame;
class QComboBox;
class ThemedDropdown;

// The interface languages as a field of the sign-in card, each under its own name, so a
// language can be picked before signing in. A pick switches the texts and is kept, like one
// made on the language page; the field follows a change made elsewhere.
class SignInLanguageChoice final : public QWidget {
    Q_OBJECT

public:
    SignInLanguageChoice(Registry& registry, AccountFrame* frame, QWidget* parent = nullptr);

    ThemedDropdown* field() const { return _field; }
    QComboBox* list() const;

private:
    void showCurrent();
    void applyColors();

    Registry& _registry;
    AccountFrame* _frame;
    ThemedDropdown* _field;
};
