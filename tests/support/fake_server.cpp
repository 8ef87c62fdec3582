/*
 * Runs an HTTP server on the loopback interface that plays the application's backend for tests. A
 * request is logged and announced, then matched against the scripted answers; without a match the
 * built-in routes answer from users, tokens, devices, chats and other records held in memory. The
 * account routes are tried first, then the content routes, which hand synchronisation requests to
 * `_sync`. A script can also hold a request until the test releases it, drop the connection or
 * send raw bytes piece by piece. Scripts are used in the order they were added, so a test sets
 * them up before the request arrives.
 */
#include "support/fake_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QMetaObject>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

namespace {
// Removed from recorded paths, so tests and routes write "auth/login/" for "/api/auth/login/". A
// path outside the prefix keeps its leading slash.
const QString kPrefix = QStringLiteral("/api/");

// These upper-case names are what scripts are matched against, which is why the scripting methods
// upper-case the method they are given.
QString methodName(QHttpServerRequest::Method m) {
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options:
        return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch:
        return QStringLiteral("PATCH");
    default:
        return QStringLiteral("OTHER");
    }
}

// Reads the system time directly, so moving a FakeClock does not change the timestamps the server
// hands out.
QString isoNow() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QJsonObject detail(const QString& text) {
    return QJsonObject{{QStringLiteral("detail"), text}};
}
} // namespace

// An empty body, one that does not parse, or one that is neither an object nor an array gives a
// null value.
QJsonValue RecordedRequest::json() const {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue();
}

// The scheme is matched with its exact case and one space; the token is what follows those seven
// characters. Without such a header the result is empty, which caller() treats as not signed in.
QString RecordedRequest::bearer() const {
    const QByteArray auth = header("authorization");
    if (!auth.startsWith("Bearer "))
        return QString();
    return QString::fromUtf8(auth.mid(7));
}

namespace {
// A responder whose connection is gone must not be destroyed (it would write to it): it is kept
// to the end of the process, where the leak checker still sees it owned. Only held requests whose
// client gave up end here, a few per test.
template <typename Held> void park(std::unique_ptr<Held> held) {
    // Allocated with new and never deleted: a plain static vector would destroy the responders at
    // exit, which is what parking them avoids.
    static auto* const parked = new std::vector<std::unique_ptr<Held>>;
    // Nothing reads the request after this, so its body and headers are released while the
    // responder stays.
    held->request = RecordedRequest();
    parked->push_back(std::move(held));
}
} // namespace

// A request waiting for releaseHeld(). The responder is the way to answer it later, and the
// recorded request lets the built-in routes run at that time.
struct FakeServer::Held {
    explicit Held(QHttpServerResponder&& r)
        : responder(std::move(r)) {}
    QHttpServerResponder responder;
    // Turns null when the connection object is deleted, which is how releaseHeld() and the
    // destructor know that the client is gone.
    QPointer<QTcpSocket> socket;
    RecordedRequest request;
};

FakeServer::FakeServer(QObject* parent)
    : QAbstractHttpServer(parent) {
    // Port 0 lets the system pick a free port, so several servers can run side by side; baseUrl()
    // tells which one it was.
    listenOn(QHostAddress::LocalHost, 0);
    // Lets the sync store turn a user id into a name without holding the user list itself. An
    // unknown id gives an empty name.
    _sync.userName = [this](const QString& id) {
        for (const auto& u : _users) {
            if (u->id == id)
                return u->username;
        }
        return QString();
    };
}

// Requests whose connection still exists are destroyed together with the server; the others are
// parked first, since destroying their responders would write to a deleted socket. Parking leaves
// a null pointer in the list, which is harmless to destroy.
FakeServer::~FakeServer() {
    for (auto& held : _held) {
        if (!held->socket)
            park(std::move(held));
    }
}

// listen() returns the port it bound, or 0 on failure. The port of the latest call is the one
// baseUrl() names.
bool FakeServer::listenOn(const QHostAddress& address, quint16 port) {
    _port = listen(address, port);
    return _port != 0;
}

// The closing slash matters: relative paths such as "devices/" are resolved below /api/ and would
// replace that last segment without it.
QUrl FakeServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(_port));
}

