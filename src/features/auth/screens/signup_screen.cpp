/*
 * Builds the sign-up form and turns it into a signup call on the account session. The constructor
 * lays out the fields, the agreement line, the button and the link to the login screen, then ties
 * palette changes to applyColors(), language changes to retranslate() and session changes to
 * follow(). submit() runs the registered validators, then the form's own checks, and hands the
 * values to the session; the outcome is not read there but comes back through follow(). The two
 * agreement links take their address from a config asset, so they do nothing when it names no base
 * address.
 */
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
    // The toggle is created first because the field takes it as a constructor argument; the caller
    // gets it back through the reference, to name it and to place it in the tab order.
    eye = new AccountEyeToggle(registry);
    auto* field = new ThemedTextField(QString(), QColor(), QColor(), QColor(), std::nullopt, 1, true, eye);
    // The field is the connection's context object, so the lambda is disconnected when the field
    // is destroyed and cannot use a dangling pointer to it.
    QObject::connect(eye, &QAbstractButton::clicked, field, [eye, field] {
        // The toggle changes first and the field then copies its state, so the icon and the text
        // cannot disagree. The toggle starts hidden: the first click sets it to false and calls
        // setObscureText(false), the second reverses both.
        eye->setTextHidden(!eye->textHidden());
        field->setObscureText(eye->textHidden());
    });
    return field;
}
} // namespace

// All the widgets must exist before the calls at the end of the body, because applyColors(),
// retranslate() and follow() use the members without null checks.
SignupScreen::SignupScreen(Registry& registry, QWidget* parent)
    : AccountScreen(
          registry, QStringLiteral("SignupScreen"), [] { return QStringLiteral("Sign Up"); },
          QStringLiteral("assets/icons/ui-multi/icon-profile.svg"), QStringLiteral("auth_profile"), parent) {
    QVBoxLayout* rows = _frame->rows();

    // The invalid colours are placeholders; applyColors() sets the real ones before the
    // constructor ends.
    _email = new ThemedTextField(QString(), QColor(), QColor(), QColor());
    _username = new ThemedTextField(QString(), QColor(), QColor(), QColor());
    _password = makePasswordField(registry, _passwordEye);
    _confirm = makePasswordField(registry, _confirmEye);
    for (ThemedTextField* field : {_email, _username, _password, _confirm}) {
        rows->addWidget(field);
        // Enter in any of the four fields submits the form, just as the button does.
        connect(field->lineEdit(), &QLineEdit::returnPressed, this, &SignupScreen::submit);
    }

    // Only the box ticks the agreement; the text beside it holds the two links.
    auto* agreement = new QHBoxLayout;
    agreement->setSpacing(6);
    _agree = new AccountCheckBox;
    agreement->addWidget(_agree, 0, Qt::AlignTop);
    auto* words = new QWidget;
    auto* flow = new FlowLayout(words, 4, false);
    // At its hinted height of 28 the check box draws its square from 28 / 2 - 10 = 4 pixels down,
    // so this top margin starts the words level with the square.
    flow->setContentsMargins(0, 4, 0, 0);
    _agreeText = new PlainTextLabel;
    _terms = new AccountLink;
    _andText = new PlainTextLabel;
    _privacy = new AccountLink;
    for (QWidget* piece : std::initializer_list<QWidget*>{_agreeText, _terms, _andText, _privacy})
        flow->addWidget(piece);
    agreement->addWidget(words, 1);
    rows->addLayout(agreement);
    connect(_terms, &QPushButton::clicked, this, [this] { openPage(QStringLiteral("/terms/")); });
    connect(_privacy, &QPushButton::clicked, this, [this] { openPage(QStringLiteral("/privacy/")); });

    _button = new AccountPrimaryButton;
    rows->addWidget(_button);
    connect(_button, &QPushButton::clicked, this, &SignupScreen::submit);

    _login = new AccountLinkRow;
    rows->addWidget(_login);
    connect(_login, &AccountLinkRow::activated, this,
            [this] { AccountScreens::replaceWith(this, new LoginScreen(_registry)); });

    // Each call links one pair, and each pair starts where the one before it ended. A new control
    // has to be linked to both of its neighbours, or the chain breaks there.
    setTabOrder(_email->lineEdit(), _username->lineEdit());
    setTabOrder(_username->lineEdit(), _password->lineEdit());
    setTabOrder(_password->lineEdit(), _passwordEye);
    setTabOrder(_passwordEye, _confirm->lineEdit());
    setTabOrder(_confirm->lineEdit(), _confirmEye);
    setTabOrder(_confirmEye, _agree);
    setTabOrder(_agree, _terms);
    setTabOrder(_terms, _privacy);
    setTabOrder(_privacy, _button);
    setTabOrder(_button, _login->link());
    // The ids must be the ones submit() validates. The confirmation field is left out, since its
    // one rule, being equal to the password, is checked in submit().
    setCheckedInputs(QStringLiteral("signup"),
                     {{_email, kEmailId, QStringLiteral("signup.email")},
                      {_username, kUsernameId, QStringLiteral("signup.username")},
                      {_password, kPasswordId, QStringLiteral("signup.password"), false}});

    connect(_frame, &AccountFrame::paletteChanged, this, &SignupScreen::applyColors);
    connect(_session, &HolderBase::changed, this, &SignupScreen::follow);
    applyColors();
    bindRetranslate(this, [this] { retranslate(); });
    // The signal reports only later changes, so the state the session already has is taken over by
    // hand, once everything is built.
    follow();
}

