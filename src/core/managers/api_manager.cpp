#include "core/managers/api_manager.h"

#include "core/utils/api_path.h"
#include "core/utils/asset_loader.h"
#include "core/utils/delay_scale.h"
#include "core/utils/disk_full.h"
#include "core/utils/spawn.h"
#include "i18n/locale_settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDevice>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <qcoronetworkreply.h>
#include <qcorosignal.h>

// What the user is told of a failed answer, in the interface language.
ApiCutOff::ApiCutOff()
    : ApiError(t().serverAnswerCutOff()) {
}

ApiNoAnswer::ApiNoAnswer()
    : ApiError(t().serverDidNotAnswerInTime()) {
}

ApiTooSlow::ApiTooSlow()
    : ApiError(t().serverAnswerTooSlow()) {
}

ApiTooLarge::ApiTooLarge()
    : ApiError(t().serverAnswerTooLarge()) {
}

ApiAnswerNotKept::ApiAnswerNotKept(const QString& why, bool diskFull)
    : ApiError(t().serverAnswerNotWritten(why))
    , _diskFull(diskFull) {
}

namespace {
// The most of an answer the UI thread copies in one go.
constexpr qint64 kReadPiece = 256 * 1024;
// The most of an answer going to a sink that waits to be taken in. The transfer thread stops
// reading the connection beyond it until the UI thread catches up: an answer however fast holds
// no more memory than this, and a request ended meanwhile (a close) stops at once, not once the
// whole answer has been read off the connection.
constexpr qint64 kStreamBuffer = 16 * kReadPiece;

// A token as the server sends it. One far longer than any real token, or one carrying control
// characters, is refused: it would be copied into every request header and into the token file.
std::optional<QString> tokenText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString() || v.toString().isEmpty() || !TokenStorage::isSaneToken(v.toString()))
        return std::nullopt;
    return v.toString();
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString stripOneLeadingSlash(const QString& path) {
    return path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
}

// Braced lists stay out of coroutine bodies: GCC 12 mishandles their backing arrays there.
OrderedJsonObject oneField(const QString& k1, const QString& v1) {
    return OrderedJsonObject{{k1, v1}};
}

bool isSupportedMethod(const QString& verb) {
    static const QStringList supported{QStringLiteral("GET"), QStringLiteral("POST"), QStringLiteral("PUT"),
                                       QStringLiteral("DELETE")};
    return supported.contains(verb);
}

// Resumes its awaiter from the client's event queue: the UI thread draws in between, and a
// closing client can take the remaining steps itself (finishWorkInFlight). A step still queued
// when the client goes is dropped with it.
class QueuedStep {
public:
    QueuedStep(QObject* client, int& pending)
        : _client(client)
        , _pending(pending) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        ++_pending;
        QMetaObject::invokeMethod(
            _client,
            [handle, pending = &_pending] {
                --*pending;
                handle.resume();
            },
            Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}

private:
    QObject* _client;
    int& _pending;
};
} // namespace

QJsonObject ApiResponse::jsonObject() const {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        throw ApiError(QStringLiteral("The server's answer is not a JSON object."));
    return doc.object();
}

namespace {
std::optional<QByteArray> shippedApiConfig(const AssetLoader& assets) {
    bool ok = false;
    QByteArray text = assets.load(QStringLiteral("config/api_config.json"), &ok);
    return ok ? std::optional<QByteArray>(std::move(text)) : std::nullopt;
}
} // namespace

ApiManager::ApiManager(const AssetLoader& assets, QObject* parent)
    : ApiManager(Options{shippedApiConfig(assets), {}, {}}, parent) {
}

ApiManager::ApiManager(Options options, QObject* parent)
    : QObject(parent)
    , _http(new QNetworkAccessManager(this))
    , _tokenStorage(options.protector ? options.protector : SecretProtector::platformDefault()) {
    // Redirects may only stay on the same origin, so the bearer token never travels elsewhere.
    _http->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    spawn(_start(std::move(options.configJson), std::move(options.tokenFile)), QStringLiteral("ApiManager"));
}

ApiManager::~ApiManager() = default;

void ApiManager::setTimeouts(int defaultMs, int syncMs) {
    _timeoutMs = defaultMs;
    _syncTimeoutMs = syncMs;
}

void ApiManager::setOverallLimits(int defaultMs, int syncMs) {
    _overallMs = defaultMs;
    _syncOverallMs = syncMs;
}

int ApiManager::_overallFor(int timeoutMs) const {
    return timeoutMs == _syncTimeoutMs && _syncTimeoutMs != _timeoutMs ? _syncOverallMs : _overallMs;
}

