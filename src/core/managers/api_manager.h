#pragma once

#include "core/managers/json_body.h"
#include "core/managers/secret_protector.h"
#include "core/managers/token_storage.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <qcorotask.h>
#include <stdexcept>

class QNetworkAccessManager;

// A raw HTTP answer: any status is a response, not a failure.
struct ApiResponse {
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QString text() const { return QString::fromUtf8(body); }
};

// Raised when the server cannot be reached (no connection, refused, name resolution, time-out),
// when the configuration is not usable, or for a path that cannot be built. Its text never holds
// a token or a request body.
class ApiError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit ApiError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The user name and e-mail shown for a sign-in identifier: the part before "@" and the whole
// identifier when it holds "@", else the identifier and no e-mail.
QPair<QString, std::optional<QString>> splitIdentifier(const QString& identifier);

// Result of the named account operations.
struct AuthResult {
    bool success = false;
    QString message;
    bool requires2fa = false;
    std::optional<QString> nonce;
};

// The one client of the REST server: configuration, URLs, headers, the saved sign-in and the one
// token refresh on 401. get/post/del hand back the raw response and fail (ApiError) only when the
// server cannot be reached; the named operations report failure as values.
class ApiManager final : public QObject {
    Q_OBJECT

public:
    struct Options {
        // The configuration's JSON text; none reads "config/api_config.json" from the assets.
        std::optional<QByteArray> configJson;
        // None uses the platform's protector.
        std::shared_ptr<SecretProtector> protector;
        // None uses the documents folder's ".tolvane/tokens.json".
        QString tokenFile;
    };

    // Starts loading the configuration and the saved sign-in without waiting (ready()).
    explicit ApiManager(QObject* parent = nullptr);
    explicit ApiManager(Options options, QObject* parent = nullptr);
    ~ApiManager() override;

    // Completes when the configuration, the token file and the saved tokens are loaded; throws
    // ApiError when the configuration cannot be used. Every request waits for it.
    QCoro::Task<void> ready();
    bool isReady() const { return _readyState == ReadyState::Ready; }

    // Base of every URL, without its trailing "/" (empty until loaded).
    QString baseUrl() const { return _baseUrl; }
    QJsonObject config() const { return _config; }

    // Transfer time-outs; a request that exceeds one fails like an unreachable server.
    static constexpr int kDefaultTimeoutMs = 30'000;
    static constexpr int kSyncTimeoutMs = 120'000;
    void setTimeouts(int defaultMs, int syncMs);
    // Limits of a whole request, however steadily the server keeps sending: the transfer
    // time-out above only ends a silent one.
    static constexpr int kDefaultOverallMs = 90'000;
    static constexpr int kSyncOverallMs = 600'000;
    void setOverallLimits(int defaultMs, int syncMs);
    // Answers announced or grown larger than this are refused before they are read whole.
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024 * 1024;
    // How long a token save may wait for the secret store (nominal seconds).
    static constexpr double kTokenSaveLimitSeconds = 60;
    void setMaxAnswerBytes(qint64 bytes) { _maxAnswerBytes = bytes; }

    QCoro::Task<ApiResponse> get(QString path, QVariantMap query = {});
    QCoro::Task<ApiResponse> post(QString path, JsonBody body = {});
    // DELETE (named so because "delete" is a C++ keyword).
    QCoro::Task<ApiResponse> del(QString path);
    // The request core behind the three; the method is compared without regard to case.
    // A time limit of 0 takes the one of the path (sync or default).
    QCoro::Task<ApiResponse> _request(QString method, QString path, QVariantMap query = {},
                                      JsonBody body = {}, int timeoutMs = 0);

    // Account operations: never throw.
    QCoro::Task<AuthResult> login(QString identifier, QString password);
    QCoro::Task<AuthResult> signup(QString email, QString username, QString password);
    QCoro::Task<AuthResult> verify2fa(QString nonce, QString code);
    QCoro::Task<AuthResult> forgotPassword(QString email);

    // How the server answered a token check.
    enum class Verification { Confirmed, Refused, Unreachable };
    QCoro::Task<Verification> verifyUserOutcome();
    QCoro::Task<bool> verifyUser();
    QCoro::Task<std::optional<QJsonObject>> userStatus();

