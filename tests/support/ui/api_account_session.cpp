/*
 * Plays the account session against the API: a request notes its call, publishes a loading view
 * and starts a coroutine whose answer goes through finish(), which turns it into the next view.
 * Views are published through setView(). A login that needs a second step leaves a nonce in the
 * view, and verify2FA() sends it back with the code.
 */
#include "support/ui/api_account_session.h"

#include "core/utils/spawn.h"

ApiAccountSession::ApiAccountSession(ApiManager& api, QObject* parent)
    : AccountSession(parent)
    , _api(api)
    , _account(api) {
}

void ApiAccountSession::setRestoring(bool restoring) {
    const bool ended = _restoring && !restoring;
    // Stored before the signal, so a slot that asks restoring() sees the new value; setting false
    // twice announces nothing.
    _restoring = restoring;
    if (ended)
        Q_EMIT restoreEnded();
}

void ApiAccountSession::setView(AccountView view) {
    // An equal view is dropped, so changed() means that something differs.
    if (view == _view)
        return;
    _view = std::move(view);
    Q_EMIT changed();
}

// An error shows its message, a wanted second step returns to initial with the nonce, and any
// other success takes `success` and drops the nonce. A login with a second step thus goes loading,
// initial with nonce, loading, authenticated.
void ApiAccountSession::finish(const AuthResult& result, bool keepNonceOnError, AccountView::Status success) {
    AccountView next = _view;
    next.errorMessage.reset();
    if (!result.success) {
        next.status = AccountView::Status::error;
        next.errorMessage = result.message;
        if (!keepNonceOnError)
            next.nonce.reset();
    } else if (result.requires2fa) {
        next.status = AccountView::Status::initial;
        next.nonce = result.nonce;
    } else {
        next.status = success;
        next.nonce.reset();
    }
    setView(next);
}

namespace {
// The nonce stays in the view while a request runs.
AccountView loading(AccountView view) {
    view.status = AccountView::Status::loading;
    view.errorMessage.reset();
    return view;
}
} // namespace

void ApiAccountSession::login(const QString& identifier, const QString& password, bool remember) {
    calls << QStringLiteral("login(%1,%2,%3)")
                 .arg(identifier, password, remember ? QStringLiteral("true") : QStringLiteral("false"));
    _api.setRemember(remember);
    setView(loading(_view));
    // The lambda captures nothing: its closure is gone once the coroutine suspends, whereas
    // arguments passed by value live in the coroutine's own frame. `self` is a plain pointer, so
    // the session must outlive the request.
    spawn([](ApiAccountSession* self, QString id, QString pw) -> QCoro::Task<> {
        const AuthResult result = co_await self->_account.login(id, pw);
        // Kept for the next start, as the account holder does.
        if (result.success && !result.requires2fa)
            self->_api.saveSignIn();
        self->finish(result, false, AccountView::Status::authenticated);
    }(this, identifier, password));
}

void ApiAccountSession::verify2FA(const QString& code) {
    calls << QStringLiteral("verify2FA(%1)").arg(code);
    // Without a nonce there is no login to complete: the call is noted but nothing is sent.
    if (!_view.nonce)
        return;
    setView(loading(_view));
    spawn([](ApiAccountSession* self, QString nonce, QString code) -> QCoro::Task<> {
        const AuthResult result = co_await self->_account.verify2fa(nonce, code);
        if (result.success)
            self->_api.saveSignIn();
        // The nonce survives a refused code, so another can be tried without a new login.
        self->finish(result, true, AccountView::Status::authenticated);
    }(this, *_view.nonce, code));
}

void ApiAccountSession::signup(const QString& email, const QString& username, const QString& password) {
    calls << QStringLiteral("signup(%1,%2,%3)").arg(email, username, password);
    setView(loading(_view));
    spawn([](ApiAccountSession* self, QString email, QString username, QString password) -> QCoro::Task<> {
        const AuthResult result = co_await self->_account.signup(email, username, password);
        if (result.success)
            self->_api.saveSignIn();
        self->finish(result, false, AccountView::Status::authenticated);
    }(this, email, username, password));
}

void ApiAccountSession::forgotPassword(const QString& email) {
    calls << QStringLiteral("forgotPassword(%1)").arg(email);
    setView(loading(_view));
    spawn([](ApiAccountSession* self, QString email) -> QCoro::Task<> {
        const AuthResult result = co_await self->_account.forgotPassword(email);
        // Success signs nobody in, so the status returns to initial.
        self->finish(result, false, AccountView::Status::initial);
    }(this, email));
}

void ApiAccountSession::reset() {
    calls << QStringLiteral("reset()");
    setView(AccountView{});
}
