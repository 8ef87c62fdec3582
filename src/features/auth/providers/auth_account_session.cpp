/*
 * Adapts AuthNotifier to the AccountSession interface: requests pass down to the notifier, and its
 * state comes back translated into an AccountView. No state is cached here, so view() builds a
 * fresh copy from the notifier at each call, and the forwarded signals tell listeners when to read
 * again.
 */
#include "features/auth/providers/auth_account_session.h"

#include "core/session/auth_provider.h"
#include "core/utils/spawn.h"

AuthAccountSession::AuthAccountSession(AuthNotifier* auth, ValidatorManager* validators, QObject* parent)
    : AccountSession(parent)
    , _auth(auth)
    , _validators(validators) {
    // Signal to signal, so listeners connect to this object and need not know the notifier.
    connect(auth, &HolderBase::changed, this, &HolderBase::changed);
    connect(auth, &AuthNotifier::restoreEnded, this, &AccountSession::restoreEnded);
}

bool AuthAccountSession::restoring() const {
    return _auth->restoring();
}

AccountView AuthAccountSession::view() const {
    const AuthState& state = _auth->state();
    AccountView view;
    // Mapped case by case, so neither enum depends on the other's order; a status without a case
    // would leave the view at its default, initial.
    switch (state.status) {
    case AuthStatus::initial:
        view.status = AccountView::Status::initial;
        break;
    case AuthStatus::loading:
        view.status = AccountView::Status::loading;
        break;
    case AuthStatus::authenticated:
        view.status = AccountView::Status::authenticated;
        break;
    case AuthStatus::unauthenticated:
        view.status = AccountView::Status::unauthenticated;
        break;
    case AuthStatus::error:
        view.status = AccountView::Status::error;
        break;
    }
    view.errorMessage = state.errorMessage;
    view.nonce = state.nonce;
    return view;
}

// The screens never wait for an account request: they follow the state it publishes.
void AuthAccountSession::login(const QString& identifier, const QString& password, bool remember) {
    spawn(_auth->login(identifier, password, remember), QStringLiteral("login"));
}

void AuthAccountSession::verify2FA(const QString& code) {
    spawn(_auth->verify2FA(code), QStringLiteral("verify2FA"));
}

void AuthAccountSession::signup(const QString& email, const QString& username, const QString& password) {
    spawn(_auth->signup(email, username, password), QStringLiteral("signup"));
}

void AuthAccountSession::forgotPassword(const QString& email) {
    spawn(_auth->forgotPassword(email), QStringLiteral("forgotPassword"));
}

void AuthAccountSession::reset() {
    // Called directly: reset returns void, not a task, so there is nothing to spawn.
    _auth->reset();
}