QCoro::Task<void> ApiManager::_start(std::optional<QByteArray> configJson, QString tokenFile) {
    try {
        const QJsonDocument doc = QJsonDocument::fromJson(configJson.value_or(QByteArray()));
        if (!configJson || !doc.isObject())
            throw ApiConfigError(QStringLiteral("The server configuration could not be read."));
        const QJsonObject config = doc.object();
        QString base = config.value(QStringLiteral("base_url")).toString();
        const QUrl baseUrl(base);
        const bool secure = baseUrl.scheme() == QLatin1String("https");
        const bool loopback = baseUrl.scheme() == QLatin1String("http") && isLoopbackHost(baseUrl.host());
        if (!baseUrl.isValid() || baseUrl.host().isEmpty() || !(secure || loopback))
            throw ApiConfigError(QStringLiteral("The server address must use https."));
        if (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        _config = config;
        _baseUrl = base;
        _tokenStorage.init(tokenFile);
        // A saved sign-in is checked with the server as soon as it is read, which waits for the
        // secret store's key: the connection (and its TLS handshake) is opened meanwhile, and the
        // check goes out over it.
        if (QFile::exists(_tokenStorage.filePath()))
            _openConnectionAhead(baseUrl);
        co_await _loadTokens();
        _readyState = ReadyState::Ready;
    } catch (const std::exception& e) {
        _readyError = QString::fromUtf8(e.what());
        _readyState = ReadyState::Failed;
    }
    Q_EMIT readyFinished();
}

void ApiManager::_openConnectionAhead(const QUrl& baseUrl) {
    if (baseUrl.scheme() == QLatin1String("https")) {
        // Offered the protocols the requests themselves offer, so that they find this connection
        // in the manager's cache (one opened for HTTP/1.1 alone would not be theirs).
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setAllowedNextProtocols(
            {QSslConfiguration::ALPNProtocolHTTP2, QSslConfiguration::NextProtocolHttp1_1});
        _http->connectToHostEncrypted(baseUrl.host(), quint16(baseUrl.port(443)), tls);
    } else {
        _http->connectToHost(baseUrl.host(), quint16(baseUrl.port(80)));
    }
}

QCoro::Task<void> ApiManager::ready() {
    while (_readyState == ReadyState::Loading)
        co_await qCoro(this, &ApiManager::readyFinished);
    if (_readyState == ReadyState::Failed)
        throw ApiConfigError(_readyError);
}

QCoro::Task<void> ApiManager::_loadTokens() {
    const std::optional<TokenStorage::Loaded> loaded = co_await _tokenStorage.load();
    if (!loaded && _tokenStorage.keptForLater()) {
        // The secret store is not at hand this time: this session starts signed out and the
        // file waits for a start at which it is.
        co_return;
    }
    if (loaded)
        _signIn = loaded->signIn;
    if (!_signIn.remember) {
        _signIn = SavedSignIn();
        _tokenStorage.clear();
        co_return;
    }
    // Tokens an older version kept in the clear are read this once and written back protected
    // (or not at all when protection is unavailable).
    if (loaded && loaded->hadPlainValues)
        co_await _saveTokens();
    if (hasAccessToken())
        Q_EMIT tokensChanged();
}

QCoro::Task<void> ApiManager::_saveTokens() {
    if (!_signIn.remember) {
        // A sign-in that is not to be remembered leaves nothing on disk.
        _tokenStorage.clear();
        co_return;
    }
    // A copy: the held sign-in may change while the save waits for the secret store.
    const SavedSignIn signIn = _signIn;
    co_await _tokenStorage.save(signIn);
}

void ApiManager::saveSignIn() {
    spawn(_saveTokensWithinLimit(), QStringLiteral("token save"));
}

QCoro::Task<void> ApiManager::_saveTokensWithinLimit() {
    QCoro::Task<void> saving = _saveTokens();
    // The save has asked the protector by now; when a keyring prompt or a hung service keeps
    // it waiting past the limit, its late answer writes nothing and the sign-in stays in
    // memory for this session.
    const quint64 generation = _tokenStorage.lastSaveGeneration();
    auto finished = std::make_shared<bool>(false);
    QTimer::singleShot(DelayScale::seconds(kTokenSaveLimitSeconds), this, [this, finished, generation] {
        if (!*finished)
            _tokenStorage.abandonSave(generation);
    });
    co_await std::move(saving);
    *finished = true;
}

void ApiManager::finishWorkInFlight() {
    _closing = true;
    // abort() finishes a reply at once: its awaiter resumes inside the call with ApiAborted.
    const QList<QNetworkReply*> replies = _replies;
    for (QNetworkReply* reply : replies) {
        if (_replies.contains(reply) && !reply->isFinished())
            reply->abort();
    }
    while (_pendingSteps > 0)
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

TokenStorage::Cleared ApiManager::clearSignIn() {
    ++_session;
    _signIn = SavedSignIn();
    const TokenStorage::Cleared cleared = _tokenStorage.clear();
    Q_EMIT tokensChanged();
    return cleared;
}

void ApiManager::startSignIn(QString access, QString refresh, std::optional<QString> username,
                             std::optional<QString> email) {
    ++_session;
    _signIn.access = std::move(access);
    _signIn.refresh = std::move(refresh);
    _signIn.username = std::move(username);
    _signIn.email = std::move(email);
    Q_EMIT tokensChanged();
}

QString ApiManager::configPath(const QString& key) const {
    const QJsonValue v = _config.value(key);
    if (!v.isString())
        throw ApiConfigError(QStringLiteral("The server configuration has no ") + key + QLatin1Char('.'));
    return v.toString();
}

QString ApiManager::fillPath(const QString& key, const QList<QPair<QString, QString>>& values) const {
    QString path = configPath(key);
    for (const QPair<QString, QString>& entry : values) {
        const QString& name = entry.first;
        const QString& value = entry.second;
        if (value.isEmpty() || value == QLatin1String(".") || value == QLatin1String(".."))
            throw ApiError(QStringLiteral("Invalid path segment for ") + name + QLatin1Char('.'));
        path.replace(QLatin1Char('{') + name + QLatin1Char('}'), ApiPath::encodeSegment(value));
    }
    return path;
}

QUrl ApiManager::buildUrl(const QString& path, const QVariantMap& query) const {
    QUrl url(_baseUrl + QLatin1Char('/') + stripOneLeadingSlash(path));
    if (!query.isEmpty()) {
        QByteArray q;
        for (auto it = query.constBegin(); it != query.constEnd(); ++it) {
            if (!q.isEmpty())
                q += '&';
            q += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value().toString());
        }
        url.setQuery(QString::fromLatin1(q));
    }
    return url;
}

int ApiManager::_timeoutFor(const QString& path) const {
    return stripOneLeadingSlash(path).startsWith(QLatin1String("sync/")) ? _syncTimeoutMs : _timeoutMs;
}

QList<QPair<QByteArray, QByteArray>> ApiManager::_headers(bool withBearer) const {
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
    if (withBearer && hasAccessToken())
        headers.append({"Authorization", "Bearer " + _signIn.access->toUtf8()});
    return headers;
}

QCoro::Task<ApiResponse> ApiManager::_send(QString method, QUrl url,
                                           QList<QPair<QByteArray, QByteArray>> headers, JsonBody body,
                                           int timeoutMs, AnswerSink* sink) {
    if (_closing)
        throw ApiAborted();
    ++_inFlight;
    const auto resumed = qScopeGuard([this] { --_inFlight; });
    QNetworkRequest request(url);
    for (const QPair<QByteArray, QByteArray>& header : headers)
        request.setRawHeader(header.first, header.second);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    QNetworkReply* raw = nullptr;
    if (method == QLatin1String("GET"))
        raw = _http->get(request);
    else if (method == QLatin1String("POST"))
        raw = _http->post(request, body.text());
    else if (method == QLatin1String("PUT"))
        raw = _http->put(request, body.text());
    else if (body.isNone())
        raw = _http->deleteResource(request);
    else
        raw = _http->sendCustomRequest(request, method.toLatin1(), body.text());
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        raw, [](QNetworkReply* r) { r->deleteLater(); });
    _replies.append(raw);
    if (sink) {
        // Held back from its first byte. The network module hands the limit to the transfer thread
        // only once the request has started, which for a request with a body it does from this
        // thread's event queue: started here, the limit reaches the transfer right behind the
        // request, before its answer is read. Set once the status is known, as it was, the
        // transfer read on unchecked until this thread took the status up, and at loopback speed
        // a busy moment of the UI thread is hundreds of megabytes.
        QCoreApplication::sendPostedEvents(raw, QEvent::MetaCall);
        raw->setReadBufferSize(kStreamBuffer);
    }

    // Ended from the event loop rather than inside the signal, so that the awaiting coroutine
    // never resumes in the middle of a timer's or the reply's own emission.
    enum class Cut { None, OverTime, TooLarge, NotKept };
    Cut cut = Cut::None;
    const auto stop = [&cut, r = reply.get()](Cut why) {
        if (cut != Cut::None || r->isFinished())
            return;
        cut = why;
        QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    QTimer overall;
    overall.setSingleShot(true);
    connect(&overall, &QTimer::timeout, reply.get(), [&stop] { stop(Cut::OverTime); });
    overall.start(_overallFor(timeoutMs));
    const qint64 memoryCap = _maxAnswerBytes;
    // An answer of status 200 goes to the sink, when there is one, as it arrives.
    const auto streaming = [sink, r = reply.get()] {
        return sink && r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    };
    const auto capNow = [&streaming, sink, memoryCap] { return streaming() ? sink->maxBytes : memoryCap; };
    QString notKept;
    bool notKeptForSpace = false;
    // Writes what arrived to the sink; false (and the request cut) when it cannot be written.
    const auto drain = [&, r = reply.get()] {
        QByteArray piece;
        while (r->bytesAvailable() > 0) {
            piece = r->read(kReadPiece);
            if (piece.isEmpty())
                break;
            if (sink->written + piece.size() > sink->maxBytes) {
                stop(Cut::TooLarge);
                return false;
            }
            if (!DiskFull::writeAll(*sink->device, piece.constData(), piece.size())) {
                notKept = sink->device->errorString();
                const auto* file = qobject_cast<QFileDevice*>(sink->device);
                notKeptForSpace = file && DiskFull::refused(*file);
                stop(Cut::NotKept);
                return false;
            }
            sink->written += piece.size();
        }
        return true;
    };
    if (sink)
        sink->written = 0;
    const QMetaObject::Connection onMetaData =
        connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(),
                [&stop, &capNow, &streaming, sink, r = reply.get()] {
                    const QVariant announced = r->header(QNetworkRequest::ContentLengthHeader);
                    if (announced.isValid() && announced.toLongLong() > capNow())
                        stop(Cut::TooLarge);
                    // An answer kept in memory is read only once it has all arrived: never held back.
                    // One that goes to the sink is held back again after a redirect, whose new
                    // transfer starts unlimited.
                    if (sink)
                        r->setReadBufferSize(streaming() ? kStreamBuffer : 0);
                });
    // An answer kept in memory is not read before the end, so what is available is all that
    // arrived (the progress signal is throttled and may come only once the whole answer is in).
    const QMetaObject::Connection onData =
        connect(reply.get(), &QNetworkReply::readyRead, reply.get(),
                [&stop, &capNow, &streaming, &drain, &cut, r = reply.get()] {
                    if (cut != Cut::None)
                        return;
                    if (streaming())
                        drain();
                    else if (r->bytesAvailable() > capNow())
                        stop(Cut::TooLarge);
                });
    // The reply outlives this call until its deferred delete, and an aborted one may still report
    // what its network thread had sent: nothing reaches the handlers above once they are gone.
    const auto unwatched = qScopeGuard([&onMetaData, &onData] {
        QObject::disconnect(onMetaData);
        QObject::disconnect(onData);
    });
    co_await reply.get();
    _replies.removeOne(raw);
    overall.stop();
    if (_closing && reply->error() == QNetworkReply::OperationCanceledError)
        throw ApiAborted();

    if (cut == Cut::OverTime)
        throw ApiTooSlow();
    if (cut == Cut::TooLarge)
        throw ApiTooLarge();
    if (cut == Cut::NotKept)
        throw ApiAnswerNotKept(notKept, notKeptForSpace);
    // Nothing here cut the request, so only the transfer time-out can have: the server fell
    // silent, whether before its status line or after it.
    if (reply->error() == QNetworkReply::OperationCanceledError ||
        reply->error() == QNetworkReply::TimeoutError)
        throw ApiNoAnswer();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw ApiError(reply->errorString());
    ApiResponse response;
    response.statusCode = status.toInt();
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    // A large answer is taken a piece at a time, letting the UI thread draw in between: one copy
    // of megabytes into fresh memory would hold it for tens of milliseconds. Meanwhile the reply
    // is this call's alone, so that the client going away cannot delete it under the loop.
    reply->setParent(nullptr);
    const bool toSink = streaming();
    if (toSink && !drain()) {
        if (cut == Cut::NotKept)
            throw ApiAnswerNotKept(notKept, notKeptForSpace);
        throw ApiTooLarge();
    }
    if (!toSink)
        response.body.reserve(reply->bytesAvailable());
    while (!toSink && reply->bytesAvailable() > 0) {
        const qint64 have = response.body.size();
        const qint64 piece = qMin(kReadPiece, reply->bytesAvailable());
        response.body.resize(have + piece);
        const qint64 read = reply->read(response.body.data() + have, piece);
        response.body.resize(have + qMax<qint64>(read, 0));
        if (read <= 0)
            break;
        if (reply->bytesAvailable() > 0)
            co_await QueuedStep(this, _pendingSteps);
    }
    // A network error after the status line (the first hundred codes are the transport's own),
    // or fewer bytes than announced, means a cut-off answer, never a short one.
    // Answers that carry no body by definition (204, 304) may still announce a length.
    const int error = int(reply->error());
    const bool transportError = error > 0 && error < 100 && error != QNetworkReply::InsecureRedirectError &&
                                error != QNetworkReply::TooManyRedirectsError;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool decoded = !reply->rawHeader("Content-Encoding").isEmpty();
    const bool bodiless =
        response.statusCode == 204 || response.statusCode == 304 || response.statusCode < 200;
    const qint64 received = toSink ? sink->written : response.body.size();
    if (transportError ||
        (announced.isValid() && !decoded && !bodiless && announced.toLongLong() != received))
        throw ApiCutOff();
    co_return response;
}

