#pragma once

#include "core/managers/api_manager.h"
#include "core/managers/validator_manager.h"
#include "core/session/account_client.h"
#include "features/auth/providers/account_session.h"

#include <QStringList>

// The account screens' session over a real ApiManager, for view tests against the fake server:
// the same status, message and nonce steps the user's state takes, without the store and the
// device work around them.
class ApiAccountSession final : public AccountSession {
    Q_OBJECT

public:
    explicit ApiAccountSession(ApiManager& api, QObject* parent = nullptr);

    AccountView view() const override { return _view; }
    void login(const QString& identifier, const QString& password, bool remember) override;
    void verify2FA(const QString& code) override;
    void signup(const QString& email, const QString& username, const QString& password) override;
    void forgotPassword(const QString& email) override;
    void reset() override;
    ValidatorManager& validatorManager() override { return _validators; }
    bool restoring() const override { return _restoring; }

    void setView(AccountView view);
    // As a saved sign-in being restored; ending it announces restoreEnded.
    void setRestoring(bool restoring);
    // "login(identifier,password,remember)" and the like, in call order.
    QStringList calls;

private:
    void finish(const AuthResult& result, bool keepNonceOnError, AccountView::Status success);

    ApiManager& _api;
    AccountClient _account;
    ValidatorManager _validators;
    AccountView _view;
    bool _restoring = false;
};
