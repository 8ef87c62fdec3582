#pragma once

#include "core/managers/json_body.h"
#include "core/managers/secret_protector.h"
#include "core/managers/token_storage.h"
#include "core/providers/work_in_flight.h"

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

class AssetLoader;
class QNetworkAccessManager;
class QNetworkReply;
class QIODevice;

// A raw HTTP answer: any status is a response, not a failure.
struct ApiResponse {
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QString text() const { return QString::fromUtf8(body); }
    // The body as a JSON object; throws ApiError when it is not one.
    QJsonObject jsonObject() const;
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

// The configuration cannot be used (unreadable, an address that is not https, a missing path):
// no request was sent, so the server's reachability is unknown.
class ApiConfigError final : public ApiError {
public:
    using ApiError::ApiError;
};

// The server was reached and began its answer, which stopped before its end (the connection
// dropped, or fewer bytes came than it announced).
class ApiCutOff final : public ApiError {
public:
    ApiCutOff();
};

// The server fell silent, before its answer began or in the middle of it, for longer than a
// request waits (the transfer time-out): it did not answer in time, which is neither a server that
// cannot be reached nor an answer cut off by a dropped connection.
class ApiNoAnswer final : public ApiError {
public:
    ApiNoAnswer();
};

// The server was reached and kept sending, but the whole exchange took longer than a request may
// (the overall limit): it was stopped, which is not a server that cannot be reached.
class ApiTooSlow final : public ApiError {
public:
    ApiTooSlow();
};

// The answer grew larger than the request allows; it was not read further.
class ApiTooLarge final : public ApiError {
public:
    ApiTooLarge();
};

// An answer written to a file as it arrives (AnswerSink) could not be written there.
class ApiAnswerNotKept final : public ApiError {
public:
    ApiAnswerNotKept(const QString& why, bool diskFull);
    bool diskFull() const { return _diskFull; }

private:
    bool _diskFull;
};

// Where an answer of status 200 goes as it arrives, instead of into the response's body, so that
// an answer of any size takes no memory; answers of another status stay in the body as usual.
struct AnswerSink {
    QIODevice* device = nullptr;
    // A longer answer is refused (ApiTooLarge).
    qint64 maxBytes = 0;
    // Set by the request: the bytes written.
    qint64 written = 0;
};

// The client ended the request itself because it is closing (finishWorkInFlight): nothing
// failed, so nobody is told and nothing is logged. Requests asked after that end so at once.
class ApiAborted final : public ApiError {
public:
    ApiAborted()
        : ApiError(QStringLiteral("The request was cancelled: the application is closing.")) {}
};

// The transport to the REST server: configuration, URLs, headers, request limits, the held
// sign-in (tokens and whom they belong to) and the one token refresh on 401. get/post/del hand
// back the raw response and fail (ApiError) only when the server cannot be reached or the
// configuration is not usable. The account flows (AccountClient) and each feature's endpoints
// are built on it.
//
// Whoever owns the client ends its requests (finishWorkInFlight) before anything that awaits them
// goes; the registry does so for the application's client. A client destroyed with requests in
// flight deletes their replies, and their awaiters never resume.
class ApiManager final : public QObject, public WorkInFlight {
    Q_OBJECT

public:
    struct Options {
        // The configuration's JSON text; none when it could not be read (every request then fails).
        std::optional<QByteArray> configJson;
        // None uses the platform's protector.
        std::shared_ptr<SecretProtector> protector;
        // None uses the documents folder's ".tolvane/tokens.json".
        QString tokenFile;
    };

    // Starts loading the configuration and the saved sign-in without waiting (ready()).
    // Over the shipped configuration, "config/api_config.json" of `assets`.
    explicit ApiManager(const AssetLoader& assets, QObject* parent = nullptr);
    explicit ApiManager(Options options, QObject* parent = nullptr);
    ~ApiManager() override;

    // Completes when the configuration, the token file and the saved tokens are loaded; throws
    // ApiConfigError when the configuration cannot be used. Every request waits for it.
    QCoro::Task<void> ready();
    bool isReady() const { return _readyState == ReadyState::Ready; }

    // Base of every URL, without its trailing "/" (empty until loaded).
    QString baseUrl() const { return _baseUrl; }
    QJsonObject config() const { return _config; }

