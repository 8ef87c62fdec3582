#pragma once

#include "features/auth/screens/account_screen_support.h"

#include <QUrl>
#include <QWidget>

class AccountCheckBox;
class AccountEyeToggle;
class AccountFrame;
class AccountLink;
class AccountLinkRow;
class AccountPrimaryButton;
class AccountSession;
class PlainTextLabel;
class ThemedTextField;

// The sign-up screen: e-mail, user name and the password typed twice, the agreement to the
// terms and the privacy policy, then the new account is signed in.
class SignupScreen final : public AccountScreen {
    Q_OBJECT

public:
    static inline const QString kEmailId = QStringLiteral("signup-email-le");
    static inline const QString kUsernameId = QStringLiteral("signup-username-le");
    static inline const QString kPasswordId = QStringLiteral("signup-password-le");

    explicit SignupScreen(Registry& registry, QWidget* parent = nullptr);

    // The product web site's page at `path` ("/terms/", "/privacy/"); empty when the deployment
    // names no web site.
    static QUrl websitePage(const QString& path);

    ThemedTextField* emailField() const { return m_email; }
    ThemedTextField* usernameField() const { return m_username; }
    ThemedTextField* passwordField() const { return m_password; }
    ThemedTextField* confirmField() const { return m_confirm; }
    AccountEyeToggle* passwordEye() const { return m_passwordEye; }
    AccountEyeToggle* confirmEye() const { return m_confirmEye; }
    AccountCheckBox* agreeBox() const { return m_agree; }
    PlainTextLabel* agreeText() const { return m_agreeText; }
    AccountLink* termsLink() const { return m_terms; }
    AccountLink* privacyLink() const { return m_privacy; }
    AccountPrimaryButton* createButton() const { return m_button; }
    AccountLinkRow* loginRow() const { return m_login; }

    void submit();

private:
    void onFirstFrame() override;
    void registerInputs();
    void retranslate();
    void applyColors();
    void follow();
    void openPage(const QString& path);

    ThemedTextField* m_email;
    ThemedTextField* m_username;
    ThemedTextField* m_password;
    ThemedTextField* m_confirm;
    AccountEyeToggle* m_passwordEye;
    AccountEyeToggle* m_confirmEye;
    AccountCheckBox* m_agree;
    PlainTextLabel* m_agreeText;
    AccountLink* m_terms;
    PlainTextLabel* m_andText;
    AccountLink* m_privacy;
    AccountPrimaryButton* m_button;
    AccountLinkRow* m_login;
    bool m_registered = false;
    bool m_handedOver = false;
};
