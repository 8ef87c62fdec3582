#pragma once

#include "features/auth/screens/account_screen_support.h"

// The password-reset request: one address, checked by the configured rules; once sent the
// screen shows the same neutral confirmation whatever the server answers.
class ForgotPasswordScreen final : public AccountScreen {
    Q_OBJECT

public:
    static inline const QString kEmailId = QStringLiteral("forgot-email-le");

    explicit ForgotPasswordScreen(Registry& registry, QWidget* parent = nullptr);

    ThemedTextField* emailField() const { return _email; }
    AccountPrimaryButton* sendButton() const { return _button; }
    PlainTextLabel* sentText() const { return _sentText; }
    AccountLinkRow* backRow() const { return _back; }
    bool sent() const { return _sent; }

    void send();

private:
    void retranslate();
    void applyColors();
    void follow();

    PlainTextLabel* _subtitle;
    ThemedTextField* _email;
    AccountPrimaryButton* _button;
    PlainTextLabel* _sentText;
    AccountLinkRow* _back;
    bool _sent = false;
};