    // Transfer time-outs: a request that hears nothing for this long fails (ApiNoAnswer).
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
    QCoro::Task<ApiResponse> request(QString method, QString path, QVariantMap query = {}, JsonBody body = {},
                                     int timeoutMs = 0, AnswerSink* sink = nullptr);
    // POST whose answer of status 200 is written to the sink as it arrives (the response's body
    // stays empty). The sink must outlive the call.
    QCoro::Task<ApiResponse> postInto(QString path, JsonBody body, AnswerSink* sink);
    // POST to the configured path `pathKey` without the bearer token and without a refresh on
    // 401: the account requests that start or stand outside a sign-in.
    QCoro::Task<ApiResponse> postUnsigned(QString pathKey, JsonBody body);

    // The path the configuration names `key` (throws ApiConfigError when it names none; valid
    // once ready).
    QString configPath(const QString& key) const;
    // Fills the placeholders of a configured path template; each value becomes one
    // percent-encoded path segment ("." and ".." are refused).
    QString fillPath(const QString& key, const QList<QPair<QString, QString>>& values) const;
    QUrl buildUrl(const QString& path, const QVariantMap& query = {}) const;

    // The held sign-in.
    std::optional<QString> accessToken() const { return _signIn.access; }
    bool hasAccessToken() const { return _signIn.access && !_signIn.access->isEmpty(); }
    bool hasRefreshToken() const { return _signIn.refresh && !_signIn.refresh->isEmpty(); }
    bool remember() const { return _signIn.remember; }
    void setRemember(bool remember) { _signIn.remember = remember; }
    // Whom the held sign-in belongs to, as it was shown when it began.
    std::optional<QString> username() const { return _signIn.username; }
    std::optional<QString> email() const { return _signIn.email; }

    // Starts a new sign-in in memory: its tokens and whom they belong to. Nothing is written
    // until saveSignIn().
    void startSignIn(QString access, QString refresh, std::optional<QString> username,
                     std::optional<QString> email);
    // Writes the held sign-in to the token file in the background (or removes the file when the
    // sign-in is not to be remembered). The sign-in goes on meanwhile; a secret store that keeps
    // the save waiting past its limit leaves the sign-in in memory for this session only.
    void saveSignIn();
    // Forgets the tokens and deletes the token file at once (or makes it unusable when it cannot
    // be deleted); saves still pending are dropped. Tells how the file was dealt with.
    TokenStorage::Cleared clearSignIn();

    // Ends the requests in flight: each awaiter resumes with ApiAborted and runs on, an answer
    // already being read is read to its end, and every later request ends with ApiAborted.
    void finishWorkInFlight() override;
    bool isClosing() const { return _closing; }
    // Requests sent whose caller has not resumed yet.
    int requestsInFlight() const { return _inFlight; }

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
    void _openConnectionAhead(const QUrl& baseUrl);
    QCoro::Task<void> _loadTokens();
    QCoro::Task<void> _saveTokens();
    QCoro::Task<void> _saveTokensWithinLimit();
    // One refresh at a time: a 401 that arrives while one runs waits for its outcome.
    QCoro::Task<bool> _refreshAccessToken();
    QCoro::Task<bool> _sendRefresh();
    QList<QPair<QByteArray, QByteArray>> _headers(bool withBearer) const;
    QCoro::Task<ApiResponse> _send(QString method, QUrl url, QList<QPair<QByteArray, QByteArray>> headers,
                                   JsonBody body, int timeoutMs, AnswerSink* sink = nullptr);
    // The overall limit of a request whose transfer time-out is `timeoutMs`.
    int _overallFor(int timeoutMs) const;
    int _timeoutFor(const QString& path) const;

    QString _baseUrl;
    QJsonObject _config;
    ReadyState _readyState = ReadyState::Loading;
    QString _readyError;
    QNetworkAccessManager* _http = nullptr;
    // The tokens, whether they are to be remembered and whom they belong to: what the token
    // file keeps.
    SavedSignIn _signIn;
    TokenStorage _tokenStorage;
    // Rises whenever the saved sign-in is replaced or cleared, so a refresh that finishes after a
    // sign-out or a new sign-in does not bring old tokens back.
    quint64 _session = 0;
    bool _refreshing = false;
    int _timeoutMs = kDefaultTimeoutMs;
    int _syncTimeoutMs = kSyncTimeoutMs;
    int _overallMs = kDefaultOverallMs;
    int _syncOverallMs = kSyncOverallMs;
    qint64 _maxAnswerBytes = kMaxAnswerBytes;
    // The replies of the requests in flight, and the steps of answers being read that wait for
    // their turn in this client's event queue.
    QList<QNetworkReply*> _replies;
    int _inFlight = 0;
    int _pendingSteps = 0;
    bool _closing = false;
};
