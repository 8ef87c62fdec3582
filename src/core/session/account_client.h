#pragma once

#include "core/managers/api_manager.h"

#include <QJsonObject>
#include <QPair>
#include <QString>
#include <optional>
#include <qcorotask.h>

// The user name and e-mail shown for a sign-in identifier: the part before "@" and the whole
// identifier when it holds "@", else the identifier and no e-mail.
QPair<QString, std::optional<QString>> splitIdentifier(const QString& identifier);

// Result of the named account operations.
struct AuthResult {
    bool success = false;
    QString message;
    bool requires2fa = false;
    std::optional<QString> nonce;
    // The client ended the request because it is closing: not a failure to tell anyone about.
    bool aborted = false;
};

// The account flows on the server: sign-in (with its second step), sign-up, the password reset
// and the checks of a held sign-in. A completed sign-in is held by the transport; writing it to
// the token file is the caller's explicit step (ApiManager::saveSignIn). Account requests never
// throw: failures come back as values.
class AccountClient final {
public:
    explicit AccountClient(ApiManager& api)
        : _api(api) {}

    QCoro::Task<AuthResult> login(QString identifier, QString password);
    QCoro::Task<AuthResult> signup(QString email, QString username, QString password);
    QCoro::Task<AuthResult> verify2fa(QString nonce, QString code);
    QCoro::Task<AuthResult> forgotPassword(QString email);

    // How the server answered a token check.
    // Aborted: the client ended the check because it is closing.
    enum class Verification { Confirmed, Refused, Unreachable, Aborted };
    QCoro::Task<Verification> verifyUserOutcome();
    QCoro::Task<bool> verifyUser();
    QCoro::Task<std::optional<QJsonObject>> userStatus();

    // Who the server says holds the sign-in: the user's id and the address it keeps for them
    // (each none when the check failed or the server did not send it).
    struct Profile {
        std::optional<QString> userId;
        std::optional<QString> email;
    };
    QCoro::Task<Profile> profile();

private:
    enum class Op { Login, Signup, Verify2fa, ForgotPassword };
    // POST of an account operation; none when no request could be sent or answered (the
    // message tells why; `aborted` is set when the client ended it because it is closing).
    QCoro::Task<std::optional<ApiResponse>> _post(QString pathKey, JsonBody body, QString* failure,
                                                  bool* aborted);
    // Reads an account answer; a completed sign-in is handed to the transport. `secret` is kept
    // out of the message.
    AuthResult _apply(Op op, const std::optional<ApiResponse>& response, const QString& failure, bool aborted,
                      const QString& name, const std::optional<QString>& email, const QString& secret);

    ApiManager& _api;
    // The identity given to the first step of a two-factor sign-in, until the second step.
    struct Identity {
        std::optional<QString> username;
        std::optional<QString> email;
    };
    std::optional<Identity> _pending;
};