// The client's configuration, with paths relative to base_url. They have to agree with the routes
// in accounts() and content(): a changed path here needs the same change there. The client fills
// in the names in braces, so workspace 7 gives "workspaces/7/chat/".
QJsonObject FakeServer::apiConfig() const {
    return QJsonObject{
        {QStringLiteral("base_url"), baseUrl().toString()},
        {QStringLiteral("login_path"), QStringLiteral("auth/login/")},
        {QStringLiteral("signup_path"), QStringLiteral("auth/signup/")},
        {QStringLiteral("verify_2fa_path"), QStringLiteral("auth/2fa/verify/")},
        {QStringLiteral("forgot_password_path"), QStringLiteral("auth/password/reset/")},
        {QStringLiteral("token_refresh_path"), QStringLiteral("auth/token/refresh/")},
        {QStringLiteral("devices_path"), QStringLiteral("devices/")},
        {QStringLiteral("revoke_device_path"), QStringLiteral("devices/{device_id}/")},
        {QStringLiteral("chat_messages_path"), QStringLiteral("workspaces/{workspace_server_id}/chat/")},
        {QStringLiteral("send_chat_message_path"),
         QStringLiteral("workspaces/{workspace_server_id}/chat/send/")},
        {QStringLiteral("invite_member_path"), QStringLiteral("workspaces/{workspace_server_id}/invite/")},
        {QStringLiteral("check_update_path"), QStringLiteral("app/update/")},
        {QStringLiteral("activity_logs_path"), QStringLiteral("activity-logs/")},
    };
}

// Ids are decimal numbers kept as text. Users are held by pointer, so the returned reference stays
// valid when more users are added, and a test can go on changing the account through it.
// Duplicates are not checked here; the signup route does that before calling.
FakeServer::User& FakeServer::addUser(const QString& username, const QString& email,
                                      const QString& password) {
    auto u = std::make_unique<User>();
    u->id = QString::number(_nextUserId++);
    u->username = username;
    u->email = email;
    u->password = password;
    _users.push_back(std::move(u));
    return *_users.back();
}

// Finds an account by either name, as the login form accepts both. The first one added wins. An
// empty email is skipped, so accounts without an address do not match an empty search.
FakeServer::User* FakeServer::user(const QString& usernameOrEmail) {
    for (auto& u : _users) {
        if (u->username == usernameOrEmail || (!u->email.isEmpty() && u->email == usernameOrEmail))
            return u.get();
    }
    return nullptr;
}

// The counter keeps tokens distinct within one server, and the 16 random hex digits set them apart
// between servers. All kinds share the counter: a first login gives "acc-1-…" and "ref-2-…".
QString FakeServer::newToken(const QString& kind) {
    return QStringLiteral("%1-%2-%3")
        .arg(kind)
        .arg(++_tokenCounter)
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// The two maps hold the tokens that are valid now and lead back to the user's id. The issued lists
// also keep tokens that have since expired or been revoked, so a test can still look for them.
QJsonObject FakeServer::tokenPair(const User& u) {
    const QString access = newToken(QStringLiteral("acc"));
    const QString refresh = newToken(QStringLiteral("ref"));
    _access.insert(access, u.id);
    _refresh.insert(refresh, u.id);
    _issuedAccess << access;
    _issuedRefresh << refresh;
    return QJsonObject{{QStringLiteral("access"), access}, {QStringLiteral("refresh"), refresh}};
}

// Signs a user in without a request, skipping the password and the second factor. An unknown name
// gives two empty strings.
QPair<QString, QString> FakeServer::issueTokens(const QString& username) {
    User* u = user(username);
    if (!u)
        return {};
    const QJsonObject pair = tokenPair(*u);
    return {pair.value(QStringLiteral("access")).toString(),
            pair.value(QStringLiteral("refresh")).toString()};
}

// Requests with an earlier access token now count as not signed in, while refresh tokens still
// work, so the client can recover by refreshing.
void FakeServer::expireAccessTokens() {
    _access.clear();
}

// Refreshing now fails with 401, but access tokens already issued keep working. Clear both to end
// a session completely.
void FakeServer::revokeRefreshTokens() {
    _refresh.clear();
}

// `kind` is "note" or "page", the two that content() looks up. The token is given in its plain
// form, since content() decodes the one in the URL before searching.
void FakeServer::setPublicContent(const QString& kind, const QString& token, const QJsonObject& content) {
    _public.insert(kind + QLatin1Char('/') + token, content);
}

// Replaces the workspace's whole list. Messages go oldest first: the chat route returns the end of
// the list as the latest ones, and sending appends there.
void FakeServer::setChatMessages(const QString& workspaceServerId, const QJsonArray& list) {
    _chat.insert(workspaceServerId, list);
}

QJsonArray FakeServer::devices(const QString& username) const {
    QJsonArray out;
    // The cast is needed because user() is not const; nothing is changed through it.
    const User* u = const_cast<FakeServer*>(this)->user(username);
    if (!u)
        return out;
    for (const QJsonObject& d : _devices) {
        if (d.value(QStringLiteral("_owner")).toString() == u->id) {
            QJsonObject copy = d;
            // `_owner` is the server's own note of whose device this is and must not reach the
            // client.
            copy.remove(QStringLiteral("_owner"));
            out.append(copy);
        }
    }
    return out;
}

// A positive `times` is the number of requests the script serves before it is removed; zero or
// less keeps it until clearScripts(). The path is given without the /api/ prefix and the query.
void FakeServer::answer(const QString& method, const QString& path, int status, const QByteArray& body,
                        int times) {
    _scripts.append(Script{method.toUpper(), path, ScriptKind::Answer, status, body, times});
}

void FakeServer::answer(const QString& method, const QString& path, int status, const QJsonValue& body,
                        int times) {
    // A null value, or a plain string or number, leaves the body empty.
    QByteArray bytes;
    if (body.isObject())
        bytes = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        bytes = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    answer(method, path, status, bytes, times);
}

void FakeServer::redirect(const QString& method, const QString& path, const QUrl& location, int status,
                          int times) {
    Script s{method.toUpper(), path, ScriptKind::Answer, status, {}, times};
    // The location is what makes send() write a redirect. It is stored percent-encoded because it
    // goes into the header as it stands.
    s.location = location.toEncoded();
    _scripts.append(s);
}

void FakeServer::hold(const QString& method, const QString& path, int times) {
    // The status 0 here is a placeholder; the real answer is chosen in releaseHeld().
    _scripts.append(Script{method.toUpper(), path, ScriptKind::Hold, 0, {}, times});
}

void FakeServer::closeConnection(const QString& method, const QString& path, int times) {
    _scripts.append(Script{method.toUpper(), path, ScriptKind::Close, 0, {}, times});
}

// `head` is sent as raw bytes, so it must contain the status line, the headers and the blank line
// after them; headAnnouncing() builds one. The script serves a single request.
void FakeServer::stream(const QString& method, const QString& path, const QByteArray& head,
                        const QList<QByteArray>& pieces, int intervalMs, bool closeAtEnd) {
    Script s{method.toUpper(), path, ScriptKind::Stream, 0, head, 1};
    s.pieces = pieces;
    s.intervalMs = intervalMs;
    s.closeAtEnd = closeAtEnd;
    _scripts.append(s);
}

// The length is announced without being compared with what is sent. Announcing 100 bytes,
// streaming 40 and closing at the end gives the client a truncated body.
QByteArray FakeServer::headAnnouncing(qint64 announcedLength) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(announcedLength) + "\r\n\r\n";
}

