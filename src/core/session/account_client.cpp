/*
 * Signs users in and up against the server, carries out the two-factor and forgotten-password
 * steps, and asks who is signed in. The four account operations send their fields through one
 * posting helper, which turns exceptions into a message and an abort flag, and a plain function
 * then turns the answer into an AuthResult. A login that needs a second factor leaves its identity
 * in `_pending`, where the code step picks it up. A session starts only once both tokens have been
 * accepted. The remaining calls query the server with the access token held by `_api`.
 */
#include "core/session/account_client.h"

#include "core/utils/clock.h"
#include "i18n/locale_settings.h"

#include <QDebug>
#include <QJsonDocument>

namespace {
// Shown for a failed request, and also for an answer whose body cannot be read or whose tokens are
// missing or refused.
const QString kCannotConnect = QStringLiteral("Cannot connect to server.");

// A missing key, an empty text and a value of another type all give nullopt; a number is not
// converted to text.
std::optional<QString> nonEmptyText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString() && !v.toString().isEmpty())
        return v.toString();
    return std::nullopt;
}

// A token as the server sends it; see the transport's refresh for why some are refused.
std::optional<QString> tokenText(const QJsonObject& o, const char* key) {
    // A refused token looks the same as a missing one to the caller, so no session starts with it.
    std::optional<QString> token = nonEmptyText(o, key);
    if (token && !TokenStorage::isSaneToken(*token))
        return std::nullopt;
    return token;
}

// The server's "detail" text, unless it is missing or would repeat a secret of the request.
QString detailOr(const QJsonObject& o, const QString& fallback, const QString& secret = QString()) {
    const QJsonValue v = o.value(QStringLiteral("detail"));
    if (!v.isString())
        return fallback;
    // The length test matters for short secrets: every text contains the empty string, and one or
    // two characters turn up in ordinary wording, so without it useful messages would be replaced
    // by the fallback.
    if (secret.size() >= 4 && v.toString().contains(secret))
        return fallback;
    return JsonText::quoted(v.toString());
}

// Braced lists stay out of coroutine bodies: GCC 12 mishandles their backing arrays there.
OrderedJsonObject fields(const QString& k1, const QString& v1) {
    return OrderedJsonObject{{k1, v1}};
}

OrderedJsonObject fields(const QString& k1, const QString& v1, const QString& k2, const QString& v2) {
    return OrderedJsonObject{{k1, v1}, {k2, v2}};
}

OrderedJsonObject fields(const QString& k1, const QString& v1, const QString& k2, const QString& v2,
                         const QString& k3, const QString& v3) {
    return OrderedJsonObject{{k1, v1}, {k2, v2}, {k3, v3}};
}

// The current time in milliseconds makes the address differ from one check to the next, so a cache
// on the way does not answer with an older reply.
QVariantMap cacheBuster() {
    QVariantMap q;
    q.insert(QStringLiteral("_t"), Clock::current().nowMs());
    return q;
}

// The user the server names in its answer to a token check.
QJsonObject userOf(const ApiResponse& response) {
    if (response.statusCode != 200)
        return QJsonObject();
    // A body that is not JSON, or has no "user" object, ends as an empty object rather than an
    // exception.
    return QJsonDocument::fromJson(response.body).object().value(QStringLiteral("user")).toObject();
}
} // namespace

// The name is the part before the first '@': "ann@host" gives "ann" with the email "ann@host",
// while "ann" gives "ann" and no email.
QPair<QString, std::optional<QString>> splitIdentifier(const QString& identifier) {
    if (identifier.contains(QLatin1Char('@')))
        return {identifier.section(QLatin1Char('@'), 0, 0), identifier};
    return {identifier, std::nullopt};
}

// Returns nullopt exactly when an exception ended the request; any HTTP status, errors included,
// comes back as a response. `failure` and `aborted` must not be null: they point into the awaiting
// caller's frame and are written only on failure.
QCoro::Task<std::optional<ApiResponse>> AccountClient::_post(QString pathKey, JsonBody body, QString* failure,
                                                             bool* aborted) {
    std::optional<ApiResponse> response;
    try {
        response = co_await _api.postUnsigned(pathKey, body);
    } catch (const ApiAborted& e) {
        *failure = e.message();
        *aborted = true;
        response.reset();
    } catch (const ApiConfigError& e) {
        // Nothing was sent: the user is told what is wrong, not that the server is away.
        qWarning().noquote() << "Account request not sent, the server configuration is not usable:"
                             << e.message();
        *failure = e.message();
        response.reset();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Account request failed:" << QString::fromUtf8(e.what());
        *failure = kCannotConnect;
        response.reset();
    }
    co_return response;
}