QCoro::Task<ApiResponse> ApiManager::request(QString method, QString path, QVariantMap query, JsonBody body,
                                             int timeoutMs, AnswerSink* sink) {
    co_await ready();
    const QString verb = method.toUpper();
    if (!isSupportedMethod(verb))
        throw ApiError(QStringLiteral("Method ") + method + QStringLiteral(" not supported"));
    const QUrl url = buildUrl(path, query);
    if (verb == QLatin1String("GET"))
        body = JsonBody();
    const int timeout = timeoutMs > 0 ? timeoutMs : _timeoutFor(path);

    ApiResponse first = co_await _send(verb, url, _headers(true), body, timeout, sink);
    if (first.statusCode == 401 && hasRefreshToken()) {
        const bool refreshed = co_await _refreshAccessToken();
        if (_closing)
            throw ApiAborted();
        if (refreshed)
            co_return co_await _send(verb, url, _headers(true), body, timeout, sink);
    }
    co_return first;
}

QCoro::Task<ApiResponse> ApiManager::postInto(QString path, JsonBody body, AnswerSink* sink) {
    co_return co_await request(QStringLiteral("POST"), std::move(path), {}, std::move(body), 0, sink);
}

QCoro::Task<ApiResponse> ApiManager::get(QString path, QVariantMap query) {
    co_return co_await request(QStringLiteral("GET"), std::move(path), std::move(query));
}

