#pragma once

#include "features/auth/screens/account_screen_support.h"

#include <QUrl>

class AssetLoader;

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
    static QUrl websitePage(const AssetLoader& assets, const QString& path);

    ThemedTextField* emailField() const { return _email; }
    ThemedTextField* usernameField() const { return _username; }
    ThemedTextField* passwordField() const { return _password; }
    ThemedTextField* confirmField() const { return _confirm; }
    AccountEyeToggle* passwordEye() const { return _passwordEye; }
    AccountEyeToggle* confirmEye() const { return _confirmEye; }
    AccountCheckBox* agreeBox() const { return _agree; }
    PlainTextLabel* agreeText() const { return _agreeText; }
    AccountLink* termsLink() const { return _terms; }
    AccountLink* privacyLink() const { return _privacy; }
    AccountPrimaryButton* createButton() const { return _button; }
    AccountLinkRow* loginRow() const { return _login; }

    void submit();

private:
    void retranslate();
    void applyColors();
    void follow();
    void openPage(const QString& path);

    ThemedTextField* _email;
    ThemedTextField* _username;
    ThemedTextField* _password;
    ThemedTextField* _confirm;
    AccountEyeToggle* _passwordEye;
    AccountEyeToggle* _confirmEye;
    AccountCheckBox* _agree;
    PlainTextLabel* _agreeText;
    AccountLink* _terms;
    PlainTextLabel* _andText;
    AccountLink* _privacy;
    AccountPrimaryButton* _button;
    AccountLinkRow* _login;
    bool _handedOver = false;
};
