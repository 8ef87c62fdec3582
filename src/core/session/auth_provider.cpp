#include "core/session/auth_provider.h"

#include "core/database/database_provider.h"
#include "core/database/store_unusable_error.h"
#include "core/managers/api_manager.h"
#include "core/managers/app_managers.h"
#include "core/managers/json_body.h"
#include "core/managers/user_activity_logger.h"
#include "core/services/device_service.h"
#include "core/services/key_value_store.h"
#include "core/session/account_client.h"
#include "core/utils/clock.h"
#include "core/utils/json_text.h"
#include "core/utils/spawn.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QDebug>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

namespace {
QJsonObject meta(const QString& k1, const QJsonValue& v1) {
    QJsonObject o;
    o.insert(k1, v1);
    return o;
}

QJsonObject meta(const QString& k1, const QJsonValue& v1, const QString& k2, const QJsonValue& v2) {
    QJsonObject o = meta(k1, v1);
    o.insert(k2, v2);
    return o;
}

QJsonObject meta(const QString& k1, const QJsonValue& v1, const QString& k2, const QJsonValue& v2,
                 const QString& k3, const QJsonValue& v3) {
    QJsonObject o = meta(k1, v1, k2, v2);
    o.insert(k3, v3);
    return o;
}
} // namespace

QString toString(AuthStatus status) {
    switch (status) {
    case AuthStatus::initial:
        return QStringLiteral("AuthStatus.initial");
    case AuthStatus::loading:
        return QStringLiteral("AuthStatus.loading");
    case AuthStatus::authenticated:
        return QStringLiteral("AuthStatus.authenticated");
    case AuthStatus::unauthenticated:
        return QStringLiteral("AuthStatus.unauthenticated");
    case AuthStatus::error:
        return QStringLiteral("AuthStatus.error");
    }
    return QString();
}

AuthNotifier::AuthNotifier(ApiManager* api, DeviceService* devices, std::shared_ptr<AccountStore> store,
                           UserActivityLogger* logger, QObject* parent)
    : StateHolder<AuthState>(AuthState(), parent)
    , _api(api)
    , _account(std::make_unique<AccountClient>(*api))
    , _devices(devices)
    , _store(std::move(store))
    , _logger(logger) {
    if (_api)
        connect(_api, &ApiManager::sessionExpired, this, &AuthNotifier::_endExpiredSession);
}

AuthNotifier::~AuthNotifier() = default;

void AuthNotifier::_endExpiredSession() {
    if (state().status != AuthStatus::authenticated)
        return;
    _record(QStringLiteral("session_expired"));
    if (_logger)
        _logger->setCurrentUser(std::nullopt);
    // Signed out with the reason, on the sign-in page. The store keeps its owner and whatever
    // the server has not received yet: the same user signing in again finds it there.
    const QList<UserAccount> accounts = state().accounts;
    _publish([&accounts](AuthState& s) {
        s = AuthState();
        s.accounts = accounts;
        s.status = AuthStatus::error;
        s.errorMessage = t().sessionExpired();
    });
}

void AuthNotifier::_publish(const std::function<void(AuthState&)>& change) {
    AuthState next = state();
    next.errorMessage.reset();
    change(next);
    set(next);
}

void AuthNotifier::_record(const QString& action, const QJsonObject& metadata) {
    if (_logger)
        spawn(_logger->log(action, QStringLiteral("auth"), metadata), QStringLiteral("AuthNotifier.log"));
}

void AuthNotifier::_publishError(const QString& message) {
    _publish([&message](AuthState& s) {
        s.status = AuthStatus::error;
        s.errorMessage = message;
    });
}

void AuthNotifier::_addAccount(const QString& username) {
    _publish([&username](AuthState& s) {
        if (!s.accounts.contains(UserAccount{username}))
            s.accounts.append(UserAccount{username});
    });
}