    QCoro::Task<ApiResponse> registerDevice(OrderedJsonObject payload);
    QCoro::Task<ApiResponse> getDevices();
    QCoro::Task<ApiResponse> revokeDevice(QString deviceId);
    // The chat's requests carry their own time limits (0: the default one).
    QCoro::Task<ApiResponse> getChatMessages(QString workspaceServerId, int timeoutMs = 0);
    QCoro::Task<ApiResponse> sendChatMessage(QString workspaceServerId, QString text, int timeoutMs = 0);
    QCoro::Task<ApiResponse> inviteMember(QString workspaceServerId, QString email);
    QCoro::Task<QJsonObject> checkForUpdate(QString version);

    // The saved sign-in, as held in memory.
    std::optional<QString> accessToken() const { return _accessToken; }
    bool hasAccessToken() const { return _accessToken && !_accessToken->isEmpty(); }
    bool hasRefreshToken() const { return _refreshToken && !_refreshToken->isEmpty(); }
    bool remember() const { return _remember; }
    void setRemember(bool remember) { _remember = remember; }
    std::optional<QString> username() const { return _username; }
    std::optional<QString> email() const { return _email; }

    // Forgets the tokens and deletes the token file at once (or makes it unusable when it cannot
    // be deleted); saves still pending are dropped. Tells how the file was dealt with.
    TokenStorage::Cleared _clearTokens();

    // Fills the placeholders of a configured path template; each value becomes one
    // percent-encoded path segment ("." and ".." are refused).
    QString _replace(const QString& key, const QList<QPair<QString, QString>>& values) const;
    QUrl _buildUri(const QString& path, const QVariantMap& query = {}) const;

Q_SIGNALS:
    void readyFinished();
    // The access token was set, replaced or dropped.
    void tokensChanged();
    // The server refused the refresh token: the saved sign-in has been dropped and the user has
    // to sign in again.
    void sessionExpired();
    // A token refresh ended; true when it brought a new access token.
    void refreshFinished(bool refreshed);

private:
    enum class ReadyState { Loading, Ready, Failed };
    QCoro::Task<void> _start(std::optional<QByteArray> configJson, QString tokenFile);
    QCoro::Task<void> _loadTokens();
    QCoro::Task<void> _saveTokens();
    // Sign-in finishes when the server has answered; the tokens reach the secret store after.
    void _saveTokensInBackground();
    QCoro::Task<void> _saveTokensWithinLimit();
    SavedSignIn _savedSignIn() const;
    // One refresh at a time: a 401 that arrives while one runs waits for its outcome.
    QCoro::Task<bool> _refreshAccessToken();
    QCoro::Task<bool> _sendRefresh();
    QList<QPair<QByteArray, QByteArray>> _headers(bool withBearer) const;
    QCoro::Task<ApiResponse> _send(QString method, QUrl url, QList<QPair<QByteArray, QByteArray>> headers,
                                   JsonBody body, int timeoutMs);
    // The overall limit of a request whose transfer time-out is `timeoutMs`.
    int _overallFor(int timeoutMs) const;
    // POST of an account operation: JSON headers only, no 401 handling; none when the server
    // cannot be reached or the configuration is unusable.
    QCoro::Task<std::optional<ApiResponse>> _postAccount(QString pathKey, JsonBody body);
    enum class AccountOp { Login, Signup, Verify2fa, ForgotPassword };
    // Reads an account answer into the result and the saved sign-in; *save tells whether the
    // tokens are to be written. `secret` is kept out of the message.
    AuthResult _applyAccountAnswer(AccountOp op, const std::optional<ApiResponse>& response,
                                   const QString& name, const std::optional<QString>& email,
                                   const QString& secret, bool* save);
    QString _configPath(const QString& key) const;
    int _timeoutFor(const QString& path) const;
    // Starts a new saved sign-in in memory.
    void _setSession(QString access, QString refresh);

    QString _baseUrl;
    QJsonObject _config;
    ReadyState _readyState = ReadyState::Loading;
    QString _readyError;
    QNetworkAccessManager* _http = nullptr;
    std::optional<QString> _accessToken;
    std::optional<QString> _refreshToken;
    TokenStorage _tokenStorage;
    bool _remember = false;
    std::optional<QString> _username;
    std::optional<QString> _email;
    // Rises whenever the saved sign-in is replaced or cleared, so a refresh that finishes after a
    // sign-out or a new sign-in does not bring old tokens back.
    quint64 _session = 0;
    bool _refreshing = false;
    int _timeoutMs = kDefaultTimeoutMs;
    int _syncTimeoutMs = kSyncTimeoutMs;
    int _overallMs = kDefaultOverallMs;
    int _syncOverallMs = kSyncOverallMs;
    qint64 _maxAnswerBytes = kMaxAnswerBytes;
};