void FakeServer::startStream(QTcpSocket* socket, const Script& script) {
    socket->write(script.body);
    auto* timer = new QTimer(this);
    timer->setInterval(script.intervalMs);
    // Shared so that the position survives from one tick to the next; the lambda's own captures
    // are constant.
    auto next = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, this, [timer, next, script, guard = QPointer<QTcpSocket>(socket)] {
        // The client may disconnect between ticks. The timer belongs to the server, not to the
        // socket, so it has to be ended here.
        if (!guard) {
            timer->deleteLater();
            return;
        }
        if (*next < script.pieces.size()) {
            guard->write(script.pieces.at((*next)++));
            // Pushes the piece out now instead of leaving it in the socket's buffer, so the pieces
            // leave at their own intervals.
            guard->flush();
            return;
        }
        // The end comes one tick after the last piece: three pieces at 10 ms go out at about 10,
        // 20 and 30 ms, and the connection closes at 40. Without `closeAtEnd` it stays open, and a
        // client still owed bytes keeps waiting.
        timer->deleteLater();
        if (script.closeAtEnd)
            guard->disconnectFromHost();
    });
    timer->start();
}

// Makes a valid JSON answer arbitrarily large without building it in memory. `body` must be an
// object, since its last character is cut off here and written again at the end.
void FakeServer::startPaddedAnswer(QTcpSocket* socket, const QByteArray& body) {
    // The answer's object stays open while the white space goes, then its brace closes it.
    constexpr qint64 kAhead = 4 * 1024 * 1024;
    static const QByteArray spaces(1024 * 1024, ' ');
    // The announced length must come out exactly. A body of 7 bytes with 10 of padding announces
    // 17: 6 bytes now, 10 spaces and the final brace.
    socket->write(headAnnouncing(body.size() + _pullPadding) + body.chopped(1));
    auto left = std::make_shared<qint64>(_pullPadding);
    auto watching = std::make_shared<QMetaObject::Connection>();
    const auto refill = [socket, left, watching] {
        // Tops up the queue while less than 4 MiB is waiting, so a slow reader does not make the
        // whole padding pile up in memory. It runs again as the socket reports bytes written.
        while (*left > 0 && socket->bytesToWrite() < kAhead) {
            const qint64 n = qMin<qint64>(*left, spaces.size());
            socket->write(n == spaces.size() ? spaces : spaces.left(n));
            *left -= n;
        }
        if (*left == 0) {
            socket->write("}");
            // Writing the brace causes another bytesWritten; without disconnecting, that would add
            // a second brace past the announced length.
            QObject::disconnect(*watching);
        }
    };
    *watching = connect(socket, &QTcpSocket::bytesWritten, socket, refill);
    // Called after connecting, because a small padding is finished in this first run, which must
    // already have a connection to undo.
    refill();
}

// Requests already held stay held, and running streams go on with their own copy of the script.
void FakeServer::clearScripts() {
    _scripts.clear();
}

