#pragma once

#include "features/auth/screens/account_screen_support.h"

// The sign-in screen: identifier and password, checked by the configured rules and handed to
// the session; it follows the user's state on to the two-factor step or to the workspaces.
class LoginScreen final : public AccountScreen {
    Q_OBJECT

public:
    static inline const QString kIdentifierId = QStringLiteral("login-identifier-le");
    static inline const QString kPasswordId = QStringLiteral("login-password-le");

    explicit LoginScreen(Registry& registry, QWidget* parent = nullptr);

    ThemedTextField* identifierField() const { return _identifier; }
    ThemedTextField* passwordField() const { return _password; }
    AccountEyeToggle* eye() const { return _eye; }
    AccountCheckBox* rememberMe() const { return _remember; }
    AccountLink* forgotLink() const { return _forgot; }
    AccountPrimaryButton* loginButton() const { return _button; }
    AccountLinkRow* signupRow() const { return _signup; }

    void submit();

private:
    void retranslate();
    void applyColors();
    void follow();
    void openForgotPassword();
    void openSignup();

    ThemedTextField* _identifier;
    ThemedTextField* _password;
    AccountEyeToggle* _eye;
    AccountCheckBox* _remember;
    AccountLink* _forgot;
    AccountPrimaryButton* _button;
    AccountLinkRow* _signup;
    bool _handedOver = false;
};
