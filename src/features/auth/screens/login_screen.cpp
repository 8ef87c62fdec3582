/*
 * Collects an identifier and a password, has both checked and hands them to the session with the
 * remember-me choice. The outcome arrives through the session's changed signal: follow() shows
 * loading and failure, then moves on to the workspaces or to the two-factor step. follow() and the
 * shared followState() both use `_handedOver`, so only one of these moves is started, and only
 * once. Sign-up takes this page's place, while the password reset is pushed above it when the
 * screen sits in an AccountPages.
 */
#include "features/auth/screens/login_screen.h"

#include "features/auth/providers/account_session.h"
#include "features/auth/screens/account_pages.h"
#include "features/auth/screens/account_screen_support.h"
#include "features/auth/screens/forgot_password_screen.h"
#include "features/auth/screens/signup_screen.h"
#include "features/auth/screens/two_factor_screen.h"
#include "features/auth/widgets/account_frame.h"
#include "features/auth/widgets/sign_in_language_choice.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/themed_text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

LoginScreen::LoginScreen(Registry& registry, QWidget* parent)
    : AccountScreen(
          registry, QStringLiteral("LoginScreen"), [] { return t().login(); },
          QStringLiteral("assets/icons/ui-multi/icon-profile.svg"), QStringLiteral("auth_profile"), parent) {
    QVBoxLayout* rows = _frame->rows();

    _identifier = new ThemedTextField(QString(), QColor(), QColor(), QColor());
    rows->addWidget(_identifier);
    // The toggle has to exist before the password field, which takes it as a constructor argument.
    _eye = new AccountEyeToggle(registry);
    _password = new ThemedTextField(QString(), QColor(), QColor(), QColor(), std::nullopt, 1, true, _eye);
    rows->addWidget(_password);
    connect(_eye, &QAbstractButton::clicked, this, [this] {
        // The toggle changes first and the field then copies its state, so the two cannot drift
        // apart.
        _eye->setTextHidden(!_eye->textHidden());
        _password->setObscureText(_eye->textHidden());
    });

    auto* rememberRow = new QHBoxLayout;
    _remember = new AccountCheckBox;
    _forgot = new AccountLink;
    rememberRow->addWidget(_remember);
    rememberRow->addStretch();
    rememberRow->addWidget(_forgot);
    rows->addLayout(rememberRow);
    connect(_forgot, &QPushButton::clicked, this, &LoginScreen::openForgotPassword);

    _button = new AccountPrimaryButton;
    rows->addWidget(_button);
    connect(_button, &QPushButton::clicked, this, &LoginScreen::submit);

    _signup = new AccountLinkRow;
    rows->addWidget(_signup);
    connect(_signup, &AccountLinkRow::activated, this, &LoginScreen::openSignup);

    auto* language = new SignInLanguageChoice(registry, _frame);
    rows->addWidget(language);

    // The Enter key in either field submits like the button.
    connect(_identifier->lineEdit(), &QLineEdit::returnPressed, this, &LoginScreen::submit);
    connect(_password->lineEdit(), &QLineEdit::returnPressed, this, &LoginScreen::submit);
    // The pairs follow the page from top to bottom. A new control has to be linked on both sides,
    // or Tab reaches it out of its visual order.
    setTabOrder(_identifier->lineEdit(), _password->lineEdit());
    setTabOrder(_password->lineEdit(), _eye);
    setTabOrder(_eye, _remember);
    setTabOrder(_remember, _forgot);
    setTabOrder(_forgot, _button);
    setTabOrder(_button, _signup->link());
    setTabOrder(_signup->link(), language->list());
    // The first entry is also the one that gets the focus after the first frame. The password's
    // false makes its rule read the text as typed, just as submit() sends it: a space at either
    // end counts there, while the identifier loses it.
    setCheckedInputs(QStringLiteral("login"),
                     {{_identifier, kIdentifierId, QStringLiteral("login.identifier")},
                      {_password, kPasswordId, QStringLiteral("login.password"), false}});

    connect(_frame, &AccountFrame::paletteChanged, this, &LoginScreen::applyColors);
    connect(_session, &HolderBase::changed, this, &LoginScreen::follow);
    applyColors();
    bindRetranslate(this, [this] { retranslate(); });
    // The session may already be loading or hold a nonce when this screen is made, so its state is
    // read once here. The button and the frame must exist by then.
    follow();
}

void LoginScreen::retranslate() {
    const Translations& t = contextTexts();
    _frame->setTitle(t.login());
    _identifier->setLabel(t.usernameOrEmail());
    _password->setLabel(t.password());
    _remember->setText(t.rememberMe());
    // The new text can change the width the checkbox needs, so the layout is told to ask for its
    // size again.
    _remember->updateGeometry();
    _forgot->setText(t.forgotPassword());
    _button->setText(t.login());
    _signup->setTexts(t.dontHaveAccount(), t.signup());
    // The fields show their label as the placeholder only once they are styled again.
    applyColors();
}

void LoginScreen::applyColors() {
    const QColor field = _frame->fieldColor();
    const QColor text = _frame->textColor();
    // lighter(110) raises the colour's brightness to 110%, so a value of 200 becomes 220.
    _identifier->setColors(field, field.lighter(110), text);
    _password->setColors(field, field.lighter(110), text);
    _remember->setColor(text);
    _forgot->setColor(_frame->linkColor());
    _button->setColors(field, text);
    _signup->setColors(text, _frame->linkColor());
}

void LoginScreen::submit() {
    // Enter in a field still arrives while the button is busy, and without this check it would
    // start a second sign-in.
    if (_button->isLoading())
        return;
    // A press before the first frame's registration has run still checks the rules.
    registerInputs();
    ValidatorManager& validators = _session->validatorManager();
    // At most one message per attempt: the password is not checked when the identifier failed.
    if (!validators.validate(kIdentifierId, this).isValid)
        return;
    if (!validators.validate(kPasswordId, this).isValid)
        return;
    _session->login(_identifier->text().trimmed(), _password->text(), _remember->isChecked());
}

void LoginScreen::follow() {
    // Working on a copy keeps the state the same for both steps below, even if the session changes
    // in between.
    const AccountView view = _session->view();
    // `_handedOver` is passed by reference: when the user is signed in, the helper sets it, and
    // the two-factor branch below is skipped.
    AccountScreens::followState(this, view, _button, _frame, _handedOver);
    if (!_handedOver && view.nonce.has_value()) {
        // The server asked for a second factor: the two-factor step takes this page's place
        // after the frame. What was typed here is not kept.
        _handedOver = true;
        // follow() runs inside the session's signal, and once from the constructor, when this
        // screen may not yet be in place to be replaced. The delay lets both finish, and the call
        // is dropped if the screen is destroyed first.
        QTimer::singleShot(0, this,
                           [this] { AccountScreens::replaceWith(this, new TwoFactorScreen(_registry)); });
    }
}

// Pushing keeps this screen, with what was typed, for the way back. With no AccountPages around
// it, replaceWith() lets the navigator open the reset page over this one.
void LoginScreen::openForgotPassword() {
    if (AccountPages* pages = AccountPages::of(this))
        pages->push(new ForgotPasswordScreen(_registry));
    else
        AccountScreens::replaceWith(this, new ForgotPasswordScreen(_registry));
}

// The new screen is made without a parent; replaceWith() finds it a place or deletes it when there
// is none.
void LoginScreen::openSignup() {
    AccountScreens::replaceWith(this, new SignupScreen(_registry));
}
