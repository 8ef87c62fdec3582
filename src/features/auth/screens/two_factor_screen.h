#pragma once

#include "core/providers/registry.h"

#include <QWidget>

class AccountFrame;
class AccountLinkRow;
class AccountPrimaryButton;
class AccountSession;
class PlainTextLabel;
class TwoFactorDigits;

// The two-factor step: six boxes for the authenticator's code, sent when the last box is filled
// or on Confirm; it follows the user's state on to the workspaces or back to sign-in.
class TwoFactorScreen final : public QWidget {
    Q_OBJECT

public:
    explicit TwoFactorScreen(Registry& registry, QWidget* parent = nullptr);

    AccountFrame* frame() const { return m_frame; }
    TwoFactorDigits* digits() const { return m_digits; }
    AccountPrimaryButton* confirmButton() const { return m_button; }
    AccountLinkRow* backRow() const { return m_back; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void applyColors();
    void follow();
    void confirm();
    void backToLogin();

    Registry& m_registry;
    AccountSession* m_session;
    AccountFrame* m_frame;
    PlainTextLabel* m_subtitle;
    TwoFactorDigits* m_digits;
    AccountPrimaryButton* m_button;
    AccountLinkRow* m_back;
    bool m_firstFrameDone = false;
    bool m_handedOver = false;
};
