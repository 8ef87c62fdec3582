#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"
#include "core/session/account_store.h"
#include "core/session/auth_state.h"
#include "core/session/store_owner.h"

#include <QJsonObject>
#include <functional>
#include <memory>
#include <optional>
#include <qcorotask.h>

class AccountClient;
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
    ~AuthNotifier() override;

    // Restores the saved sign-in; the state is decided before it completes (a confirmed session
    // goes on to register the device and check the account's standing).
    QCoro::Task<> init();
    // Starts init() once the current synchronous work is done; restoring() holds from now on.
    void restoreLater();
    // Whether a saved sign-in is being restored: until it ends the user's state is not yet known
    // (a signed-out state may still become signed in). restoreEnded follows the decision.
    bool restoring() const { return _restoring; }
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
    // How many records signing out now would discard, as far as this device knows.
    QCoro::Task<int> countUnsyncedRecords();

    // Whose unsent changes a sign-in found in the store, when they may not be the new user's.
    enum class ForeignChanges { OtherAccount, UnknownAccount };
    // The user's answer: discard them, keep them in the account signing in (offered for changes
    // of an unknown account only), or stop the sign-in.
    enum class HandOver { Discard, Keep, Cancel };
    using ChangesQuestion = std::function<QCoro::Task<HandOver>(ForeignChanges)>;
    // Set by the account screens. Without a question, such changes are never discarded: the
    // sign-in stops instead.
    void setChangesQuestion(ChangesQuestion question) { _question = std::move(question); }

    // Awaited before a sign-in empties the store (the sync engine waits there for a running cycle
    // to end, so that nothing of the previous session is written into the emptied store).
    void setStoreGate(std::function<QCoro::Task<>()> gate) { _storeGate = std::move(gate); }

Q_SIGNALS:
    void restoreEnded();
    // This installation's id could not be kept, so the device was not registered; said once a
    // run, as every sign-in would meet the same full disk.
    void deviceIdNotKept(const QString& message);

private:
    // The restore itself; true when it ended signed in.
    QCoro::Task<bool> _restoreSavedSignIn();
    void _endRestore();
    QCoro::Task<std::optional<QString>> _readUserId();
    // Readies the store for the user: the same owner keeps it; a store nobody owned is adopted;
    // otherwise it is emptied, after asking when it holds unsent changes. Resets the cursor and
    // records the new owner. False when the user chose to stop the sign-in.
    QCoro::Task<bool> _prepareStoreFor(std::optional<QString> userId);
    // Reads the user's id and readies the store for that user; none when the sign-in stopped
    // (its tokens are dropped and the state is published).
    QCoro::Task<std::optional<std::optional<QString>>> _enterSession();
    // The server refused the session's refresh token (the tokens are gone already).
    void _endExpiredSession();
    // Ends a sign-in that cannot go on, with a message or none.
    void _abandonSignIn(const std::optional<QString>& message);
    QCoro::Task<> _loadOwner();
    void _setOwner(StoreOwner owner);
    QCoro::Task<> _afterSignIn();
    // The end every sign-in shares once the store is the user's: the signed-in state (with the
    // name and address the sign-in gave, when it gave a name), the logger's user, the success
    // record under action, then the background work.
    QCoro::Task<> _completeSignIn(std::optional<QString> userId, std::optional<QString> username,
                                  std::optional<QString> email, QString action, QJsonObject metadata);
    QCoro::Task<> _registerDevice();
    QCoro::Task<> _checkSuspension();

    // Publishes a copy of the state changed by `change`; the error message is replaced each time.
    void _publish(const std::function<void(AuthState&)>& change);
    void _publishError(const QString& message);
    void _record(const QString& action, const QJsonObject& metadata = QJsonObject());
    void _addAccount(const QString& username);
    void _applyStatus(const std::optional<QJsonObject>& status);

    ApiManager* _api;
    // The account flows over `_api`; a completed sign-in is held there.
    std::unique_ptr<AccountClient> _account;
    DeviceService* _devices;
    std::shared_ptr<AccountStore> _store;
    UserActivityLogger* _logger;
    bool _toldIdNotKept = false;
    std::function<QCoro::Task<>()> _storeGate;
    bool _restoring = false;
    bool _ownerLoaded = false;
    StoreOwner _owner;
    // Changes with every new owner, so that a sign-out finishing late does not record "nobody"
    // over the owner of a sign-in that came after it.
    quint64 _ownerGeneration = 0;
    ChangesQuestion _question;
    // The address the server gave with the user's id at the last check of the sign-in.
    std::optional<QString> _verifiedEmail;
};

extern const Provider<AuthNotifier> authProvider;