// An asset that fails to load, broken JSON, or a base_url that is absent or not a string all end
// as an empty base, and so as an empty QUrl.
QUrl SignupScreen::websitePage(const AssetLoader& assets, const QString& path) {
    bool ok = false;
    const QByteArray json = assets.load(QStringLiteral("config/website.json"), &ok);
    const QString base =
        ok ? QJsonDocument::fromJson(json).object().value(QStringLiteral("base_url")).toString() : QString();
    if (base.isEmpty())
        return {};
    QUrl url(base);
    QString prefix = url.path();
    // `path` brings its own leading slash, so the base's trailing ones are dropped: "/site/" with
    // "/terms/" gives "/site/terms/", not "/site//terms/". A bare "/" shrinks to nothing and gives
    // "/terms/".
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + path);
    return url;
}

// The visible agreement pieces are trimmed, while the accessible name joins them untrimmed,
// because no layout puts gaps into a string.
void SignupScreen::retranslate() {
    const Translations& t = contextTexts();
    _frame->setTitle(t.createAccount());
    _email->setLabel(t.email());
    _username->setLabel(t.username());
    _password->setLabel(t.password());
    _confirm->setLabel(t.confirmPassword());
    // The two eyes share a name, so each tells which field it shows.
    _passwordEye->setAccessibleDescription(t.password());
    _confirmEye->setAccessibleDescription(t.confirmPassword());
    // The pieces stand apart by the layout's spacing, which keeps the gaps in both directions.
    _agreeText->setText(t.iAgreeToThe().trimmed());
    _terms->setText(t.termsOfService());
    _andText->setText(t.andLabel().trimmed());
    _privacy->setText(t.privacyPolicy());
    // The box is read as the whole sentence beside it.
    _agree->setAccessibleName(t.iAgreeToThe() + t.termsOfService() + t.andLabel() + t.privacyPolicy());
    _button->setText(t.createAccount());
    _login->setTexts(t.alreadyHaveAccount(), t.login());
    // The fields show their label as the placeholder only once they are styled again.
    applyColors();
}

// Runs at construction, on each palette change and after each retranslation. The frame works its
// colours out anew on every call, so nothing here can go stale.
void SignupScreen::applyColors() {
    const QColor field = _frame->fieldColor();
    const QColor text = _frame->textColor();
    const QColor link = _frame->linkColor();
    for (ThemedTextField* input : {_email, _username, _password, _confirm})
        input->setColors(field, field.lighter(110), text);
    _agree->setColor(text);
    // HexArgb writes the alpha as well, so opaque white becomes #ffffffff and a translucent
    // palette colour keeps its transparency.
    const QString textRule = QStringLiteral("color: %1;").arg(text.name(QColor::HexArgb));
    _agreeText->setStyleSheet(textRule);
    _andText->setStyleSheet(textRule);
    _terms->setColor(link);
    _privacy->setColor(link);
    _button->setColors(field, text);
    _login->setColors(text, link);
}

void SignupScreen::submit() {
    // Enter in a field reaches this method even while the button is disabled, so a running request
    // has to be checked for here.
    if (_button->isLoading())
        return;
    // The configured rules first, each reporting through the sink; then the screen's own checks.
    registerInputs();
    ValidatorManager& validators = _session->validatorManager();
    // Stops at the first input that fails, in the order e-mail, user name, password, so later ones
    // are not validated until the earlier ones pass.
    for (const QString& input : {kEmailId, kUsernameId, kPasswordId}) {
        if (!validators.validate(input, this).isValid)
            return;
    }
    const Translations& t = contextTexts();
    // E-mail and user name lose their outer spaces, so one made of blanks counts as empty below.
    // The password is taken as typed, because a space may be part of it.
    const QString email = _email->text().trimmed();
    const QString username = _username->text().trimmed();
    const QString password = _password->text();
    if (email.isEmpty() || username.isEmpty() || password.isEmpty()) {
        SnackBar::show(this, t.fillAllFields());
        return;
    }
    if (password != _confirm->text()) {
        SnackBar::show(this, t.passwordsDoNotMatch());
        return;
    }
    if (!_agree->isChecked()) {
        SnackBar::show(this, t.mustAgreeToTerms());
        return;
    }
    _session->signup(email, username, password);
}

// The flag is a member, not a local, so it lasts from one session change to the next.
void SignupScreen::follow() {
    AccountScreens::followState(this, _session->view(), _button, _frame, _handedOver);
}

// The config asset is loaded again on each click; no address is kept between clicks.
void SignupScreen::openPage(const QString& path) {
    const QUrl url = websitePage(*_registry.read(assetLoaderProvider), path);
    // An address the platform cannot open is dropped without a word.
    if (url.isValid() && !url.isEmpty())
        _registry.read(urlOpenerProvider)->open(url);
}
