#pragma once

#include "support/fake_sync_store.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include <optional>
#include <vector>

class QTcpSocket;

// One request as the server received it, kept for assertions.
struct RecordedRequest {
    QString method;                       // upper case, e.g. "POST"
    QString path;                         // relative to the API prefix, e.g. "auth/login/"
    QString encodedPath;                  // the same, percent-encoding kept
    QUrlQuery query;                      // the URL's query
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QJsonValue json() const;
    QJsonObject object() const { return json().toObject(); }
    QString bearer() const;
};

// The REST server of the application, in process, on 127.0.0.1 with a free port. It keeps a small
// model of accounts, tokens, devices and public content and answers the way the application
// expects; every request is logged, and any endpoint can be scripted to answer a given status and
// body, to hold its answer until the test releases it, or to drop the connection.
//
// Paths: every endpoint lives under "/api/" (baseUrl()); the relative paths below are those of the
// shipped api_config.json.
class FakeServer final : public QAbstractHttpServer {
    Q_OBJECT

public:
    struct User {
        QString id;
        QString username;
        QString email;
        QString password;
        bool twoFactor = false;
        QString otp = QStringLiteral("123456");
        bool banned = false;
        QString banReason;
        QString bannedUntil; // ISO-8601 text as sent, may be anything
    };

    explicit FakeServer(QObject* parent = nullptr);
    ~FakeServer() override;

    // Listens on the address and port (0 = any free port); the constructor already listens on
    // 127.0.0.1 with a free port unless listenOn() is called again.
    bool listenOn(const QHostAddress& address, quint16 port);
    quint16 port() const { return _port; }
    // "http://127.0.0.1:<port>/api/"
    QUrl baseUrl() const;
    // The api_config.json object pointing at this server.
    QJsonObject apiConfig() const;

    // --- accounts and tokens ---
    User& addUser(const QString& username, const QString& email, const QString& password);
    User* user(const QString& usernameOrEmail);
    // Issues a token pair for the user without a sign-in request.
    QPair<QString, QString> issueTokens(const QString& username);
    // Every access token issued so far stops being accepted; refresh tokens stay valid.
    void expireAccessTokens();
    void revokeRefreshTokens();
    QStringList issuedAccessTokens() const { return _issuedAccess; }
    QStringList issuedRefreshTokens() const { return _issuedRefresh; }

    // --- content served by the read endpoints ---
    void setNewsletters(const QJsonArray& list) { _newsletters = list; }
    void setFeed(const QJsonArray& posts) { _feed = posts; }
    QJsonArray feed() const { return _feed; }
    void setPublicContent(const QString& kind, const QString& token, const QJsonObject& content);
    void setNotifications(const QJsonArray& list) { _notifications = list; }
    void setChatMessages(const QString& workspaceServerId, const QJsonArray& list);
    // The user names that own a workspace; once set, member changes from anyone else (an
    // invitation) are refused with 403.
    void setWorkspaceOwners(const QString& workspaceServerId, const QStringList& usernames) {
        _owners.insert(workspaceServerId, usernames);
    }
    void setLatestVersion(const QString& version) { _latestVersion = version; }
    QJsonArray devices(const QString& username) const;
    QJsonArray uploadedLogs() const { return _uploadedLogs; }

    // --- sync: the records of every user, scriptable (see FakeSyncStore) ---
    FakeSyncStore& sync() { return _sync; }