// The account operations keep their coroutine bodies to awaiting; reading the answer happens in
// a plain function.
QCoro::Task<AuthResult> AccountClient::login(QString identifier, QString password) {
    QString failure;
    bool aborted = false;
    const std::optional<ApiResponse> response =
        co_await _post(QStringLiteral("login_path"),
                       fields(QStringLiteral("username"), identifier, QStringLiteral("password"), password),
                       &failure, &aborted);
    // The password goes along as the secret, so that a server message repeating it is not shown.
    co_return _apply(Op::Login, response, failure, aborted, identifier, std::nullopt, password);
}

QCoro::Task<AuthResult> AccountClient::signup(QString email, QString username, QString password) {
    QString failure;
    bool aborted = false;
    const std::optional<ApiResponse> response =
        co_await _post(QStringLiteral("signup_path"),
                       fields(QStringLiteral("email"), email, QStringLiteral("username"), username,
                              QStringLiteral("password"), password),
                       &failure, &aborted);
    co_return _apply(Op::Signup, response, failure, aborted, username, email, password);
}

QCoro::Task<AuthResult> AccountClient::verify2fa(QString nonce, QString code) {
    QString failure;
    bool aborted = false;
    const std::optional<ApiResponse> response = co_await _post(
        QStringLiteral("verify_2fa_path"),
        fields(QStringLiteral("nonce"), nonce, QStringLiteral("otp_token"), code), &failure, &aborted);
    // No name is passed because the code step does not know it: _apply takes the identity from the
    // login before it.
    co_return _apply(Op::Verify2fa, response, failure, aborted, QString(), std::nullopt, code);
}

QCoro::Task<AuthResult> AccountClient::forgotPassword(QString email) {
    QString failure;
    bool aborted = false;
    const std::optional<ApiResponse> response = co_await _post(
        QStringLiteral("forgot_password_path"), fields(QStringLiteral("email"), email), &failure, &aborted);
    co_return _apply(Op::ForgotPassword, response, failure, aborted, QString(), email, QString());
}

// The order of the checks matters: an abort and a missing response come first, since everything
// after them dereferences `response`. Tokens are read only after the status and the two-factor
// question are settled.
AuthResult AccountClient::_apply(Op op, const std::optional<ApiResponse>& response, const QString& failure,
                                 bool aborted, const QString& name, const std::optional<QString>& email,
                                 const QString& secret) {
    if (aborted) {
        AuthResult ended{false, failure};
        ended.aborted = true;
        return ended;
    }
    if (!response)
        return AuthResult{false, failure};
    // Decided before the body is parsed, so an error page that is not JSON still gives this
    // message, and the server's own detail is not shown.
    if (op == Op::ForgotPassword && response->statusCode != 200)
        return AuthResult{false, QStringLiteral("Unable to process request.")};
    QJsonObject answer;
    try {
        answer = response->jsonObject();
    } catch (const ApiError&) {
        return AuthResult{false, kCannotConnect};
    }
    // A signup answered with 200 counts as failed, even if it carries tokens.
    const int expected = op == Op::Signup ? 201 : 200;
    if (response->statusCode != expected) {
        // Only the code step reaches the last text, since a failed password request has already
        // returned above.
        const QString fallback = op == Op::Login    ? QStringLiteral("Invalid credentials.")
                                 : op == Op::Signup ? QStringLiteral("Signup failed.")
                                                    : QStringLiteral("Invalid code.");
        return AuthResult{false, detailOr(answer, fallback, secret)};
    }
    if (op == Op::ForgotPassword)
        return AuthResult{true, detailOr(answer, QString())};

    // Held as shown, so that a restored start shows the same name.
    Identity identity{name, email};
    if (op == Op::Login) {
        const QPair<QString, std::optional<QString>> shown = splitIdentifier(name);
        identity = Identity{shown.first, shown.second};
        // Only a JSON true counts; the text "true" or the number 1 falls through to the token
        // check.
        if (answer.value(QStringLiteral("require_2fa")) == QJsonValue(true)) {
            const std::optional<QString> nonce = nonEmptyText(answer, "nonce");
            // Without the nonce the second step cannot be answered: a failure the user sees,
            // not a sign-in that silently never finishes.
            if (!nonce)
                return AuthResult{false, t().twoFactorNotStarted()};
            // The two-factor step keeps the identity given here.
            _pending = identity;
            // Success here means only that the first step passed: no session has started, and the
            // caller needs the nonce for verify2fa().
            return AuthResult{true, QStringLiteral("2FA required."), true, nonce};
        }
    }
    const std::optional<QString> access = tokenText(answer, "access");
    const std::optional<QString> refresh = tokenText(answer, "refresh");
    if (!access || !refresh)
        return AuthResult{false, kCannotConnect};
    // The second step signs in whom the first one named; without a first step here, the
    // identity held before stays.
    if (op == Op::Verify2fa)
        identity = _pending ? *_pending : Identity{_api.username(), _api.email()};
    // Cleared only on success, so after a mistyped code another attempt still finds the identity
    // from the login.
    _pending.reset();
    _api.startSignIn(*access, *refresh, identity.username, identity.email);
    return AuthResult{true, op == Op::Verify2fa ? QStringLiteral("2FA verified.") : QString()};
}

