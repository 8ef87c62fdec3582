#include "features/auth/screens/signup_screen.h"

#include "core/platform/url_opener.h"
#include "core/utils/asset_loader.h"
#include "features/auth/providers/account_session.h"
#include "features/auth/screens/account_screen_support.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/widgets/account_frame.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/plain_text_label.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_text_field.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// A password field with its own eye, which flips that field alone.
ThemedTextField* makePasswordField(Registry& registry, AccountEyeToggle*& eye) {
    eye = new AccountEyeToggle(registry);
    auto* field = new ThemedTextField(QString(), QColor(), QColor(), QColor(), std::nullopt, 1, true, eye);
    QObject::connect(eye, &QAbstractButton::clicked, field, [eye, field] {
        eye->setTextHidden(!eye->textHidden());
        field->setObscureText(eye->textHidden());
    });
    return field;
}
} // namespace

SignupScreen::SignupScreen(Registry& registry, QWidget* parent)
    : AccountScreen(registry, QStringLiteral("SignupScreen"), QStringLiteral("Sign Up"),
                    QStringLiteral("assets/icons/ui-multi/icon-profile.svg"), QStringLiteral("auth_profile"),
                    parent) {
    QVBoxLayout* rows = m_frame->rows();

    m_email = new ThemedTextField(QString(), QColor(), QColor(), QColor());
    m_username = new ThemedTextField(QString(), QColor(), QColor(), QColor());
    m_password = makePasswordField(registry, m_passwordEye);
    m_confirm = makePasswordField(registry, m_confirmEye);
    for (ThemedTextField* field : {m_email, m_username, m_password, m_confirm}) {
        rows->addWidget(field);
        connect(field->lineEdit(), &QLineEdit::returnPressed, this, &SignupScreen::submit);
    }

    // Only the box ticks the agreement; the text beside it holds the two links.
    auto* agreement = new QHBoxLayout;
    agreement->setSpacing(6);
    m_agree = new AccountCheckBox;
    agreement->addWidget(m_agree, 0, Qt::AlignTop);
    auto* words = new QWidget;
    auto* flow = new FlowLayout(words, 4, false);
    flow->setContentsMargins(0, 4, 0, 0);
    m_agreeText = new PlainTextLabel;
    m_terms = new AccountLink;
    m_andText = new PlainTextLabel;
    m_privacy = new AccountLink;
    for (QWidget* piece : std::initializer_list<QWidget*>{m_agreeText, m_terms, m_andText, m_privacy})
        flow->addWidget(piece);
    agreement->addWidget(words, 1);
    rows->addLayout(agreement);
    connect(m_terms, &QPushButton::clicked, this, [this] { openPage(QStringLiteral("/terms/")); });
    connect(m_privacy, &QPushButton::clicked, this, [this] { openPage(QStringLiteral("/privacy/")); });

    m_button = new AccountPrimaryButton;
    rows->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &SignupScreen::submit);

    m_login = new AccountLinkRow;
    rows->addWidget(m_login);
    connect(m_login, &AccountLinkRow::activated, this,
            [this] { AccountScreens::replaceWith(this, new LoginScreen(m_registry)); });

    setTabOrder(m_email->lineEdit(), m_username->lineEdit());
    setTabOrder(m_username->lineEdit(), m_password->lineEdit());
    setTabOrder(m_password->lineEdit(), m_passwordEye);
    setTabOrder(m_passwordEye, m_confirm->lineEdit());
    setTabOrder(m_confirm->lineEdit(), m_confirmEye);
    setTabOrder(m_confirmEye, m_agree);
    setTabOrder(m_agree, m_terms);
    setTabOrder(m_terms, m_privacy);
    setTabOrder(m_privacy, m_button);
    setTabOrder(m_button, m_login->link());

    connect(m_frame, &AccountFrame::paletteChanged, this, &SignupScreen::applyColors);
    connect(m_session, &HolderBase::changed, this, &SignupScreen::follow);
    applyColors();
    bindRetranslate(this, [this] { retranslate(); });
    follow();
}

