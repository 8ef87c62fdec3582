/*
 * Takes an email address, has it checked by the validator and passes it to the session, then swaps
 * the field and the button for a confirmation. A click and the Enter key both lead to send(), the
 * one place where the request starts. `_sent` only goes from false to true, so another request
 * needs a new screen. The session's changes come back through follow(), which touches nothing but
 * the button's loading state.
 */
#include "features/auth/screens/forgot_password_screen.h"

#include "core/utils/color_utils.h"
#include "features/auth/providers/account_session.h"
#include "features/auth/screens/account_screen_support.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/widgets/account_frame.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/plain_text_label.h"
#include "shared/widgets/themed_text_field.h"

#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QColor kSentColor(0x4C, 0xAF, 0x50);
}

ForgotPasswordScreen::ForgotPasswordScreen(Registry& registry, QWidget* parent)
    : AccountScreen(
          registry, QStringLiteral("ForgotPasswordScreen"), [] { return QStringLiteral("Forgot Password"); },
          QStringLiteral("assets/icons/ui-multi/icon-lock.svg"), QStringLiteral("auth_lock"), parent) {
    QVBoxLayout* rows = _frame->rows();

    _subtitle = addSubtitle();

    // The field is built blank; retranslate() gives it its label and applyColors() its colours.
    _email = new ThemedTextField(QString(), QColor(), QColor(), QColor());
    rows->addWidget(_email);
    connect(_email->lineEdit(), &QLineEdit::returnPressed, this, &ForgotPasswordScreen::send);

    _button = new AccountPrimaryButton;
    rows->addWidget(_button);
    connect(_button, &QPushButton::clicked, this, &ForgotPasswordScreen::send);

    _sentText = new PlainTextLabel;
    _sentText->setObjectName(QStringLiteral("resetLinkSent"));
    _sentText->setWordWrap(true);
    _sentText->setAlignment(Qt::AlignCenter);
    _sentText->hide();
    rows->addWidget(_sentText);

    _back = new AccountLinkRow;
    rows->addWidget(_back);
    // The sign-in screen that opened this page stays beneath the new one.
    connect(_back, &AccountLinkRow::activated, this,
            [this] { AccountScreens::replaceWith(this, new LoginScreen(_registry)); });
    // Each call puts the second widget right after the first, so the chain has to be built from
    // front to back.
    setTabOrder(_email->lineEdit(), _button);
    setTabOrder(_button, _back->link());
    // The id must be the one send() validates. The rule reads the text trimmed, by the default of
    // CheckedInput, which matches what send() passes on.
    setCheckedInputs(QStringLiteral("forgot_password"),
                     {{_email, kEmailId, QStringLiteral("forgot_password.email")}});

    connect(_frame, &AccountFrame::paletteChanged, this, &ForgotPasswordScreen::applyColors);
    connect(_session, &HolderBase::changed, this, &ForgotPasswordScreen::follow);
    applyColors();
    bindRetranslate(this, [this] { retranslate(); });
    // The session may already be loading when the screen opens, and the signal reports later
    // changes only.
    follow();
}

void ForgotPasswordScreen::retranslate() {
    const Translations& t = contextTexts();
    _frame->setTitle(t.forgotPassword());
    _subtitle->setText(t.forgotPasswordSubtitle());
    _email->setLabel(t.email());
    _button->setText(t.sendResetLink());
    _sentText->setText(t.resetLinkSent());
    _back->setTexts(t.backToLogin(), t.login());
    // The fields show their label as the placeholder only once they are styled again.
    applyColors();
}

void ForgotPasswordScreen::applyColors() {
    const QColor field = _frame->fieldColor();
    const QColor text = _frame->textColor();
    // HexArgb keeps the colour's alpha, which a plain name() would drop.
    _subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(text.name(QColor::HexArgb)));
    _email->setColors(field, field.lighter(110), text);
    _button->setColors(field, text);
    _back->setColors(text, _frame->linkColor());
    // The confirmation's green, as far as it must move to read on the card.
    _sentText->setStyleSheet(cssTextColorRule(readableOn(_frame->cardColor(), kSentColor)));
}

void ForgotPasswordScreen::send() {
    // Enter in the field reaches this method without going through the button, so the guard
    // against a second request stands here.
    if (_sent || _button->isLoading())
        return;
    // This does nothing if the first frame has already registered the field.
    registerInputs();
    if (!_session->validatorManager().validate(kEmailId, this).isValid)
        return;
    _session->forgotPassword(_email->text().trimmed());
    // The confirmation stands at once and says nothing about whether the address exists.
    _sent = true;
    _email->hide();
    _button->hide();
    _sentText->show();
    // The focused field or button has just been hidden, so the focus is placed on the link that
    // leads back.
    _back->link()->setFocus();
}

// Only the loading state is taken over. An error from the server is not shown here, which keeps
// the confirmation neutral.
void ForgotPasswordScreen::follow() {
    _button->setLoading(_session->view().status == AccountView::Status::loading);
}
