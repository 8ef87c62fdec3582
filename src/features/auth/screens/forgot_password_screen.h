#pragma once

#include "features/auth/screens/account_screen_support.h"

#include <QWidget>

class AccountFrame;
class AccountLinkRow;
class AccountPrimaryButton;
class AccountSession;
class PlainTextLabel;
class ThemedTextField;

// The password-reset request: one address, checked by the configured rules; once sent the
// screen shows the same neutral confirmation whatever the server answers.
class ForgotPasswordScreen final : public AccountScreen {
    Q_OBJECT

public:
    static inline const QString kEmailId = QStringLiteral("forgot-email-le");

    explicit ForgotPasswordScreen(Registry& registry, QWidget* parent = nullptr);

    ThemedTextField* emailField() const { return m_email; }
    AccountPrimaryButton* sendButton() const { return m_button; }
    PlainTextLabel* sentText() const { return m_sentText; }
    AccountLinkRow* backRow() const { return m_back; }
    bool sent() const { return m_sent; }

    void send();

private:
    void onFirstFrame() override;
    void registerInputs();
    void retranslate();
    void applyColors();
    void follow();

    PlainTextLabel* m_subtitle;
    ThemedTextField* m_email;
    AccountPrimaryButton* m_button;
    PlainTextLabel* m_sentText;
    AccountLinkRow* m_back;
    bool m_sent = false;
    bool m_registered = false;
};