QUrl SignupScreen::websitePage(const QString& path) {
    bool ok = false;
    const QByteArray json = AssetLoader::current().load(QStringLiteral("config/website.json"), &ok);
    const QString base =
        ok ? QJsonDocument::fromJson(json).object().value(QStringLiteral("base_url")).toString() : QString();
    if (base.isEmpty())
        return {};
    QUrl url(base);
    QString prefix = url.path();
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + path);
    return url;
}

void SignupScreen::onFirstFrame() {
    registerInputs();
    m_email->lineEdit()->setFocus();
}

void SignupScreen::registerInputs() {
    if (m_registered)
        return;
    // Marked only once every input is in: a rule set that fails to load is tried again (and
    // reported again) at the next press instead of leaving the inputs unregistered for good.
    ValidatorManager& validators = m_session->validatorManager();
    const ValidationMessageSink sink = accountMessageSink(this);
    const QString page = QStringLiteral("signup");
    validators.registerWidget([this] { return m_email->text().trimmed(); }, kEmailId, page, sink,
                              QStringLiteral("signup.email"));
    validators.registerWidget([this] { return m_username->text().trimmed(); }, kUsernameId, page, sink,
                              QStringLiteral("signup.username"));
    validators.registerWidget([this] { return m_password->text(); }, kPasswordId, page, sink,
                              QStringLiteral("signup.password"));
    m_registered = true;
}

void SignupScreen::retranslate() {
    const Translations& t = contextTexts();
    m_frame->setTitle(t.createAccount());
    m_email->setLabel(t.email());
    m_username->setLabel(t.username());
    m_password->setLabel(t.password());
    m_confirm->setLabel(t.confirmPassword());
    // The pieces stand apart by the layout's spacing, which keeps the gaps in both directions.
    m_agreeText->setText(t.iAgreeToThe().trimmed());
    m_terms->setText(t.termsOfService());
    m_andText->setText(t.andLabel().trimmed());
    m_privacy->setText(t.privacyPolicy());
    m_button->setText(t.createAccount());
    m_login->setTexts(t.alreadyHaveAccount(), t.login());
    // The fields show their label as the placeholder only once they are styled again.
    applyColors();
}

void SignupScreen::applyColors() {
    const QColor field = m_frame->fieldColor();
    const QColor text = m_frame->textColor();
    const QColor link = m_frame->linkColor();
    for (ThemedTextField* input : {m_email, m_username, m_password, m_confirm})
        input->setColors(field, field.lighter(110), text);
    m_agree->setColor(text);
    const QString textRule = QStringLiteral("color: %1;").arg(text.name(QColor::HexArgb));
    m_agreeText->setStyleSheet(textRule);
    m_andText->setStyleSheet(textRule);
    m_terms->setColor(link);
    m_privacy->setColor(link);
    m_button->setColors(field, text);
    m_login->setColors(text, link);
}

void SignupScreen::submit() {
    if (m_button->isLoading())
        return;
    // The configured rules first, each reporting through the sink; then the screen's own checks.
    registerInputs();
    ValidatorManager& validators = m_session->validatorManager();
    for (const QString& input : {kEmailId, kUsernameId, kPasswordId}) {
        if (!validators.validate(input).isValid)
            return;
    }
    const Translations& t = contextTexts();
    const QString email = m_email->text().trimmed();
    const QString username = m_username->text().trimmed();
    const QString password = m_password->text();
    if (email.isEmpty() || username.isEmpty() || password.isEmpty()) {
        SnackBar::show(this, t.fillAllFields());
        return;
    }
    if (password != m_confirm->text()) {
        SnackBar::show(this, t.passwordsDoNotMatch());
        return;
    }
    if (!m_agree->isChecked()) {
        SnackBar::show(this, t.mustAgreeToTerms());
        return;
    }
    m_session->signup(email, username, password);
}

void SignupScreen::follow() {
    AccountScreens::followState(this, m_session->view(), m_button, m_frame, m_handedOver);
}

void SignupScreen::openPage(const QString& path) {
    const QUrl url = websitePage(path);
    // An address the platform cannot open is dropped without a word.
    if (url.isValid() && !url.isEmpty())
        m_registry.read(urlOpenerProvider)->open(url);
}
