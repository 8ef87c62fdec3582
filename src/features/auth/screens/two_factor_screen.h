#pragma once

#include "features/auth/screens/account_screen_support.h"

class TwoFactorDigits;

// The two-factor step: six boxes for the authenticator's code, sent when the last box is filled
// or on Confirm; it follows the user's state on to the workspaces or back to sign-in.
class TwoFactorScreen final : public AccountScreen {
    Q_OBJECT

public:
    explicit TwoFactorScreen(Registry& registry, QWidget* parent = nullptr);

    TwoFactorDigits* digits() const { return _digits; }
    AccountPrimaryButton* confirmButton() const { return _button; }
    AccountLinkRow* backRow() const { return _back; }

private:
    void onFirstFrame() override;
    void retranslate();
    void applyColors();
    void follow();
    void confirm();
    void backToLogin();

    PlainTextLabel* _subtitle;
    TwoFactorDigits* _digits;
    AccountPrimaryButton* _button;
    AccountLinkRow* _back;
    bool _handedOver = false;
};
