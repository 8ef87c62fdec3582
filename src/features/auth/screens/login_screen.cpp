#include "features/auth/screens/login_screen.h"

#include "features/auth/providers/account_session.h"
#include "features/auth/screens/account_pages.h"
#include "features/auth/screens/account_screen_support.h"
#include "features/auth/screens/forgot_password_screen.h"
#include "features/auth/screens/signup_screen.h"
#include "features/auth/screens/two_factor_screen.h"
#include "features/auth/widgets/account_frame.h"
#include "features/auth/widgets/sign_in_language_choice.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/themed_text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

LoginScreen::LoginScreen(Registry& registry, QWidget* parent)
    : AccountScreen(registry, QStringLiteral("LoginScreen"), QStringLiteral("Login"),
                    QStringLiteral("assets/icons/ui-multi/icon-profile.svg"), QStringLiteral("auth_profile"),
                    parent) {
    QVBoxLayout* rows = m_frame->rows();

    m_identifier = new ThemedTextField(QString(), QColor(), QColor(), QColor());
    rows->addWidget(m_identifier);
    m_eye = new AccountEyeToggle(registry);
    m_password = new ThemedTextField(QString(), QColor(), QColor(), QColor(), std::nullopt, 1, true, m_eye);
    rows->addWidget(m_password);
    connect(m_eye, &QAbstractButton::clicked, this, [this] {
        m_eye->setTextHidden(!m_eye->textHidden());
        m_password->setObscureText(m_eye->textHidden());
    });

    auto* rememberRow = new QHBoxLayout;
    m_remember = new AccountCheckBox;
    m_forgot = new AccountLink;
    rememberRow->addWidget(m_remember);
    rememberRow->addStretch();
    rememberRow->addWidget(m_forgot);
    rows->addLayout(rememberRow);
    connect(m_forgot, &QPushButton::clicked, this, &LoginScreen::openForgotPassword);

    m_button = new AccountPrimaryButton;
    rows->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &LoginScreen::submit);

    m_signup = new AccountLinkRow;
    rows->addWidget(m_signup);
    connect(m_signup, &AccountLinkRow::activated, this, &LoginScreen::openSignup);

    auto* language = new SignInLanguageChoice(registry, m_frame);
    rows->addWidget(language);

    // The Enter key in either field submits like the button.
    connect(m_identifier->lineEdit(), &QLineEdit::returnPressed, this, &LoginScreen::submit);
    connect(m_password->lineEdit(), &QLineEdit::returnPressed, this, &LoginScreen::submit);
    setTabOrder(m_identifier->lineEdit(), m_password->lineEdit());
    setTabOrder(m_password->lineEdit(), m_eye);
    setTabOrder(m_eye, m_remember);
    setTabOrder(m_remember, m_forgot);
    setTabOrder(m_forgot, m_button);
    setTabOrder(m_button, m_signup->link());
    setTabOrder(m_signup->link(), language->list());

    connect(m_frame, &AccountFrame::paletteChanged, this, &LoginScreen::applyColors);
    connect(m_session, &HolderBase::changed, this, &LoginScreen::follow);
    applyColors();
    bindRetranslate(this, [this] { retranslate(); });
    follow();
}

void LoginScreen::onFirstFrame() {
    registerInputs();
    m_identifier->lineEdit()->setFocus();
}

void LoginScreen::registerInputs() {
    if (m_registered)
        return;
    // Marked only once every input is in: a rule set that fails to load is tried again (and
    // reported again) at the next press instead of leaving the inputs unregistered for good.
    ValidatorManager& validators = m_session->validatorManager();
    const ValidationMessageSink sink = accountMessageSink(this);
    validators.registerWidget([this] { return m_identifier->text().trimmed(); }, kIdentifierId,
                              QStringLiteral("login"), sink, QStringLiteral("login.identifier"));
    validators.registerWidget([this] { return m_password->text(); }, kPasswordId, QStringLiteral("login"),
                              sink, QStringLiteral("login.password"));
    m_registered = true;
}

void LoginScreen::retranslate() {
    const Translations& t = contextTexts();
    m_frame->setTitle(t.login());
    m_identifier->setLabel(t.usernameOrEmail());
    m_password->setLabel(t.password());
    m_remember->setText(t.rememberMe());
    m_remember->updateGeometry();
    m_forgot->setText(t.forgotPassword());
    m_button->setText(t.login());
    m_signup->setTexts(t.dontHaveAccount(), t.signup());
    // The fields show their label as the placeholder only once they are styled again.
    applyColors();
}

void LoginScreen::applyColors() {
    const QColor field = m_frame->fieldColor();
    const QColor text = m_frame->textColor();
    m_identifier->setColors(field, field.lighter(110), text);
    m_password->setColors(field, field.lighter(110), text);
    m_remember->setColor(text);
    m_forgot->setColor(m_frame->linkColor());
    m_button->setColors(field, text);
    m_signup->setColors(text, m_frame->linkColor());
}

void LoginScreen::submit() {
    if (m_button->isLoading())
        return;
    // A press before the first frame's registration has run still checks the rules.
    registerInputs();
    ValidatorManager& validators = m_session->validatorManager();
    // At most one message per attempt: the password is not checked when the identifier failed.
    if (!validators.validate(kIdentifierId).isValid)
        return;
    if (!validators.validate(kPasswordId).isValid)
        return;
    m_session->login(m_identifier->text().trimmed(), m_password->text(), m_remember->isChecked());
}

void LoginScreen::follow() {
    const AccountView view = m_session->view();
    AccountScreens::followState(this, view, m_button, m_frame, m_handedOver);
    if (!m_handedOver && view.nonce.has_value()) {
        // The server asked for a second factor: the two-factor step takes this page's place
        // after the frame. What was typed here is not kept.
        m_handedOver = true;
        QTimer::singleShot(0, this,
                           [this] { AccountScreens::replaceWith(this, new TwoFactorScreen(m_registry)); });
    }
}

void LoginScreen::openForgotPassword() {
    if (AccountPages* pages = AccountPages::of(this))
        pages->push(new ForgotPasswordScreen(m_registry));
    else
        AccountScreens::replaceWith(this, new ForgotPasswordScreen(m_registry));
}

void LoginScreen::openSignup() {
    AccountScreens::replaceWith(this, new SignupScreen(m_registry));
}
