#pragma once

#include "core/managers/validator_manager.h"
#include "core/providers/registry.h"
#include "core/providers/state_holder.h"

#include <QString>
#include <optional>

// What the account screens follow of the signed-in user's state.
struct AccountView {
    enum class Status { initial, loading, authenticated, unauthenticated, error };
    Status status = Status::initial;
    std::optional<QString> errorMessage;
    std::optional<QString> nonce;

    bool operator==(const AccountView&) const = default;
};

// The account operations the screens start and the state they watch; `changed` emits on every
// new state. The screens never await an operation: they learn the outcome from view().
class AccountSession : public HolderBase {
    Q_OBJECT

public:
    using HolderBase::HolderBase;

    virtual AccountView view() const = 0;
    virtual void login(const QString& identifier, const QString& password, bool remember) = 0;
    virtual void verify2FA(const QString& code) = 0;
    virtual void signup(const QString& email, const QString& username, const QString& password) = 0;
    virtual void forgotPassword(const QString& email) = 0;
    virtual void reset() = 0;

    // The validation rules the sign-in, sign-up and password-reset forms register with.
    virtual ValidatorManager& validatorManager() = 0;

    // Whether a saved sign-in is being restored, so that the user's state is not known yet;
    // restoreEnded follows once it is.
    virtual bool restoring() const { return false; }

Q_SIGNALS:
    void restoreEnded();
};

// The session the account screens use: the user's state (authProvider) with the shared
// validation rules; tests put their own in place with Registry::override.
extern const Provider<AccountSession> accountSessionProvider;