    // --- scripting ---
    // Answers the next `times` requests of method and path (-1: all of them) with the status and
    // body instead of the built-in behaviour. "*" as method matches every method.
    void answer(const QString& method, const QString& path, int status, const QByteArray& body,
                int times = -1);
    void answer(const QString& method, const QString& path, int status, const QJsonValue& body,
                int times = -1);
    // Answers with a redirect to the location.
    void redirect(const QString& method, const QString& path, const QUrl& location, int status = 302,
                  int times = -1);
    // Keeps the answer of the next matching requests until releaseHeld().
    void hold(const QString& method, const QString& path, int times = 1);
    // Drops the connection of matching requests without answering (by default all of them: the
    // HTTP client resends an idempotent request once when its connection drops).
    void closeConnection(const QString& method, const QString& path, int times = -1);
    // Answers the next matching request with raw bytes: the head (status line and headers, each
    // line ending in CRLF, the blank line included) at once, then each piece of the body after
    // another `intervalMs`; the connection closes after the last piece when `closeAtEnd`.
    void stream(const QString& method, const QString& path, const QByteArray& head,
                const QList<QByteArray>& pieces, int intervalMs, bool closeAtEnd);
    // A 200 head announcing `announcedLength` body bytes (JSON).
    static QByteArray headAnnouncing(qint64 announcedLength);
    // Every pull answered with status 200 carries `bytes` of white space more before its closing
    // brace, written as fast as the connection takes them and a few megabytes ahead at most: a
    // download as large and as fast as wanted, from a server that holds nothing for it.
    void padPullAnswers(qint64 bytes) { _pullPadding = bytes; }
    void clearScripts();

    int heldCount() const;
    // Answers the oldest held request with the status and body, or with the built-in behaviour
    // when status is 0. Returns false when nothing is held.
    bool releaseHeld(int status = 0, const QByteArray& body = QByteArray());

    // --- request log ---
    QList<RecordedRequest> requests() const { return _log; }
    QList<RecordedRequest> requests(const QString& method, const QString& path) const;
    int count(const QString& method, const QString& path) const { return requests(method, path).size(); }
    void clearLog() { _log.clear(); }

Q_SIGNALS:
    void requestReceived(const RecordedRequest& request);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray location;
    };
    enum class ScriptKind { Answer, Hold, Close, Stream };
    struct Script {
        QString method;
        QString path;
        ScriptKind kind = ScriptKind::Answer;
        int status = 200;
        QByteArray body;
        int remaining = -1;
        QByteArray location;
        QList<QByteArray> pieces;
        int intervalMs = 0;
        bool closeAtEnd = false;
    };
    struct Held;
    void startStream(QTcpSocket* socket, const Script& script);
    void startPaddedAnswer(QTcpSocket* socket, const QByteArray& body);

    std::optional<Script> takeScript(const RecordedRequest& r);
    Reply builtIn(const RecordedRequest& r);
    Reply accounts(const RecordedRequest& r, bool* handled);
    Reply content(const RecordedRequest& r, const User* caller, bool* handled);
    User* caller(const RecordedRequest& r);
    QString newToken(const QString& kind);
    QJsonObject tokenPair(const User& u);
    static Reply json(int status, const QJsonValue& value);
    static void send(class QHttpServerResponder& responder, const Reply& reply);

    quint16 _port = 0;
    int _nextUserId = 1;
    int _tokenCounter = 0;
    std::vector<std::unique_ptr<User>> _users;
    QHash<QString, QString> _access;  // token -> user id
    QHash<QString, QString> _refresh; // token -> user id
    QHash<QString, QString> _nonces;  // nonce -> user id
    QStringList _issuedAccess;
    QStringList _issuedRefresh;
    QHash<QString, QJsonObject> _devices; // device id -> session (with "_owner")
    QJsonArray _uploadedLogs;
    QJsonArray _newsletters;
    QJsonArray _feed;
    QJsonArray _notifications;
    QHash<QString, QJsonObject> _public; // "note/<token>" -> content
    QHash<QString, QJsonArray> _chat;    // workspace server id -> messages
    QHash<QString, QStringList> _owners; // workspace server id -> owners' user names
    QString _latestVersion = QStringLiteral("1.0.0");
    FakeSyncStore _sync;
    qint64 _pullPadding = 0;
    QList<Script> _scripts;
    QList<RecordedRequest> _log;
    std::vector<std::unique_ptr<Held>> _held;
};
