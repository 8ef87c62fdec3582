#pragma once

#include "features/auth/screens/account_screen_support.h"

#include <QWidget>

class AccountFrame;
class AccountLinkRow;
class AccountPrimaryButton;
class AccountSession;
class PlainTextLabel;
class TwoFactorDigits;

// The two-factor step: six boxes for the authenticator's code, sent when the last box is filled
// or on Confirm; it follows the user's state on to the workspaces or back to sign-in.
class TwoFactorScreen final : public AccountScreen {
    Q_OBJECT

public:
    explicit TwoFactorScreen(Registry& registry, QWidget* parent = nullptr);

    TwoFactorDigits* digits() const { return m_digits; }
    AccountPrimaryButton* confirmButton() const { return m_button; }
    AccountLinkRow* backRow() const { return m_back; }

private:
    void onFirstFrame() override;
    void retranslate();
    void applyColors();
    void follow();
    void confirm();
    void backToLogin();

    PlainTextLabel* m_subtitle;
    TwoFactorDigits* m_digits;
    AccountPrimaryButton* m_button;
    AccountLinkRow* m_back;
    bool m_handedOver = false;
};