QCoro::Task<ApiResponse> ApiManager::post(QString path, JsonBody body) {
    co_return co_await request(QStringLiteral("POST"), std::move(path), {}, std::move(body));
}

QCoro::Task<ApiResponse> ApiManager::del(QString path) {
    co_return co_await request(QStringLiteral("DELETE"), std::move(path));
}

QCoro::Task<bool> ApiManager::_refreshAccessToken() {
    if (_refreshing) {
        // Every request that met the expired token waits for the one refresh already asked.
        const bool refreshed = co_await qCoro(this, &ApiManager::refreshFinished);
        co_return refreshed;
    }
    _refreshing = true;
    bool refreshed = false;
    try {
        refreshed = co_await _sendRefresh();
    } catch (...) {
        refreshed = false;
    }
    _refreshing = false;
    Q_EMIT refreshFinished(refreshed);
    co_return refreshed;
}

QCoro::Task<bool> ApiManager::_sendRefresh() {
    if (!hasRefreshToken())
        co_return false;
    const quint64 session = _session;
    try {
        const QUrl url = buildUrl(configPath(QStringLiteral("token_refresh_path")));
        const JsonBody body(oneField(QStringLiteral("refresh"), *_signIn.refresh));
        const ApiResponse response =
            co_await _send(QStringLiteral("POST"), url, _headers(false), body, _timeoutMs);
        if ((response.statusCode == 401 || response.statusCode == 403) && session == _session) {
            // The refresh token itself is refused: asking again with it can only be refused
            // again, so the sign-in ends here, once, instead of at every later request.
            clearSignIn();
            Q_EMIT sessionExpired();
            co_return false;
        }
        if (response.statusCode != 200)
            co_return false;
        const std::optional<QString> access = tokenText(response.jsonObject(), "access");
        // An answer without a usable token, or one that arrives after the sign-in it belongs to
        // was replaced or ended, changes nothing.
        if (!access || session != _session)
            co_return false;
        _signIn.access = access;
        Q_EMIT tokensChanged();
        saveSignIn();
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

QCoro::Task<ApiResponse> ApiManager::postUnsigned(QString pathKey, JsonBody body) {
    co_await ready();
    const QUrl url = buildUrl(configPath(pathKey));
    co_return co_await _send(QStringLiteral("POST"), url, _headers(false), body, _timeoutMs);
}