// Includes requests whose client has given up, since they leave the list on release.
int FakeServer::heldCount() const {
    return int(_held.size());
}

// Answers the request that has waited longest; false means none was waiting. With status 0 the
// built-in routes run now, not on arrival, so tokens expired or data changed in the meantime
// affect the answer.
bool FakeServer::releaseHeld(int status, const QByteArray& body) {
    if (_held.empty())
        return false;
    std::unique_ptr<Held> held = std::move(_held.front());
    _held.erase(_held.begin());
    // Handled even when the client gave up waiting, as a real server would: only the answer is
    // lost then.
    const Reply reply = status == 0 ? builtIn(held->request) : Reply{status, body};
    if (!held->socket) {
        // The client gave up; its responder must not touch the deleted connection.
        park(std::move(held));
        return true;
    }
    send(held->responder, reply);
    return true;
}

// The method may be in any case, or "*" for all of them. The path must match exactly, without the
// prefix or the query, including its closing slash.
QList<RecordedRequest> FakeServer::requests(const QString& method, const QString& path) const {
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : _log) {
        if ((method == QLatin1String("*") || r.method == method.toUpper()) && r.path == path)
            out << r;
    }
    return out;
}

// Takes the first match, so two scripts for one path are used one after the other: a 500 with one
// use, then a 200, makes the client fail once and then succeed.
std::optional<FakeServer::Script> FakeServer::takeScript(const RecordedRequest& r) {
    for (int i = 0; i < _scripts.size(); ++i) {
        Script& s = _scripts[i];
        if ((s.method == QLatin1String("*") || s.method == r.method) && s.path == r.path) {
            // Copied before the removal below, which would leave the reference dangling.
            Script copy = s;
            // With two uses left the first request makes it 1 and the second 0, which removes the
            // script. One that starts at 0 or below skips the countdown and stays.
            if (s.remaining > 0 && --s.remaining == 0)
                _scripts.removeAt(i);
            return copy;
        }
    }
    return std::nullopt;
}

// Returns true on every path, since the server answers whatever arrives, if need be with an error
// status. Dropped and streamed requests are dealt with before a responder is made, because they
// write no ordinary answer.
bool FakeServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    RecordedRequest r;
    r.method = methodName(request.method());
    QString path = request.url().path();
    r.path = path.startsWith(kPrefix) ? path.mid(kPrefix.size()) : path;
    // The encoded form is kept beside the decoded one because decoding loses the segment borders:
    // "note/a%2Fb" has two segments, but decoded it reads "note/a/b" and has three.
    const QString encoded = request.url().path(QUrl::FullyEncoded);
    r.encodedPath = encoded.startsWith(kPrefix) ? encoded.mid(kPrefix.size()) : encoded;
    r.query = request.query();
    for (const auto& [name, value] : request.headers())
        r.headers.insert(name.toLower(), value);
    r.body = request.body();
    _log << r;
    // Emitted after logging but before the scripts are searched, so a directly connected slot can
    // still add a script for this very request.
    Q_EMIT requestReceived(r);

    const std::optional<Script> script = takeScript(r);
    if (script && script->kind == ScriptKind::Close) {
        // Queued so that the socket is not aborted while the server is still inside this call. If
        // the socket is deleted first, the queued call is dropped with it.
        QMetaObject::invokeMethod(
            socket, [socket] { socket->abort(); }, Qt::QueuedConnection);
        return true;
    }
    if (script && script->kind == ScriptKind::Stream) {
        startStream(socket, *script);
        return true;
    }
    // Padding applies to a pull that no script has claimed. A failed pull is sent as it is, so
    // errors keep their normal size.
    if (!script && _pullPadding > 0 && r.method == QLatin1String("POST") &&
        r.path == QLatin1String("sync/pull/")) {
        const Reply reply = builtIn(r);
        if (reply.status == 200) {
            startPaddedAnswer(socket, reply.body);
            return true;
        }
        QHttpServerResponder responder = makeResponder(request, socket);
        send(responder, reply);
        return true;
    }
    QHttpServerResponder responder = makeResponder(request, socket);
    if (script && script->kind == ScriptKind::Hold) {
        // The responder is moved into the held request: left here, it would be destroyed on
        // return, before any answer was given.
        auto held = std::make_unique<Held>(std::move(responder));
        held->socket = socket;
        held->request = r;
        _held.push_back(std::move(held));
        return true;
    }
    if (script)
        send(responder, Reply{script->status, script->body, script->location});
    else
        send(responder, builtIn(r));
    return true;
}

// Required by the base class, but left empty because handleRequest() takes every request.
void FakeServer::missingHandler(const QHttpServerRequest&, QTcpSocket*) {
}