QCoro::Task<AccountClient::Verification> AccountClient::verifyUserOutcome() {
    if (!_api.hasAccessToken())
        co_return Verification::Refused;
    try {
        const ApiResponse response = co_await _api.get(QStringLiteral("auth/verify/"), cacheBuster());
        if (response.statusCode == 200)
            co_return Verification::Confirmed;
        if (response.statusCode == 401 || response.statusCode == 403)
            co_return Verification::Refused;
        // Other statuses, such as 500, say nothing about the tokens, so they are kept apart from a
        // refusal.
        co_return Verification::Unreachable;
    } catch (const ApiAborted&) {
        co_return Verification::Aborted;
    } catch (const std::exception& e) {
        qWarning().noquote() << "The sign-in could not be checked:" << QString::fromUtf8(e.what());
        co_return Verification::Unreachable;
    }
}

// False also covers an unreachable server and an aborted request; use verifyUserOutcome() where a
// refusal must be told apart.
QCoro::Task<bool> AccountClient::verifyUser() {
    if (!_api.hasAccessToken())
        co_return false;
    co_return (co_await verifyUserOutcome()) == Verification::Confirmed;
}

QCoro::Task<std::optional<QJsonObject>> AccountClient::userStatus() {
    if (!_api.hasAccessToken())
        co_return std::nullopt;
    try {
        const ApiResponse response = co_await _api.get(QStringLiteral("auth/status/"), cacheBuster());
        // A 403 is let through because its body is read as a status too, unlike in
        // verifyUserOutcome(), where it means refused.
        if (response.statusCode != 200 && response.statusCode != 403)
            co_return std::nullopt;
        co_return response.jsonObject();
    } catch (const ApiAborted&) {
        co_return std::nullopt;
    } catch (const std::exception& e) {
        qWarning().noquote() << "The account's status could not be read:" << QString::fromUtf8(e.what());
        co_return std::nullopt;
    }
}

QCoro::Task<AccountClient::Profile> AccountClient::profile() {
    Profile profile;
    try {
        const ApiResponse response = co_await _api.get(QStringLiteral("auth/verify/"), cacheBuster());
        // For a status other than 200 this is empty, so both fields below stay unset without an
        // error.
        const QJsonObject user = userOf(response);
        // The id may come as text or as a whole number: 42 and "42" both become "42".
        const QJsonValue id = user.value(QStringLiteral("id"));
        if (id.isString())
            profile.userId = id.toString();
        else if (const std::optional<qint64> number = JsonText::wholeNumber(id))
            profile.userId = QString::number(*number);
        const QJsonValue email = user.value(QStringLiteral("email"));
        if (email.isString() && !email.toString().trimmed().isEmpty())
            profile.email = email.toString().trimmed();
    } catch (const ApiAborted&) {
        // An abort is not logged, and the caller gets the same empty profile as after a failure.
        profile = Profile();
    } catch (const std::exception& e) {
        qWarning().noquote() << "The signed-in user could not be read:" << QString::fromUtf8(e.what());
        profile = Profile();
    }
    co_return profile;
}