QCoro::Task<> AuthNotifier::_loadOwner() {
    if (_ownerLoaded)
        co_return;
    StoreOwner saved = co_await StoreOwnerRecord::load();
    bool fresh = false;
    try {
        fresh = co_await _store->createdNewFile();
    } catch (const std::exception& e) {
        // A store that cannot be opened owns nothing to keep; its message comes at start.
        qWarning("The store could not be opened: %s", e.what());
    }
    if (_ownerLoaded)
        co_return;
    _ownerLoaded = true;
    _owner = saved;
    // A store this process created holds no account's records, whatever an older record says.
    if (fresh && saved.kind != StoreOwner::Kind::Nobody)
        _setOwner(StoreOwner::nobody());
}

void AuthNotifier::_setOwner(StoreOwner owner) {
    _owner = owner;
    _ownerLoaded = true;
    ++_ownerGeneration;
    spawn(StoreOwnerRecord::save(owner), QStringLiteral("AuthNotifier.owner"));
}

QCoro::Task<std::optional<QString>> AuthNotifier::_readUserId() {
    const AccountClient::Profile profile = co_await _account->profile();
    _verifiedEmail = profile.email;
    co_return profile.userId;
}

QCoro::Task<bool> AuthNotifier::_prepareStoreFor(std::optional<QString> userId) {
    co_await _loadOwner();
    // A cycle of the previous session may still be writing: the store changes hands only after it.
    if (_storeGate)
        co_await _storeGate();
    const StoreOwner owner = _owner;
    if (userId && owner.isUser(*userId)) {
        // The same user keeps the work that has not reached the server yet.
    } else if (owner.kind == StoreOwner::Kind::Nobody) {
        // Work done before anyone signed in becomes the user's and is pushed like any change.
        co_await _store->dropUntouchedDefaultWorkspace();
    } else {
        // Another user's records (or records of an account nobody recorded) are not shown to
        // this one; unsent changes among them are discarded only when the user says so.
        bool unsynced = true;
        try {
            unsynced = co_await _store->hasUnsyncedChanges();
        } catch (const StoreUnusableError&) {
            throw;
        } catch (const std::exception& e) {
            qWarning("Sign-in: could not check for unsent changes: %s", e.what());
        }
        HandOver answer = HandOver::Discard;
        if (unsynced) {
            const ForeignChanges whose = owner.kind == StoreOwner::Kind::User
                                             ? ForeignChanges::OtherAccount
                                             : ForeignChanges::UnknownAccount;
            // Not a conditional expression around co_await: GCC 12 mishandles those.
            answer = HandOver::Cancel;
            if (_question)
                answer = co_await _question(whose);
            if (answer == HandOver::Keep && whose == ForeignChanges::OtherAccount)
                answer = HandOver::Cancel;
        }
        if (answer == HandOver::Cancel)
            co_return false;
        if (answer == HandOver::Keep)
            co_await _store->dropUntouchedDefaultWorkspace();
        else
            co_await _store->clearAllData();
    }
    co_await _store->resetSyncMeta();
    _setOwner(userId ? StoreOwner::user(*userId) : StoreOwner::unknown());
    co_return true;
}