// An ordinary answer goes out in one call. A redirect needs its own Location header, so the status
// line, headers and body are written separately, in that order, and the length has to be given by
// hand.
void FakeServer::send(QHttpServerResponder& responder, const Reply& reply) {
    const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.status);
    if (reply.location.isEmpty()) {
        responder.write(reply.body, QByteArrayLiteral("application/json"), status);
        return;
    }
    responder.writeStatusLine(status);
    responder.writeHeader(QByteArrayLiteral("Location"), reply.location);
    responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}

// Anything but an array or an object gives an empty body.
FakeServer::Reply FakeServer::json(int status, const QJsonValue& value) {
    if (value.isArray())
        return Reply{status, QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)};
    if (value.isObject())
        return Reply{status, QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)};
    return Reply{status, QByteArray()};
}

// Resolves the bearer token in two steps, from token to id and from id to user. A missing header,
// an expired token and an invented one all end as null.
FakeServer::User* FakeServer::caller(const RecordedRequest& r) {
    const QString id = _access.value(r.bearer());
    if (id.isEmpty())
        return nullptr;
    for (auto& u : _users) {
        if (u->id == id)
            return u.get();
    }
    return nullptr;
}

// The order decides the error for an unknown path: 401 without a valid token, 404 with one. The
// account routes run first because they judge credentials themselves.
FakeServer::Reply FakeServer::builtIn(const RecordedRequest& r) {
    bool handled = false;
    Reply reply = accounts(r, &handled);
    if (handled)
        return reply;
    User* who = caller(r);
    // Public content, the feed and the update check need no sign-in.
    reply = content(r, who, &handled);
    if (handled)
        return reply;
    if (!who)
        return json(401, detail(QStringLiteral("Authentication credentials were not provided.")));
    return json(404, detail(QStringLiteral("Not found.")));
}

FakeServer::Reply FakeServer::accounts(const RecordedRequest& r, bool* handled) {
    *handled = true;
    // A field that is missing or not a string reads as empty through `str`, so the routes below
    // need no separate check for it.
    const QJsonObject in = r.object();
    auto str = [&in](const char* key) { return in.value(QLatin1String(key)).toString(); };

    if (r.method == QLatin1String("POST") && r.path == QLatin1String("auth/login/")) {
        // The "username" field may hold an email address too, as user() searches both. An unknown
        // account and a wrong password give the same answer.
        User* u = user(str("username"));
        if (!u || u->password != str("password"))
            return json(401, detail(QStringLiteral("No active account found with the given credentials")));
        // No tokens are given yet. The nonce remembers who passed the password step until the code
        // arrives.
        if (u->twoFactor) {
            const QString nonce = newToken(QStringLiteral("nonce"));
            _nonces.insert(nonce, u->id);
            return json(200,
                        QJsonObject{{QStringLiteral("require_2fa"), true}, {QStringLiteral("nonce"), nonce}});
        }
        return json(200, tokenPair(*u));
    }
    if (r.method == QLatin1String("POST") && r.path == QLatin1String("auth/2fa/verify/")) {
        const QString id = _nonces.value(str("nonce"));
        for (auto& u : _users) {
            // An unknown nonce gives an empty id, which is refused here. A wrong code leaves the
            // nonce in place for another try; success removes it, so it signs in once.
            if (u->id == id && !id.isEmpty() && u->otp == str("otp_token")) {
                _nonces.remove(str("nonce"));
                return json(200, tokenPair(*u));
            }
        }
        return json(400, detail(QStringLiteral("Invalid or expired code.")));
    }
    if (r.method == QLatin1String("POST") && r.path == QLatin1String("auth/signup/")) {
        if (str("username").isEmpty() || str("email").isEmpty() || str("password").isEmpty())
            return json(400, detail(QStringLiteral("Email, username and password are required.")));
        // Both values are searched as name and as email, so a new username equal to someone's
        // address is refused as well.
        if (user(str("username")) || user(str("email")))
            return json(400, detail(QStringLiteral("A user with that username or email already exists.")));
        User& u = addUser(str("username"), str("email"), str("password"));
        return json(201, tokenPair(u));
    }
    if (r.method == QLatin1String("POST") && r.path == QLatin1String("auth/password/reset/")) {
        if (str("email").isEmpty())
            return json(400, detail(QStringLiteral("Email is required.")));
        // The answer is the same whether or not the address is registered, and no account changes.
        return json(200, detail(QStringLiteral("If the address is registered, a reset link has been sent.")));
    }
    if (r.method == QLatin1String("POST") && r.path == QLatin1String("auth/token/refresh/")) {
        const QString id = _refresh.value(str("refresh"));
        if (id.isEmpty())
            return json(401, detail(QStringLiteral("Token is invalid or expired")));
        // Issues an access token alone: the refresh token stays valid and is not replaced, so the
        // client must keep the one it has.
        const QString access = newToken(QStringLiteral("acc"));
        _access.insert(access, id);
        _issuedAccess << access;
        return json(200, QJsonObject{{QStringLiteral("access"), access}});
    }
    // Resolved here because the routes above work without an access token; the two below require
    // one.
    User* who = caller(r);
    if (r.method == QLatin1String("GET") && r.path == QLatin1String("auth/verify/")) {
        if (!who)
            return json(401, detail(QStringLiteral("Token is invalid or expired")));
        // The id is sent as a number here, although the server keeps it as text.
        return json(
            200, QJsonObject{{QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), who->id.toInt()},
                                                                  {QStringLiteral("username"), who->username},
                                                                  {QStringLiteral("email"), who->email}}}});
    }
    if (r.method == QLatin1String("GET") && r.path == QLatin1String("auth/status/")) {
        if (!who)
            return json(401, detail(QStringLiteral("Token is invalid or expired")));
        // A ban is reported with status 403 and a body, so the client must read the body of a
        // failed answer. The reason and end date are left out when empty.
        if (!who->banned)
            return json(200, QJsonObject{{QStringLiteral("is_banned"), false}});
        QJsonObject out{{QStringLiteral("is_banned"), true}};
        if (!who->banReason.isEmpty())
            out.insert(QStringLiteral("reason"), who->banReason);
        if (!who->bannedUntil.isEmpty())
            out.insert(QStringLiteral("banned_until"), who->bannedUntil);
        return json(403, out);
    }
    *handled = false;
    return {};
}

