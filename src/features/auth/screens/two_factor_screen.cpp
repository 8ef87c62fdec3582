#include "features/auth/screens/two_factor_screen.h"

#include "core/platform/clipboard.h"
#include "features/auth/providers/account_session.h"
#include "features/auth/screens/account_screen_support.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/widgets/account_frame.h"
#include "features/auth/widgets/two_factor_digits.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/plain_text_label.h"

#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

TwoFactorScreen::TwoFactorScreen(Registry& registry, QWidget* parent)
    : AccountScreen(registry, QStringLiteral("TwoFactorScreen"), QStringLiteral("Two Factor"),
                    QStringLiteral("assets/icons/ui-multi/icon-lock.svg"), QStringLiteral("auth_lock"),
                    parent) {
    QVBoxLayout* rows = m_frame->rows();

    m_subtitle = addSubtitle();

    m_digits = new TwoFactorDigits(
        m_frame->fieldColor(), m_frame->textColor(),
        [this](const QString& code) { m_session->verify2FA(code); }, registry.read(clipboardProvider));
    rows->addWidget(m_digits);
    connect(m_digits, &TwoFactorDigits::submitted, this, &TwoFactorScreen::confirm);

    m_button = new AccountPrimaryButton;
    rows->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &TwoFactorScreen::confirm);

    m_back = new AccountLinkRow;
    rows->addWidget(m_back);
    connect(m_back, &AccountLinkRow::activated, this, &TwoFactorScreen::backToLogin);
    setTabOrder(m_digits->boxes().constLast(), m_button);
    setTabOrder(m_button, m_back->link());

    connect(m_frame, &AccountFrame::paletteChanged, this, &TwoFactorScreen::applyColors);
    connect(m_session, &HolderBase::changed, this, &TwoFactorScreen::follow);
    applyColors();
    bindRetranslate(this, [this] { retranslate(); });
    follow();
}

void TwoFactorScreen::onFirstFrame() {
    m_digits->boxes().constFirst()->setFocus();
}

void TwoFactorScreen::retranslate() {
    const Translations& t = contextTexts();
    m_frame->setTitle(t.twoFactorVerification());
    m_subtitle->setText(t.twoFactorSubtitle());
    m_button->setText(t.confirm());
    m_back->setTexts(t.backToLogin(), t.login());
}

void TwoFactorScreen::applyColors() {
    const QColor text = m_frame->textColor();
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(text.name(QColor::HexArgb)));
    m_digits->setColors(m_frame->fieldColor(), text);
    m_button->setColors(m_frame->fieldColor(), text);
    m_back->setColors(text, m_frame->linkColor());
}

void TwoFactorScreen::confirm() {
    if (m_button->isLoading())
        return;
    m_session->verify2FA(m_digits->code());
}

void TwoFactorScreen::follow() {
    AccountScreens::followState(this, m_session->view(), m_button, m_frame, m_handedOver);
}

void TwoFactorScreen::backToLogin() {
    m_session->reset();
    AccountScreens::replaceWith(this, new LoginScreen(m_registry));
}
