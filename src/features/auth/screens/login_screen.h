#pragma once

#include "features/auth/screens/account_screen_support.h"

#include <QWidget>

class AccountCheckBox;
class AccountEyeToggle;
class AccountFrame;
class AccountLink;
class AccountLinkRow;
class AccountPrimaryButton;
class AccountSession;
class ThemedTextField;

// The sign-in screen: identifier and password, checked by the configured rules and handed to
// the session; it follows the user's state on to the two-factor step or to the workspaces.
class LoginScreen final : public AccountScreen {
    Q_OBJECT

public:
    static inline const QString kIdentifierId = QStringLiteral("login-identifier-le");
    static inline const QString kPasswordId = QStringLiteral("login-password-le");

    explicit LoginScreen(Registry& registry, QWidget* parent = nullptr);

    ThemedTextField* identifierField() const { return m_identifier; }
    ThemedTextField* passwordField() const { return m_password; }
    AccountEyeToggle* eye() const { return m_eye; }
    AccountCheckBox* rememberMe() const { return m_remember; }
    AccountLink* forgotLink() const { return m_forgot; }
    AccountPrimaryButton* loginButton() const { return m_button; }
    AccountLinkRow* signupRow() const { return m_signup; }

    void submit();

private:
    void onFirstFrame() override;
    void registerInputs();
    void retranslate();
    void applyColors();
    void follow();
    void openForgotPassword();
    void openSignup();

    ThemedTextField* m_identifier;
    ThemedTextField* m_password;
    AccountEyeToggle* m_eye;
    AccountCheckBox* m_remember;
    AccountLink* m_forgot;
    AccountPrimaryButton* m_button;
    AccountLinkRow* m_signup;
    bool m_registered = false;
    bool m_handedOver = false;
};
