/*
 * Declares an AccountSession that keeps no user state of its own and relies on the notifier and
 * validation rules handed to its constructor.
 */
#pragma once

#include "features/auth/providers/account_session.h"

class AuthNotifier;

// The account screens' session over the signed-in user's state and the shared validation rules.
class AuthAccountSession final : public AccountSession {
    Q_OBJECT

public:
    AuthAccountSession(AuthNotifier* auth, ValidatorManager* validators, QObject* parent = nullptr);

    AccountView view() const override;
    void login(const QString& identifier, const QString& password, bool remember) override;
    void verify2FA(const QString& code) override;
    void signup(const QString& email, const QString& username, const QString& password) override;
    void forgotPassword(const QString& email) override;
    void reset() override;
    ValidatorManager& validatorManager() override { return *_validators; }
    bool restoring() const override;

private:
    // Neither pointer is deleted here, so both objects must outlive the session's use;
    // validatorManager() returns a reference, so _validators must not be null.
    AuthNotifier* _auth;
    ValidatorManager* _validators;
};
