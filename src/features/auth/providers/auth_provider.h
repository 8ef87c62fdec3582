#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"
#include "features/auth/providers/account_store.h"
#include "features/auth/providers/auth_state.h"

#include <QJsonObject>
#include <functional>
#include <memory>
#include <optional>
#include <qcorotask.h>

class ApiManager;
class DeviceService;
class UserActivityLogger;

// Holds the signed-in user's state: restores a saved sign-in at start, signs in (with an optional
// second factor), signs up, asks for a password reset and signs out. Every outcome is recorded in
// the activity log; account requests never throw to the screens.
class AuthNotifier final : public StateHolder<AuthState> {
    Q_OBJECT

public:
    AuthNotifier(ApiManager* api, DeviceService* devices, std::shared_ptr<AccountStore> store,
                 UserActivityLogger* logger, QObject* parent = nullptr);

    QCoro::Task<> init();
    QCoro::Task<> login(QString identifier, QString password, bool remember);
    QCoro::Task<> verify2FA(QString code);
    QCoro::Task<> signup(QString email, QString username, QString password);
    QCoro::Task<> forgotPassword(QString email);
    // Publishes the start state at once; the saved tokens are gone when it completes, the store
    // is emptied in the background.
    QCoro::Task<> logout();
    void reset();

    // Whether signing out now would discard changes the server has not received (the views ask
    // before they sign out).
    QCoro::Task<bool> hasUnsyncedChanges();

    // Awaited before a sign-in empties the store (the sync engine waits there for a running cycle
    // to end, so that nothing of the previous session is written into the emptied store).
    void setStoreGate(std::function<QCoro::Task<>()> gate) { _storeGate = std::move(gate); }

    // Preference key of the id of the user whose records the store holds.
    static const QString kStoreOwnerKey;

private:
    QCoro::Task<std::optional<QString>> _readUserId();
    // Empties the store when it holds another user's records, resets the cursor, and remembers
    // the new owner.
    QCoro::Task<> _prepareStoreFor(std::optional<QString> userId);
    // Reads the user's id and readies the store for that user.
    QCoro::Task<std::optional<QString>> _enterSession();
    QCoro::Task<> _loadOwner();
    void _setOwner(std::optional<QString> userId);
    QCoro::Task<> _afterSignIn();
    QCoro::Task<> _registerDevice();
    QCoro::Task<> _checkSuspension();

    // Publishes a copy of the state changed by `change`; the error message is replaced each time.
    void _publish(const std::function<void(AuthState&)>& change);
    void _publishError(const QString& message);
    void _record(const QString& action, const QJsonObject& metadata = QJsonObject());
    void _addAccount(const QString& username);
    void _applyStatus(const std::optional<QJsonObject>& status);

    ApiManager* _api;
    DeviceService* _devices;
    std::shared_ptr<AccountStore> _store;
    UserActivityLogger* _logger;
    std::function<QCoro::Task<>()> _storeGate;
    bool _ownerLoaded = false;
    std::optional<QString> _owner;
    // The identity given to the first step of a two-factor sign-in.
    std::optional<QString> _pendingUsername;
    std::optional<QString> _pendingEmail;
};

extern const Provider<AuthNotifier> authProvider;
