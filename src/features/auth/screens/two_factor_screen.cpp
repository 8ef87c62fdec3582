/*
 * Shows the boxes for the two-factor code and passes the code to the account session. A code
 * reaches the session in two ways: through the callback given to the digits widget, or through
 * confirm(), which the button and the widget's submitted signal share. The session's changes come
 * back through follow(), which updates the button and the frame. Leaving for the login screen
 * resets the session first.
 */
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
    : AccountScreen(
          registry, QStringLiteral("TwoFactorScreen"), [] { return QStringLiteral("Two Factor"); },
          QStringLiteral("assets/icons/ui-multi/icon-lock.svg"), QStringLiteral("auth_lock"), parent) {
    QVBoxLayout* rows = _frame->rows();

    _subtitle = addSubtitle();

    // The callback is handed the code as an argument, whereas confirm() reads it from the boxes.
    // The colours are the frame's current ones; applyColors() renews them later.
    _digits = new TwoFactorDigits(
        _frame->fieldColor(), _frame->textColor(), [this](const QString& code) { _session->verify2FA(code); },
        registry.read(clipboardProvider));
    rows->addWidget(_digits);
    connect(_digits, &TwoFactorDigits::submitted, this, &TwoFactorScreen::confirm);

    _button = new AccountPrimaryButton;
    rows->addWidget(_button);
    connect(_button, &QPushButton::clicked, this, &TwoFactorScreen::confirm);

    _back = new AccountLinkRow;
    rows->addWidget(_back);
    connect(_back, &AccountLinkRow::activated, this, &TwoFactorScreen::backToLogin);
    // The tab order leaves the code from its last box, so the digits widget must already hold at
    // least one box here.
    setTabOrder(_digits->boxes().constLast(), _button);
    setTabOrder(_button, _back->link());

    connect(_frame, &AccountFrame::paletteChanged, this, &TwoFactorScreen::applyColors);
    connect(_session, &HolderBase::changed, this, &TwoFactorScreen::follow);
    applyColors();
    bindRetranslate(this, [this] { retranslate(); });
    follow();
}

// Puts the focus in the first box, so the code can be typed without a click.
void TwoFactorScreen::onFirstFrame() {
    _digits->boxes().constFirst()->setFocus();
}

void TwoFactorScreen::retranslate() {
    const Translations& t = contextTexts();
    _frame->setTitle(t.twoFactorVerification());
    _subtitle->setText(t.twoFactorSubtitle());
    _button->setText(t.confirm());
    // Each box is read by its place in the code.
    const QList<TwoFactorDigitBox*>& boxes = _digits->boxes();
    // Places count from 1 for the listener: with six boxes, index 0 is named with (1, 6) and index
    // 5 with (6, 6).
    for (int i = 0; i < boxes.size(); ++i)
        boxes.at(i)->setAccessibleName(t.twoFactorDigit(i + 1, int(boxes.size())));
    _back->setTexts(t.backToLogin(), t.login());
}

void TwoFactorScreen::applyColors() {
    const QColor text = _frame->textColor();
    _subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(text.name(QColor::HexArgb)));
    _digits->setColors(_frame->fieldColor(), text);
    _button->setColors(_frame->fieldColor(), text);
    _back->setColors(text, _frame->linkColor());
}

void TwoFactorScreen::confirm() {
    // The digits widget's submitted signal does not pass through the button, so disabling the
    // button alone would not stop a second request.
    if (_button->isLoading())
        return;
    _session->verify2FA(_digits->code());
}

void TwoFactorScreen::follow() {
    AccountScreens::followState(this, _session->view(), _button, _frame, _handedOver);
}

void TwoFactorScreen::backToLogin() {
    // The reset comes before the login screen is constructed, so that screen is built on the
    // session as it is after the reset.
    _session->reset();
    AccountScreens::replaceWith(this, new LoginScreen(_registry));
}
