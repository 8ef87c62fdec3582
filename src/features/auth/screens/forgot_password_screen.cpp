#include "features/auth/screens/forgot_password_screen.h"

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
    : AccountScreen(registry, QStringLiteral("ForgotPasswordScreen"), QStringLiteral("Forgot Password"),
                    QStringLiteral("assets/icons/ui-multi/icon-lock.svg"), QStringLiteral("auth_lock"),
                    parent) {
    QVBoxLayout* rows = m_frame->rows();

    m_subtitle = addSubtitle();

    m_email = new ThemedTextField(QString(), QColor(), QColor(), QColor());
    rows->addWidget(m_email);
    connect(m_email->lineEdit(), &QLineEdit::returnPressed, this, &ForgotPasswordScreen::send);

    m_button = new AccountPrimaryButton;
    rows->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &ForgotPasswordScreen::send);

    m_sentText = new PlainTextLabel;
    m_sentText->setObjectName(QStringLiteral("resetLinkSent"));
    m_sentText->setWordWrap(true);
    m_sentText->setAlignment(Qt::AlignCenter);
    m_sentText->setStyleSheet(QStringLiteral("color: %1;").arg(kSentColor.name()));
    m_sentText->hide();
    rows->addWidget(m_sentText);

    m_back = new AccountLinkRow;
    rows->addWidget(m_back);
    // The sign-in screen that opened this page stays beneath the new one.
    connect(m_back, &AccountLinkRow::activated, this,
            [this] { AccountScreens::replaceWith(this, new LoginScreen(m_registry)); });
    setTabOrder(m_email->lineEdit(), m_button);
    setTabOrder(m_button, m_back->link());

    connect(m_frame, &AccountFrame::paletteChanged, this, &ForgotPasswordScreen::applyColors);
    connect(m_session, &HolderBase::changed, this, &ForgotPasswordScreen::follow);
    applyColors();
    bindRetranslate(this, [this] { retranslate(); });
    follow();
}

void ForgotPasswordScreen::onFirstFrame() {
    registerInputs();
    m_email->lineEdit()->setFocus();
}

void ForgotPasswordScreen::registerInputs() {
    if (m_registered)
        return;
    // Marked only once every input is in: a rule set that fails to load is tried again (and
    // reported again) at the next press instead of leaving the inputs unregistered for good.
    m_session->validatorManager().registerWidget([this] { return m_email->text().trimmed(); }, kEmailId,
                                                 QStringLiteral("forgot_password"), accountMessageSink(this),
                                                 QStringLiteral("forgot_password.email"));
    m_registered = true;
}

void ForgotPasswordScreen::retranslate() {
    const Translations& t = contextTexts();
    m_frame->setTitle(t.forgotPassword());
    m_subtitle->setText(t.forgotPasswordSubtitle());
    m_email->setLabel(t.email());
    m_button->setText(t.sendResetLink());
    m_sentText->setText(t.resetLinkSent());
    m_back->setTexts(t.backToLogin(), t.login());
    // The fields show their label as the placeholder only once they are styled again.
    applyColors();
}

void ForgotPasswordScreen::applyColors() {
    const QColor field = m_frame->fieldColor();
    const QColor text = m_frame->textColor();
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(text.name(QColor::HexArgb)));
    m_email->setColors(field, field.lighter(110), text);
    m_button->setColors(field, text);
    m_back->setColors(text, m_frame->linkColor());
}

void ForgotPasswordScreen::send() {
    if (m_sent || m_button->isLoading())
        return;
    registerInputs();
    if (!m_session->validatorManager().validate(kEmailId).isValid)
        return;
    m_session->forgotPassword(m_email->text().trimmed());
    // The confirmation stands at once and says nothing about whether the address exists.
    m_sent = true;
    m_email->hide();
    m_button->hide();
    m_sentText->show();
    m_back->link()->setFocus();
}

void ForgotPasswordScreen::follow() {
    m_button->setLoading(m_session->view().status == AccountView::Status::loading);
}