// `who` is null for a visitor who is not signed in. Routes compared through `seg` accept a path
// with or without its closing slash, while those compared with the whole path need it exactly.
FakeServer::Reply FakeServer::content(const RecordedRequest& r, const User* who, bool* handled) {
    *handled = true;
    const QStringList seg = r.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QJsonObject in = r.object();

    // Open to everyone.
    if (r.method == QLatin1String("GET") && r.path == QLatin1String("app/update/")) {
        const QString version = r.query.queryItemValue(QStringLiteral("version"));
        return json(
            200, QJsonObject{
                     {QStringLiteral("update_available"), version != _latestVersion},
                     {QStringLiteral("latest_version"), _latestVersion},
                     {QStringLiteral("download_url"), QStringLiteral("https://tolvane.example/download/")},
                     {QStringLiteral("release_notes_html"), QStringLiteral("<p>Fixes and improvements.</p>")},
                     {QStringLiteral("release_date"), QStringLiteral("2026-01-15T10:00:00Z")},
                 });
    }
    // Public content by token; the token is one encoded segment and may hold any character.
    const QStringList encodedSeg = r.encodedPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (r.method == QLatin1String("GET") && encodedSeg.size() == 2 &&
        (encodedSeg[0] == QLatin1String("note") || encodedSeg[0] == QLatin1String("page"))) {
        // Decoded after splitting, so a slash inside the token does not add a segment: "a%2Fb"
        // looks up "a/b".
        const QString token = QUrl::fromPercentEncoding(encodedSeg[1].toUtf8());
        const auto it = _public.constFind(encodedSeg[0] + QLatin1Char('/') + token);
        if (it == _public.constEnd())
            return json(404, detail(QStringLiteral("Not found.")));
        return json(200, it.value());
    }
    if (r.method == QLatin1String("GET") && r.path == QLatin1String("feed/")) {
        // A missing offset reads as 0 and a missing limit as 1. The type filter comes before
        // paging, so both count matching posts. With 5 matches, offset 2 and limit 2 give the
        // third and fourth and has_more true; offset 4 gives the fifth and false.
        const int offset = r.query.queryItemValue(QStringLiteral("offset")).toInt();
        const int limit = qMax(1, r.query.queryItemValue(QStringLiteral("limit")).toInt());
        const QString type = r.query.queryItemValue(QStringLiteral("type"));
        QJsonArray matching;
        for (const QJsonValue& p : _feed) {
            if (type.isEmpty() || p.toObject().value(QStringLiteral("content_type")).toString() == type)
                matching.append(p);
        }
        QJsonArray page;
        for (int i = offset; i < matching.size() && i < offset + limit; ++i)
            page.append(matching.at(i));
        return json(200, QJsonObject{{QStringLiteral("posts"), page},
                                     {QStringLiteral("has_more"), offset + limit < matching.size()}});
    }

    // The routes below need a user. Reporting the request as not handled lets builtIn() answer
    // 401, for known and unknown paths alike.
    if (!who) {
        *handled = false;
        return {};
    }

    if (r.path == QLatin1String("devices/") && r.method == QLatin1String("POST")) {
        const QString deviceId = in.value(QStringLiteral("device_id")).toString();
        if (deviceId.isEmpty())
            return json(400, QJsonObject{{QStringLiteral("device_id"),
                                          QJsonArray{QStringLiteral("This field is required.")}}});
        const auto existing = _devices.constFind(deviceId);
        // A device id belongs to the user who registered it first; the same user may register it
        // again, which updates the record.
        if (existing != _devices.constEnd() &&
            existing->value(QStringLiteral("_owner")).toString() != who->id) {
            return json(
                400, QJsonObject{{QStringLiteral("device_id"),
                                  QJsonArray{QStringLiteral("device with this device id already exists.")}}});
        }
        // Starts from what the client sent, so its fields come back in the answer; the server's
        // values are put in afterwards and win over fields of the same name.
        QJsonObject session = in;
        session.insert(QStringLiteral("id"), deviceId);
        session.insert(QStringLiteral("ip_address"), QStringLiteral("127.0.0.1"));
        session.insert(QStringLiteral("user_agent"), QString::fromUtf8(r.header("user-agent")));
        session.insert(QStringLiteral("is_active"), true);
        session.insert(QStringLiteral("is_trusted"), false);
        session.insert(QStringLiteral("last_active"), isoNow());
        // Registering again keeps the first creation time, while last_active moves on.
        session.insert(QStringLiteral("created_at"),
                       existing != _devices.constEnd()
                           ? existing->value(QStringLiteral("created_at")).toString()
                           : isoNow());
        // Neither stored nor sent back.
        session.remove(QStringLiteral("push_token"));
        session.insert(QStringLiteral("_owner"), who->id);
        // Worked out before the insert, which may invalidate the iterator. It chooses between 201
        // for a new device and 200 for a known one.
        const bool created = existing == _devices.constEnd();
        _devices.insert(deviceId, session);
        session.remove(QStringLiteral("_owner"));
        return json(created ? 201 : 200, session);
    }
    if (r.path == QLatin1String("devices/") && r.method == QLatin1String("GET"))
        return json(200, devices(who->username));
    if (seg.size() == 2 && seg[0] == QLatin1String("devices") && r.method == QLatin1String("DELETE")) {
        const auto it = _devices.constFind(seg[1]);
        // Another user's device gives the same 404 as one that does not exist.
        if (it == _devices.constEnd() || it->value(QStringLiteral("_owner")).toString() != who->id)
            return json(404, detail(QStringLiteral("Not found.")));
        _devices.remove(seg[1]);
        return Reply{204, {}};
    }
    if (r.path == QLatin1String("activity-logs/") && r.method == QLatin1String("POST")) {
        const QJsonArray logs = in.value(QStringLiteral("logs")).toArray();
        for (const QJsonValue& l : logs) {
            QJsonObject o = l.toObject();
            // Marks whose upload the entry came from, so a test can tell users apart.
            o.insert(QStringLiteral("_user"), who->id);
            _uploadedLogs.append(o);
        }
        return json(201, QJsonObject{{QStringLiteral("received"), logs.size()}});
    }
    if (seg.size() >= 3 && seg[0] == QLatin1String("workspaces")) {
        const QString ws = seg[1];
        if (seg.size() == 3 && seg[2] == QLatin1String("chat") && r.method == QLatin1String("GET")) {
            const QJsonArray all = _chat.value(ws);
            const int limit = qMax(1, r.query.queryItemValue(QStringLiteral("limit")).toInt());
            QJsonArray last;
            // Returns the newest messages, still oldest first: of 10 with limit 3, those at
            // indexes 7, 8 and 9. A limit above the count starts at 0, and a missing one gives a
            // single message.
            for (int i = qMax(0, int(all.size()) - limit); i < all.size(); ++i)
                last.append(all.at(i));
            return json(200, last);
        }
        if (seg.size() == 4 && seg[2] == QLatin1String("chat") && seg[3] == QLatin1String("send") &&
            r.method == QLatin1String("POST")) {
            // Trimmed first, so a message of nothing but white space is refused.
            const QString text = in.value(QStringLiteral("content")).toString().trimmed();
            if (text.isEmpty())
                return json(400, detail(QStringLiteral("Content is required.")));
            QJsonArray all = _chat.value(ws);
            // The id follows from the number of messages: after two, the next is "3". The sender's
            // id is the username here, not the account's numeric id.
            const QJsonObject msg{{QStringLiteral("id"), QString::number(all.size() + 1)},
                                  {QStringLiteral("sender_id"), who->username},
                                  {QStringLiteral("sender_name"), who->username},
                                  {QStringLiteral("content"), text},
                                  {QStringLiteral("sent_at"), isoNow()}};
            all.append(msg);
            // `all` is a copy, so it has to be stored again for the message to be kept.
            _chat.insert(ws, all);
            return json(201, msg);
        }
        if (seg.size() == 3 && seg[2] == QLatin1String("invite") && r.method == QLatin1String("POST")) {
            // A workspace without an entry in `_owners` has no restriction: any signed-in user may
            // invite.
            if (_owners.contains(ws) && !_owners.value(ws).contains(who->username))
                return json(403, detail(QStringLiteral("Only owners can invite members.")));
            const QString email = in.value(QStringLiteral("email")).toString();
            if (!email.contains(QLatin1Char('@')))
                return json(400, detail(QStringLiteral("Enter a valid email address.")));
            // An account known here accepts at once: its member row comes with the next pull.
            if (const User* invited = user(email); invited && _sync.record(QStringLiteral("workspaces"), ws))
                _sync.addMember(ws, invited->id, QStringLiteral("member"));
            return json(201, detail(QStringLiteral("Invitation sent.")));
        }
    }
    if (r.method == QLatin1String("GET") && r.path == QLatin1String("newsletters/"))
        return json(200, _newsletters);
    if (r.method == QLatin1String("GET") && seg.size() == 2 && seg[0] == QLatin1String("newsletters")) {
        for (const QJsonValue& n : _newsletters) {
            // Compared as text by way of a variant, so a numeric 7 and the string "7" both match
            // the segment "7".
            if (n.toObject().value(QStringLiteral("id")).toVariant().toString() == seg[1])
                return json(200, n);
        }
        return json(404, detail(QStringLiteral("Not found.")));
    }
    // value(0) gives an empty string when the path has no segments, where seg[0] would be out of
    // range. The notification list is shared by all users.
    if (seg.value(0) == QLatin1String("notifications")) {
        if (r.method == QLatin1String("GET") && seg.size() == 1) {
            const int page = qMax(1, r.query.queryItemValue(QStringLiteral("page")).toInt());
            const int size = qMax(1, r.query.queryItemValue(QStringLiteral("page_size")).toInt());
            QJsonArray results;
            // Pages count from 1. With 5 notifications and a size of 2, page 2 covers indexes 2
            // and 3, and total_pages is (5 + 2 - 1) / 2 = 3; an empty list has 0 pages.
            for (int i = (page - 1) * size; i < _notifications.size() && i < page * size; ++i)
                results.append(_notifications.at(i));
            const int pages = int((_notifications.size() + size - 1) / size);
            return json(200, QJsonObject{{QStringLiteral("results"), results},
                                         {QStringLiteral("count"), _notifications.size()},
                                         {QStringLiteral("total_pages"), pages}});
        }
        // Gives the index, or -1 when no notification has that id. Ids must be strings in the
        // list: a number reads as empty here.
        auto find = [this](const QString& id) {
            for (int i = 0; i < _notifications.size(); ++i) {
                if (_notifications.at(i).toObject().value(QStringLiteral("id")).toString() == id)
                    return i;
            }
            return -1;
        };
        if (r.method == QLatin1String("POST") && r.path == QLatin1String("notifications/read-all/")) {
            for (int i = 0; i < _notifications.size(); ++i) {
                // Array elements are read as copies, so the changed object has to be put back with
                // replace().
                QJsonObject o = _notifications.at(i).toObject();
                o.insert(QStringLiteral("is_read"), true);
                _notifications.replace(i, o);
            }
            return json(200, detail(QStringLiteral("ok")));
        }
        if (seg.size() == 3 && seg[2] == QLatin1String("read") && r.method == QLatin1String("POST")) {
            const int i = find(seg[1]);
            if (i < 0)
                return json(404, detail(QStringLiteral("Not found.")));
            QJsonObject o = _notifications.at(i).toObject();
            o.insert(QStringLiteral("is_read"), true);
            _notifications.replace(i, o);
            return json(200, detail(QStringLiteral("ok")));
        }
        if (seg.size() == 3 && seg[2] == QLatin1String("delete") && r.method == QLatin1String("DELETE")) {
            const int i = find(seg[1]);
            if (i < 0)
                return json(404, detail(QStringLiteral("Not found.")));
            _notifications.removeAt(i);
            return Reply{204, {}};
        }
    }
    if (r.method == QLatin1String("POST") && r.path == QLatin1String("sync/push/")) {
        // The store gets the body as it came and decides the status and answer itself; the user id
        // tells it who is asking.
        const FakeSyncStore::Answer a = _sync.push(who->id, r.body);
        return Reply{a.status, a.body};
    }
    if (r.method == QLatin1String("POST") && r.path == QLatin1String("sync/pull/")) {
        const FakeSyncStore::Answer a = _sync.pull(who->id, r.body);
        return Reply{a.status, a.body};
    }
    // Each id is one segment of the encoded path, whatever characters it holds.
    const QStringList raw = r.encodedPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (r.method == QLatin1String("DELETE") && raw.size() == 4 && raw[0] == QLatin1String("sync") &&
        raw[1] == QLatin1String("delete")) {
        // Split first and decoded after, so "sync/delete/notes/a%2Fb" reaches the store as "notes"
        // and "a/b".
        const FakeSyncStore::Answer a = _sync.remove(who->id, QUrl::fromPercentEncoding(raw[2].toUtf8()),
                                                     QUrl::fromPercentEncoding(raw[3].toUtf8()));
        return Reply{a.status, a.body};
    }

    *handled = false;
    return {};
}