QCoro::Task<std::optional<std::optional<QString>>> AuthNotifier::_enterSession() {
    const std::optional<QString> userId = co_await _readUserId();
    std::optional<QString> failure;
    try {
        if (co_await _prepareStoreFor(userId))
            co_return std::optional<std::optional<QString>>(userId);
    } catch (const StoreUnusableError& e) {
        failure = e.kind() == StoreUnusableError::Kind::Newer ? t().storeNewerMessage(e.path())
                                                              : t().storeUnreadableMessage(e.path());
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Never left spinning: a store that cannot take the user ends the sign-in with its reason.
    _abandonSignIn(failure);
    co_return std::nullopt;
}

void AuthNotifier::_abandonSignIn(const std::optional<QString>& message) {
    _api->clearSignIn();
    if (message) {
        _publishError(*message);
        return;
    }
    _publish([](AuthState& s) {
        s.status = AuthStatus::initial;
        s.nonce.reset();
    });
}

// Background work like sync and the log upload: a failure neither holds up the sign-in nor
// interrupts the user, but it is recorded in the error log.
QCoro::Task<> AuthNotifier::_registerDevice() {
    const QPointer<AuthNotifier> self(this);
    QString failure;
    std::optional<QString> notKept;
    try {
        if (_devices)
            co_await _devices->registerCurrentDevice();
        co_return;
    } catch (const ValueNotKept& e) {
        failure = QString::fromUtf8(e.what());
        notKept = e.reason;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown exception");
    }
    const QString message = QStringLiteral("Device registration failed: ") + failure;
    if (self && notKept && !std::exchange(_toldIdNotKept, true))
        Q_EMIT deviceIdNotKept(t().deviceIdNotSaved(*notKept));
    if (self && _logger)
        spawn(_logger->logError(message, std::nullopt), QStringLiteral("AuthNotifier.registerDevice"));
    else
        qWarning().noquote() << message;
}

void AuthNotifier::_applyStatus(const std::optional<QJsonObject>& status) {
    if (!status)
        return;
    const bool banned = status->value(QStringLiteral("is_banned")) == QJsonValue(true);
    _publish([&status, banned](AuthState& s) {
        s.isBanned = banned;
        s.banReason.reset();
        s.banUntil.reset();
        if (!banned)
            return;
        const QJsonValue reason = status->value(QStringLiteral("reason"));
        if (reason.isString())
            s.banReason = reason.toString();
        const QDateTime until = QDateTime::fromString(
            status->value(QStringLiteral("banned_until")).toString(), Qt::ISODateWithMs);
        if (until.isValid())
            s.banUntil = until;
    });
}

QCoro::Task<> AuthNotifier::_checkSuspension() {
    const QPointer<AuthNotifier> self(this);
    std::optional<QJsonObject> status;
    try {
        status = co_await _account->userStatus();
    } catch (...) {
        status.reset();
    }
    if (self)
        _applyStatus(status);
}

QCoro::Task<> AuthNotifier::_afterSignIn() {
    // Both steps talk to the server in the background; the client ends them before this holder
    // goes.
    const QPointer<AuthNotifier> self(this);
    co_await _registerDevice();
    if (self)
        co_await _checkSuspension();
}

QCoro::Task<> AuthNotifier::_completeSignIn(std::optional<QString> userId, std::optional<QString> username,
                                            std::optional<QString> email, QString action,
                                            QJsonObject metadata) {
    // An address the sign-in did not give is the one the server gave with the user's id.
    if (!email)
        email = _verifiedEmail;
    _publish([&](AuthState& s) {
        s.status = AuthStatus::authenticated;
        s.nonce.reset();
        s.userId = userId;
        // The identity of this sign-in, not whoever was shown before.
        if (username) {
            s.username = username;
            s.email = email;
        }
    });
    // Set before the record, so that the success is the new user's event.
    if (_logger)
        _logger->setCurrentUser(userId);
    _record(action, metadata);
    co_await _afterSignIn();
}

QCoro::Task<> AuthNotifier::init() {
    _restoring = true;
    bool signedIn = false;
    try {
        signedIn = co_await _restoreSavedSignIn();
    } catch (...) {
        _endRestore();
        throw;
    }
    _endRestore();
    if (signedIn)
        co_await _afterSignIn();
}

void AuthNotifier::restoreLater() {
    _restoring = true;
    QTimer::singleShot(0, this, [this] { spawn(init(), QStringLiteral("AuthNotifier.init")); });
}

void AuthNotifier::_endRestore() {
    if (!_restoring)
        return;
    _restoring = false;
    Q_EMIT restoreEnded();
}

QCoro::Task<bool> AuthNotifier::_restoreSavedSignIn() {
    co_await _api->ready();
    if (!_api->hasAccessToken() || !_api->remember()) {
        set(AuthState());
        co_return false;
    }
    const AccountClient::Verification verdict = co_await _account->verifyUserOutcome();
    // The client is closing: the saved sign-in stays as it is for the next start.
    if (verdict == AccountClient::Verification::Aborted)
        co_return false;
    if (verdict == AccountClient::Verification::Refused) {
        _api->clearSignIn();
        spawn(_store->resetSyncMeta(), QStringLiteral("AuthNotifier.init"));
        set(AuthState());
        _record(QStringLiteral("init_failed"),
                meta(QStringLiteral("reason"), QStringLiteral("token_invalid")));
        co_return false;
    }

    co_await _loadOwner();
    std::optional<QString> userId;
    if (verdict == AccountClient::Verification::Confirmed) {
        userId = co_await _readUserId();
        // Tokens of another user than the store's owner never see that user's records.
        // (An owner nobody recorded is taken to be the user whose sign-in was saved here.)
        if (userId && _owner.kind == StoreOwner::Kind::User && !_owner.isUser(*userId)) {
            bool entered = false;
            try {
                entered = co_await _prepareStoreFor(userId);
            } catch (const std::exception& e) {
                qWarning("The saved sign-in could not take over the store: %s", e.what());
            }
            if (!entered) {
                _api->clearSignIn();
                set(AuthState());
                co_return false;
            }
        }
    }
    // Offline, the saved sign-in stays and the remembered owner signs the new records.
    if (!userId && _owner.kind == StoreOwner::Kind::User)
        userId = _owner.userId;
    const std::optional<QString> username = _api->username().value_or(QStringLiteral("User"));
    const std::optional<QString> email =
        _api->email() ? _api->email() : (userId ? _verifiedEmail : std::nullopt);
    _publish([&](AuthState& s) {
        s = AuthState();
        s.status = AuthStatus::authenticated;
        s.username = username;
        s.email = email;
        s.userId = userId;
    });
    if (_logger)
        _logger->setCurrentUser(userId);
    if (userId && !_owner.isUser(*userId))
        _setOwner(StoreOwner::user(*userId));
    co_return true;
}

QCoro::Task<> AuthNotifier::login(QString identifier, QString password, bool remember) {
    _api->setRemember(remember);
    _publish([](AuthState& s) { s.status = AuthStatus::loading; });
    const AuthResult result = co_await _account->login(identifier, password);
    if (result.aborted)
        co_return;

    if (!result.success) {
        const QString message = result.message;
        _publishError(message);
        _record(QStringLiteral("login_failed"),
                meta(QStringLiteral("identifier"), identifier, QStringLiteral("reason"), message));
        co_return;
    }
    if (result.requires2fa) {
        const std::optional<QString> nonce = result.nonce;
        _publish([&nonce](AuthState& s) {
            s.status = AuthStatus::initial;
            s.nonce = nonce;
        });
        _record(QStringLiteral("login_2fa_required"), meta(QStringLiteral("identifier"), identifier));
        co_return;
    }

    // Kept for the next start (when it is to be remembered) while the store gets ready.
    _api->saveSignIn();
    // Whom the sign-in is for, as the client holds it: the name shown and the e-mail, if any.
    const QString username = _api->username().value_or(QString());
    const std::optional<QString> shownEmail = _api->email();
    _addAccount(username);
    const std::optional<std::optional<QString>> entered = co_await _enterSession();
    if (!entered)
        co_return;
    co_await _completeSignIn(
        *entered, username, shownEmail, QStringLiteral("login_success"),
        meta(QStringLiteral("username"), username, QStringLiteral("rememberMe"), remember));
}

QCoro::Task<> AuthNotifier::verify2FA(QString code) {
    if (!state().nonce)
        co_return;
    const QString nonce = *state().nonce;
    _publish([](AuthState& s) { s.status = AuthStatus::loading; });
    const AuthResult result = co_await _account->verify2fa(nonce, code);
    if (result.aborted)
        co_return;
    if (!result.success) {
        const QString message = result.message;
        _publishError(message);
        _record(QStringLiteral("2fa_verify_failed"), meta(QStringLiteral("reason"), message));
        co_return;
    }
    _api->saveSignIn();
    // The identity the first step gave, as the client holds it with the new tokens.
    const std::optional<QString> username = _api->username();
    const std::optional<QString> shownEmail = _api->email();
    const std::optional<std::optional<QString>> entered = co_await _enterSession();
    if (!entered)
        co_return;
    const std::optional<QString> userId = *entered;
    co_await _completeSignIn(userId, username, shownEmail, QStringLiteral("2fa_verify_success"),
                             meta(QStringLiteral("userId"), jsonTextOrNull(userId)));
}

QCoro::Task<> AuthNotifier::signup(QString email, QString username, QString password) {
    _publish([](AuthState& s) { s.status = AuthStatus::loading; });
    const AuthResult result = co_await _account->signup(email, username, password);
    if (result.aborted)
        co_return;
    if (!result.success) {
        const QString message = result.message;
        _publishError(message);
        _record(QStringLiteral("signup_failed"),
                meta(QStringLiteral("email"), email, QStringLiteral("username"), username,
                     QStringLiteral("reason"), message));
        co_return;
    }
    _api->saveSignIn();
    _addAccount(username);
    const std::optional<std::optional<QString>> entered = co_await _enterSession();
    if (!entered)
        co_return;
    co_await _completeSignIn(*entered, username, email, QStringLiteral("signup_success"),
                             meta(QStringLiteral("username"), username, QStringLiteral("email"), email));
}

QCoro::Task<> AuthNotifier::forgotPassword(QString email) {
    _publish([](AuthState& s) { s.status = AuthStatus::loading; });
    const AuthResult result = co_await _account->forgotPassword(email);
    if (result.aborted)
        co_return;
    if (result.success) {
        _publish([](AuthState& s) { s.status = AuthStatus::initial; });
        _record(QStringLiteral("forgot_password_success"), meta(QStringLiteral("email"), email));
        co_return;
    }
    const QString message = result.message;
    _publishError(message);
    _record(QStringLiteral("forgot_password_failed"),
            meta(QStringLiteral("email"), email, QStringLiteral("reason"), message));
}

QCoro::Task<> AuthNotifier::logout() {
    const std::optional<QString> name = state().username;
    // Recorded while the leaving user still owns the events.
    _record(QStringLiteral("logout"), meta(QStringLiteral("username"), jsonTextOrNull(name)));
    if (_api->clearSignIn() == TokenStorage::Cleared::Failed && _logger) {
        spawn(_logger->logError(QStringLiteral("Sign-out: the saved sign-in could be neither removed nor "
                                               "overwritten; the next start may restore it"),
                                std::nullopt),
              QStringLiteral("AuthNotifier.logout"));
    }
    if (_logger)
        _logger->setCurrentUser(std::nullopt);
    // Until the store is empty it may still hold the leaving user's records: its owner is
    // recorded as nobody only once it is.
    const quint64 generation = ++_ownerGeneration;
    auto clear = [](AuthNotifier* self, std::shared_ptr<AccountStore> s,
                    quint64 generation) -> QCoro::Task<> {
        co_await s->resetSyncMeta();
        co_await s->clearAllData();
        if (self->_ownerGeneration == generation)
            self->_setOwner(StoreOwner::nobody());
    };
    spawn(clear(this, _store, generation), QStringLiteral("AuthNotifier.logout"));
    set(AuthState());
    co_return;
}

void AuthNotifier::reset() {
    set(AuthState());
    _record(QStringLiteral("reset"));
}

QCoro::Task<bool> AuthNotifier::hasUnsyncedChanges() {
    co_return co_await _store->hasUnsyncedChanges();
}

QCoro::Task<int> AuthNotifier::countUnsyncedRecords() {
    co_return co_await _store->countUnsyncedRecords();
}

const Provider<AuthNotifier> authProvider(QStringLiteral("authProvider"), [](Registry& registry) {
    AppManagers* managers = registry.read(appManagersProvider);
    AppDatabase* db = registry.read(databaseProvider);
    auto* notifier =
        new AuthNotifier(managers->apiManager(), managers->deviceService(),
                         std::make_shared<DatabaseAccountStore>(db), registry.read(activityLoggerProvider));
    notifier->restoreLater();
    return notifier;
});
