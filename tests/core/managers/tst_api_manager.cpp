/*
 * Exercises ApiManager and the small clients built on it (account, chat, devices, members,
 * updates) against servers on this machine. Most tests build an ApiFixture, script what its fake
 * server answers, run a request to its end and then compare the answer, the recorded requests and
 * the tokens held. The two tests about fast downloads use a raw socket server on a thread of its
 * own, because it has to keep sending while the test thread is blocked. That server and the test
 * share their progress through atomics, and the download itself runs as a coroutine on the test
 * thread.
 */
#include "core/managers/api_manager.h"
#include "core/session/account_client.h"
#include "features/chat/services/chat_api.h"
#include "features/settings/services/devices_api.h"
#include "features/settings/services/update_api.h"
#include "features/workspaces/services/members_api.h"
#include "support/api_fixture.h"
#include "support/process_memory.h"
#include "support/sanitizers.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using TestSupport::run;

namespace {
// The FakeServer only lends its set of paths and is destroyed on return, so a manager made from
// the result talks to `base` and not to it.
QJsonObject configWithBase(const QString& base) {
    FakeServer server;
    QJsonObject config = server.apiConfig();
    config.insert(QStringLiteral("base_url"), base);
    return config;
}

// A server on a thread of its own that answers one request with `total` bytes as fast as the
// connection takes them, and stops when the client goes: how much it sent tells how long the
// client kept reading. A held one answers only once `answer` is set, after `asked`.
class FastServer {
public:
    // Listens before the thread starts, so a client may connect as soon as the constructor
    // returns. If binding, listening or reading the address back fails, `port` stays 0 and no
    // thread runs; a test has to check `port` before it uses the server.
    explicit FastServer(qint64 total, bool held = false)
        : answer(!held) {
        _listening = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which lets the system pick a free one;
        // getsockname below reads back which it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(_listening, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(_listening, 1) != 0 ||
            ::getsockname(_listening, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        // Set before the thread exists and not written afterwards, so it needs no atomic.
        port = ntohs(address.sin_port);
        _thread = std::thread([this, total] { serve(total); });
    }
    // Shutting the listening socket down wakes an accept that still waits for a client, without
    // which the join would not return. The descriptor is closed only after the join, because the
    // thread uses it until then.
    ~FastServer() {
        ::shutdown(_listening, SHUT_RDWR);
        if (_thread.joinable())
            _thread.join();
        ::close(_listening);
    }

    quint16 port = 0;
    // Counts body bytes that the connection accepted, without the head. Some of them may still
    // wait in the system's socket buffers, so it can run ahead of what the client has read.
    std::atomic<qint64> sent{0};
    // Set as the last step of serve(), so `sent` no longer changes once this is true.
    std::atomic<bool> done{false};
    std::atomic<bool> asked{false};
    // Starts as true for a server that is not held, which then answers without waiting.
    std::atomic<bool> answer;

private:
    // Runs on the server's thread and handles a single client: it reads up to the blank line that
    // ends the request's head, waits for `answer`, then sends the head and `total` bytes of body.
    // If no client comes because the socket was shut down, it only sets `done`.
    void serve(qint64 total) {
        const int client = ::accept(_listening, nullptr, nullptr);
        if (client >= 0) {
            QByteArray request;
            char buffer[4096];
            // The head may arrive in several parts, so the search runs over everything received so
            // far. A result of 0 or less means the client closed or failed, and the loop ends
            // there instead of spinning.
            while (!request.contains("\r\n\r\n")) {
                const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
                if (n <= 0)
                    break;
                request.append(buffer, n);
            }
            asked = true;
            while (!answer)
                std::this_thread::yield();
            const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                    QByteArray::number(total) + "\r\n\r\n";
            // One block of 1 MiB is sent again and again, so the server's own memory does not grow
            // with `total`. It runs in the same process as the client whose peak memory one test
            // measures.
            const QByteArray piece(1024 * 1024, ' ');
            // MSG_NOSIGNAL turns writing to a client that has gone into a plain error. Otherwise
            // SIGPIPE would end the whole test process, and a client that goes in mid-answer is
            // just what one test is about.
            if (::send(client, head.constData(), size_t(head.size()), MSG_NOSIGNAL) == head.size()) {
                while (sent < total) {
                    // send may take less than it is offered, so `sent` grows by what was really
                    // taken, and the next offer is cut to what is left of `total`. The body
                    // therefore matches the announced Content-Length exactly.
                    const ssize_t n = ::send(client, piece.constData(),
                                             size_t(qMin<qint64>(piece.size(), total - sent)), MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    sent += n;
                }
            }
            ::close(client);
        }
        done = true;
    }

    int _listening = -1;
    std::thread _thread;
};

// Turns the end of a download into a text that a test can poll for: `ended` stays empty while the
// transfer runs. The coroutine keeps the three pointers across its suspension, so what they point
// to has to outlive it.
QCoro::Task<> downloadInto(ApiManager* api, AnswerSink* sink, std::optional<QString>* ended) {
    try {
        co_await api->postInto(QStringLiteral("sync/pull/"), JsonBody(), sink);
        *ended = QStringLiteral("whole");
    } catch (const ApiError& e) {
        *ended = e.message();
    }
}
// A client of a FastServer that downloads its answer into a temporary file once started.
struct FastDownload {
    // The sink and the running coroutine hold addresses of this object's members, so it must stay
    // where it was built while the download runs. `fast` has to be listening already, since its
    // port goes into the address here.
    FastDownload(ApiFixture& f, const FastServer& fast, qint64 total)
        : api(f.makeApi(configWithBase(QStringLiteral("http://127.0.0.1:%1/api/").arg(fast.port))))
        , sink{&file, 2 * total, 0} {}
    // A QCoro task starts at once, so the request is already under way when this returns true. It
    // returns false, with nothing started, if the temporary file cannot be opened.
    bool start() {
        if (!file.open())
            return false;
        task.emplace(downloadInto(api.get(), &sink, &ended));
        return true;
    }

    // Held by pointer so that a test can destroy the manager while the file and the sink it wrote
    // to are still there.
    std::unique_ptr<ApiManager> api;
    QTemporaryFile file;
    AnswerSink sink;
    // How it ended: "whole", or the failure's message.
    std::optional<QString> ended;
    // Empty until start(). Declared last, so it is destroyed before the members whose addresses
    // the coroutine was given.
    std::optional<QCoro::Task<>> task;
};
} // namespace

// Qt Test runs the private slots one by one and takes the rows for a test from the slot of the
// same name ending in _data. The tests make a fixture of their own, so scripted answers and
// recorded requests do not carry over from one test or row to the next.
class ApiManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void joinsBaseAndPath_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("query");
        QTest::addColumn<QString>("expected");
        const QVariantMap none;
        QTest::newRow("leading slash") << "https://h.test/api/"
                                       << "/sync/push/" << none << "https://h.test/api/sync/push/";
        QTest::newRow("no leading slash") << "https://h.test/api/"
                                          << "sync/push/" << none << "https://h.test/api/sync/push/";
        QTest::newRow("base without slash") << "https://h.test/api"
                                            << "sync/push/" << none << "https://h.test/api/sync/push/";
        QTest::newRow("two trailing slashes lose one") << "https://h.test/api//"
                                                       << "x/" << none << "https://h.test/api//x/";
        QTest::newRow("two leading slashes lose one") << "https://h.test/api/"
                                                      << "//x/" << none << "https://h.test/api//x/";
        // An empty query must not leave a bare question mark at the end.
        QTest::newRow("empty query") << "https://h.test/api/"
                                     << "feed/" << QVariantMap() << "https://h.test/api/feed/";
        QTest::newRow("limit") << "https://h.test/api/"
                               << "chat/" << QVariantMap{{"limit", 30}}
                               << "https://h.test/api/chat/?limit=30";
        // Unencoded, the & would start a second parameter and the + could be read as a space. The
        // expected text has %26 for &, %3D for =, %20 for the space and %2B for +.
        QTest::newRow("values are encoded") << "https://h.test/api/"
                                            << "feed/" << QVariantMap{{"type", "a&b=c d+e"}}
                                            << "https://h.test/api/feed/?type=a%26b%3Dc%20d%2Be";
    }
    void joinsBaseAndPath() {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QVariantMap, query);
        QFETCH(QString, expected);
        ApiFixture f;
        auto api = f.makeApi(configWithBase(base));
        // FullyEncoded keeps the escapes as they are sent; the default form of QUrl::toString
        // would show %20 as a space and hide a difference.
        QCOMPARE(api->buildUrl(path, query).toString(QUrl::FullyEncoded), expected);
    }

    void fillsPlaceholdersAsOneSegment_data() {
        QTest::addColumn<QString>("pathTemplate");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("twice") << "ws/{workspace_server_id}/x/{workspace_server_id}/"
                               << "42"
                               << "ws/42/x/42/";
        QTest::newRow("absent") << "ws/chat/"
                                << "42"
                                << "ws/chat/";
        QTest::newRow("plain id unchanged") << "ws/{workspace_server_id}/"
                                            << "a-Z_0.9"
                                            << "ws/a-Z_0.9/";
        // An id may not change the shape of the path. In "../x?y=1#z" the slash becomes %2F, so
        // the dots are no segment of their own, and %3F and %23 keep the rest from turning into a
        // query or a fragment.
        QTest::newRow("slash and query encoded") << "ws/{workspace_server_id}/"
                                                 << "../x?y=1#z"
                                                 << "ws/..%2Fx%3Fy%3D1%23z/";
    }
    void fillsPlaceholdersAsOneSegment() {
        QFETCH(QString, pathTemplate);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        ApiFixture f;
        QJsonObject config = f.server.apiConfig();
        // fillPath is given the name of a configuration entry, not a path, so the template under
        // test is put in place of a path the configuration already has.
        config.insert(QStringLiteral("chat_messages_path"), pathTemplate);
        auto api = f.makeApi(config);
        QCOMPARE(api->fillPath(QStringLiteral("chat_messages_path"),
                               {{QStringLiteral("workspace_server_id"), value}}),
                 expected);
    }

    // Percent-encoding leaves dots alone, so these values would come through fillPath unchanged:
    // "." and ".." as a segment are resolved away in a URL, and an empty id would address the list
    // "devices/" with an extra slash instead of one device.
    void refusesDotSegments() {
        ApiFixture f;
        for (const QString& v : {QStringLiteral("."), QStringLiteral(".."), QString()}) {
            QVERIFY_THROWS_EXCEPTION(ApiError, run(DevicesApi(*f.api).revoke(v)));
        }
        // The refusal has to come before anything is sent, not from the server's answer.
        QCOMPARE(f.server.requests().size(), 0);
    }

    // Plain http is accepted only for an address on this machine, by number or by name. The ftp
    // row shows that a loopback address does not excuse another scheme, and "api/" has neither a
    // scheme nor a host.
    void acceptsOnlyHttpsOrLoopback_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("usable");
        QTest::newRow("https") << "https://api.tolvane.example/api/" << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8765/api/" << true;
        QTest::newRow("http localhost") << "http://localhost:8765/api/" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:8765/api/" << true;
        QTest::newRow("http remote") << "http://api.tolvane.example/api/" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/api/" << false;
        QTest::newRow("no host") << "api/" << false;
    }
    void acceptsOnlyHttpsOrLoopback() {
        QFETCH(QString, base);
        QFETCH(bool, usable);
        ApiFixture f;
        auto api = f.makeApi(configWithBase(base));
        QCOMPARE(api->isReady(), usable);
        if (!usable) {
            // The request fails with the configuration's own error type, without an attempt to
            // connect.
            QVERIFY_THROWS_EXCEPTION(ApiConfigError, run(api->get(QStringLiteral("feed/"))));
            // The sign-in tells what is wrong instead of blaming the connection.
            const AuthResult r = run(AccountClient(*api).login(ApiFixture::kUser, ApiFixture::kPassword));
            QCOMPARE(r.message, QStringLiteral("The server address must use https."));
        }
    }

    // Construction goes through even with a configuration that cannot be used; the error comes out
    // of ready() and of a request. The clients on top do not let it through but turn it into their
    // own kind of answer, which the last checks look at.
    void brokenConfigurationFailsRequests() {
        ApiFixture f;
        ApiManager::Options options;
        // Valid JSON, but an array where an object is needed, so checking the syntax alone would
        // let it pass.
        options.configJson = QByteArray("[1, 2]");
        options.protector = f.protector;
        ApiManager api(options);
        QVERIFY_THROWS_EXCEPTION(ApiConfigError, run(api.ready()));
        QVERIFY_THROWS_EXCEPTION(ApiConfigError, run(api.post(QStringLiteral("sync/push/"))));
        const QString unreadable = QStringLiteral("The server configuration could not be read.");
        QCOMPARE(run(AccountClient(api).forgotPassword(QStringLiteral("a@b.test"))).message, unreadable);
        const QJsonObject update = run(UpdateApi(api).check(QStringLiteral("1.0.0")));
        // An update check that fails still answers with update_available set to false, so a caller
        // that reads only this value sees no update.
        QCOMPARE(update.value(QStringLiteral("update_available")), QJsonValue(false));
        QCOMPARE(update.value(QStringLiteral("error")), QJsonValue(unreadable));
    }

    // A configuration without the path of an operation is named as such, not as a lost connection.
    void missingPathIsAConfigurationError() {
        ApiFixture f;
        QJsonObject config = f.server.apiConfig();
        config.remove(QStringLiteral("login_path"));
        auto api = f.makeApi(config);
        const AuthResult r = run(AccountClient(*api).login(ApiFixture::kUser, ApiFixture::kPassword));
        QVERIFY(!r.success);
        QCOMPARE(r.message, QStringLiteral("The server configuration has no login_path."));
        // The missing entry is noticed while the path is looked up, before a request goes out.
        QCOMPARE(f.server.requests().size(), 0);
    }

    void requestsWaitForTheConfiguration() {
        ApiFixture f;
        f.api->setRemember(true);
        QVERIFY(run(AccountClient(*f.api).login(ApiFixture::kUser, ApiFixture::kPassword)).success);
        f.api->saveSignIn();
        // Set only after the sign-in is saved, so the delay falls on the restarted manager reading
        // it back.
        f.protector->setDelayMs(30);
        ApiManager::Options options;
        options.configJson = QJsonDocument(f.server.apiConfig()).toJson();
        options.protector = f.protector;
        ApiManager restarted(options);
        // Makes sure the request below really is made too early; were the manager ready by now,
        // the test would show nothing about waiting.
        QVERIFY(!restarted.isReady());
        // Sent without waiting for ready(). Had it gone out at once, it would have carried no
        // token, so the 200 and the bearer text both show that it was kept back until the saved
        // sign-in was read.
        const ApiResponse r = run(restarted.get(QStringLiteral("auth/verify/")));
        QCOMPARE(r.statusCode, 200);
        QVERIFY(f.server.requests().last().bearer().startsWith(QStringLiteral("acc-")));
    }

    // A saved sign-in is checked with the server as soon as its key is found: the connection is
    // opened while the key is looked up. Without a saved sign-in nothing contacts the server.
    void aSavedSignInOpensTheConnectionWhileItsKeyIsLookedUp_data() {
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved sign-in") << true;
        QTest::newRow("none") << false;
    }

    void aSavedSignInOpensTheConnectionWhileItsKeyIsLookedUp() {
        QFETCH(bool, saved);
        ApiFixture f;
        if (saved) {
            f.api->setRemember(true);
            QVERIFY(run(AccountClient(*f.api).login(ApiFixture::kUser, ApiFixture::kPassword)).success);
            f.api->saveSignIn();
            // The file is written in the background, so the test waits for it; a manager started
            // earlier would find no saved sign-in.
            QTRY_VERIFY(QFile::exists(f.tokenFile()));
        }
        // A bare server that accepts connections but sends nothing by itself. It makes visible
        // when a connection is opened, apart from any request sent over it.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QJsonObject config = f.server.apiConfig();
        config.insert(QStringLiteral("base_url"),
                      QStringLiteral("http://127.0.0.1:%1/api/").arg(server.serverPort()));
        // A key lookup long enough that even a loaded machine sees the connection open before it
        // ends.
        f.protector->setDelayMs(2000);
        ApiManager::Options options;
        options.configJson = QJsonDocument(config).toJson();
        options.protector = f.protector;
        options.tokenFile = f.tokenFile();
        ApiManager restarted(options);
        if (!saved) {
            // Watches for a while, well inside the 2000 ms of a lookup, since something that must
            // not happen cannot be waited for.
            QTest::qWait(300);
            QVERIFY(!server.hasPendingConnections());
            QTRY_VERIFY_WITH_TIMEOUT(restarted.isReady(), 10000);
            return;
        }
        // The two checks belong together in this order: the connection is there, and the key
        // lookup has not ended yet. Either alone would also hold for a connection opened after the
        // lookup.
        QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 10000);
        QVERIFY(!restarted.isReady());
        // Takes the connection off the server's pending list, so the last check of the test counts
        // only further ones.
        QTcpSocket* opened = server.nextPendingConnection();
        QTRY_VERIFY_WITH_TIMEOUT(restarted.isReady(), 10000);
        // The check goes out over the connection opened ahead (only that one answers).
        connect(opened, &QTcpSocket::readyRead, opened, [opened] {
            if (opened->readAll().startsWith("GET "))
                opened->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
        });
        QCOMPARE(run(restarted.get(QStringLiteral("auth/verify/"))).statusCode, 200);
        QVERIFY(!server.hasPendingConnections());
    }

    // Sends one request before signing in, one sign-in and two requests after it, and looks at
    // what the server recorded. A token belongs on the requests after the sign-in only.
    void sendsJsonAndBearerHeaders() {
        ApiFixture f;
        run(f.api->get(QStringLiteral("feed/")));
        RecordedRequest r = f.server.requests().last();
        QCOMPARE(r.header("content-type"), QByteArray("application/json"));
        QVERIFY(r.header("authorization").isEmpty());

        QVERIFY(run(AccountClient(*f.api).login(ApiFixture::kUser, ApiFixture::kPassword)).success);
        QVERIFY(f.server.requests().last().header("authorization").isEmpty()); // the sign-in itself
        run(f.api->post(QStringLiteral("sync/push/"),
                        QJsonObject{{QStringLiteral("workspaces"), QJsonArray()}}));
        r = f.server.requests().last();
        QCOMPARE(r.bearer(), *f.api->accessToken());
        QCOMPARE(r.object().value(QStringLiteral("workspaces")), QJsonValue(QJsonArray()));
        run(f.api->del(QStringLiteral("sync/delete/Note/s7/")));
        r = f.server.requests().last();
        QCOMPARE(r.method, QStringLiteral("DELETE"));
        // The JSON content type goes with a body; a DELETE must not gain an empty object as its
        // body.
        QVERIFY(r.body.isEmpty());
    }

    // The method is matched whatever its letter case, as the lower-case "get" at the end shows,
    // while the message repeats it as the caller wrote it. That last request also shows that a
    // refused method leaves the manager usable.
    void unsupportedMethodFails() {
        ApiFixture f;
        try {
            run(f.api->request(QStringLiteral("patch"), QStringLiteral("x/")));
            QFAIL("no failure");
        } catch (const ApiError& e) {
            QCOMPARE(e.message(), QStringLiteral("Method patch not supported"));
        }
        QCOMPARE(run(f.api->request(QStringLiteral("get"), QStringLiteral("feed/"))).statusCode, 200);
    }

    // A 401 is an answer, not an exception. Without a refresh token there is nothing to try, so
    // the log holds the one request and no call to the refresh path.
    void unauthorizedWithoutRefreshTokenIsReturnedAtOnce() {
        ApiFixture f;
        const ApiResponse r = run(f.api->get(QStringLiteral("devices/")));
        QCOMPARE(r.statusCode, 401);
        QCOMPARE(f.server.requests().size(), 1);
    }

    void refreshesOnceAndResendsWithNewToken() {
        ApiFixture f;
        f.api->setRemember(true);
        QVERIFY(run(AccountClient(*f.api).login(ApiFixture::kUser, ApiFixture::kPassword)).success);
        const QString oldAccess = *f.api->accessToken();
        // Only the access tokens stop working; the refresh token stays good. The log is cleared
        // after the sign-in so that its first entry is the request below.
        f.server.expireAccessTokens();
        f.server.clearLog();

        ApiResponse r = run(f.api->get(QStringLiteral("devices/")));
        QCOMPARE(r.statusCode, 200);
        const auto log = f.server.requests();
        // The three entries are the request with the old token, the refresh without any
        // Authorization header, and the same request again with the new token.
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0].bearer(), oldAccess);
        QCOMPARE(log[1].path, QStringLiteral("auth/token/refresh/"));
        QVERIFY(log[1].header("authorization").isEmpty());
        QCOMPARE(log[2].bearer(), *f.api->accessToken());
        QVERIFY(*f.api->accessToken() != oldAccess);
        // The new token is saved, protected.
        auto restarted = f.makeApi();
        // A second manager from the same fixture knows only what was saved, so equal tokens show
        // that the refreshed one reached the storage and not just memory.
        QCOMPARE(restarted->accessToken(), f.api->accessToken());

        // A 401 on the resend is returned without a second refresh.
        f.server.clearLog();
        // Two scripted answers, one for the first try and one for the resend. The token is good
        // this time, so it is the status alone that sets off the refresh; a third GET or a second
        // refresh would mean a loop.
        f.server.answer(QStringLiteral("GET"), QStringLiteral("devices/"), 401, QJsonObject(), 2);
        r = run(f.api->get(QStringLiteral("devices/")));
        QCOMPARE(r.statusCode, 401);
        QCOMPARE(f.server.count(QStringLiteral("POST"), QStringLiteral("auth/token/refresh/")), 1);
        QCOMPARE(f.server.count(QStringLiteral("GET"), QStringLiteral("devices/")), 2);
    }

    // Three ways a refresh can fail: a refusal, a 200 whose access token is empty, and a 200 that
    // is not JSON. In all three the caller gets the original 401 and the sign-in stays as it was;
    // a status of 200 alone must not be enough to replace a token.
    void refusedRefreshKeepsTheFirstAnswerAndTheTokens_data() {
        QTest::addColumn<int>("refreshStatus");
        QTest::addColumn<QByteArray>("refreshBody");
        QTest::newRow("400") << 400 << QByteArray("{\"detail\":\"bad\"}");
        QTest::newRow("200 without access") << 200 << QByteArray("{\"access\":\"\"}");
        QTest::newRow("200 not json") << 200 << QByteArray("<html>");
    }
    void refusedRefreshKeepsTheFirstAnswerAndTheTokens() {
        QFETCH(int, refreshStatus);
        QFETCH(QByteArray, refreshBody);
        ApiFixture f;
        f.api->setRemember(true);
        QVERIFY(run(AccountClient(*f.api).login(ApiFixture::kUser, ApiFixture::kPassword)).success);
        f.api->saveSignIn();
        const auto access = f.api->accessToken();
        QTRY_VERIFY(QFile::exists(f.tokenFile()));
        // The stored text is compared as a whole afterwards, so rewriting the file with other
        // contents would also fail. It can be read only once the background save has made the
        // file.
        const QByteArray fileBefore = f.tokenFileText();
        f.server.expireAccessTokens();
        f.server.answer(QStringLiteral("POST"), QStringLiteral("auth/token/refresh/"), refreshStatus,
                        refreshBody);
        const ApiResponse r = run(f.api->get(QStringLiteral("devices/")));
        QCOMPARE(r.statusCode, 401);
        QCOMPARE(f.api->accessToken(), access);
        QVERIFY(f.api->hasRefreshToken());
        QCOMPARE(f.tokenFileText(), fileBefore);
    }

    // Covers a sign-out that overtakes a refresh. The server holds the refresh answer, the sign-in
    // is cleared, and only then does the good answer arrive; storing its tokens would sign the
    // user in again, in memory and on disk.
    void refreshAfterSignOutDoesNotRestoreTokens() {
        ApiFixture f;
        f.api->setRemember(true);
        QVERIFY(run(AccountClient(*f.api).login(ApiFixture::kUser, ApiFixture::kPassword)).success);
        f.server.expireAccessTokens();
        f.server.hold(QStringLiteral("POST"), QStringLiteral("auth/token/refresh/"));
        auto pending = f.api->get(QStringLiteral("devices/"));
        // The sign-out must fall between the refresh going out and its answer, so the test waits
        // until the server really holds that request.
        QTRY_COMPARE(f.server.heldCount(), 1);
        f.api->clearSignIn();
        f.server.releaseHeld();
        // With its refresh discarded, the request ends with the 401 it got first. The task is
        // moved because it cannot be copied.
        QCOMPARE(run(std::move(pending)).statusCode, 401);
        QVERIFY(!f.api->hasAccessToken());
        QVERIFY(!QFile::exists(f.tokenFile()));
    }

    // A row scripts one server answer and gives the result expected from it. The split matters for
    // the messages: a JSON object without a detail yields the operation's own text, and an answer
    // a sign-in cannot use yields "Cannot connect to server."
    void accountOperations_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("requires2fa");
        QTest::addColumn<bool>("storesTokens");
        const QByteArray tokens = "{\"access\":\"A1\",\"refresh\":\"R1\"}";
        QTest::newRow("login ok") << "login" << 200 << tokens << true << "" << false << true;
        // A first step that succeeded, though nobody is signed in yet: success is true while no
        // token is stored, so callers have to look at requires2fa as well.
        QTest::newRow("login 2fa") << "login" << 200 << QByteArray("{\"require_2fa\":true,\"nonce\":\"n1\"}")
                                   << true << "2FA required." << true << false;
        QTest::newRow("login detail") << "login" << 400 << QByteArray("{\"detail\":\"Account locked.\"}")
                                      << false << "Account locked." << false << false;
        QTest::newRow("login no detail")
            << "login" << 401 << QByteArray("{}") << false << "Invalid credentials." << false << false;
        QTest::newRow("login html") << "login" << 400 << QByteArray("<html>oops</html>") << false
                                    << "Cannot connect to server." << false << false;
        // Both tokens must be there and not empty. With one of them missing the sign-in fails as a
        // whole, and the half that did arrive is not stored.
        QTest::newRow("login 200 without access") << "login" << 200 << QByteArray("{\"refresh\":\"R1\"}")
                                                  << false << "Cannot connect to server." << false << false;
        QTest::newRow("login 200 empty refresh")
            << "login" << 200 << QByteArray("{\"access\":\"A1\",\"refresh\":\"\"}") << false
            << "Cannot connect to server." << false << false;
        QTest::newRow("signup ok") << "signup" << 201 << tokens << true << "" << false << true;
        // Only 201 counts as a new account, so even good tokens in a 200 are left aside.
        QTest::newRow("signup 200 is not created")
            << "signup" << 200 << tokens << false << "Signup failed." << false << false;
        QTest::newRow("signup detail") << "signup" << 400 << QByteArray("{\"detail\":\"Taken.\"}") << false
                                       << "Taken." << false << false;
        QTest::newRow("signup without tokens")
            << "signup" << 201 << QByteArray("{}") << false << "Cannot connect to server." << false << false;
        QTest::newRow("2fa ok") << "verify2fa" << 200 << tokens << true << "2FA verified." << false << true;
        QTest::newRow("2fa wrong") << "verify2fa" << 400 << QByteArray("{}") << false << "Invalid code."
                                   << false << false;
        QTest::newRow("2fa detail") << "verify2fa" << 400 << QByteArray("{\"detail\":\"Expired.\"}") << false
                                    << "Expired." << false << false;
        QTest::newRow("forgot ok") << "forgot" << 200 << QByteArray("{\"detail\":\"Sent.\"}") << true
                                   << "Sent." << false << false;
        QTest::newRow("forgot without detail")
            << "forgot" << 200 << QByteArray("{}") << true << "" << false << false;
        // The failure text must not depend on the body being JSON, since this 404 carries HTML.
        QTest::newRow("forgot refused") << "forgot" << 404 << QByteArray("<html>") << false
                                        << "Unable to process request." << false << false;
    }
    void accountOperations() {
        QFETCH(QString, op);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(bool, requires2fa);
        QFETCH(bool, storesTokens);
        ApiFixture f;
        const QJsonObject config = f.server.apiConfig();
        // Anything other than the first three names means verify2fa, here and in the calls below,
        // so a new operation needs a branch in both places.
        const QString key = op == QLatin1String("login")    ? QStringLiteral("login_path")
                            : op == QLatin1String("signup") ? QStringLiteral("signup_path")
                            : op == QLatin1String("forgot") ? QStringLiteral("forgot_password_path")
                                                            : QStringLiteral("verify_2fa_path");
        // The path is taken from the configuration, so the scripted answer meets the request
        // wherever that points.
        f.server.answer(QStringLiteral("POST"), config.value(key).toString(), status, body);
        AuthResult r;
        if (op == QLatin1String("login"))
            r = run(AccountClient(*f.api).login(QStringLiteral("bob@example.test"), QStringLiteral("pw")));
        else if (op == QLatin1String("signup"))
            r = run(AccountClient(*f.api).signup(QStringLiteral("bob@example.test"), QStringLiteral("bob"),
                                                 QStringLiteral("pw")));
        else if (op == QLatin1String("forgot"))
            r = run(AccountClient(*f.api).forgotPassword(QStringLiteral("bob@example.test")));
        else
            r = run(AccountClient(*f.api).verify2fa(QStringLiteral("n1"), QStringLiteral("123456")));
        QCOMPARE(r.success, success);
        QCOMPARE(r.message, message);
        QCOMPARE(r.requires2fa, requires2fa);
        // The nonce is present exactly when a second step is asked for.
        QCOMPARE(r.nonce.has_value(), requires2fa);
        if (requires2fa)
            QCOMPARE(*r.nonce, QStringLiteral("n1"));
        // Compared as optionals, so a failed row must leave no token at all, not an empty one.
        QCOMPARE(f.api->accessToken(),
                 storesTokens ? std::optional<QString>(QStringLiteral("A1")) : std::nullopt);
        const RecordedRequest sent = f.server.requests().last();
        QVERIFY(sent.header("authorization").isEmpty());
    }

    // The bodies are compared byte for byte, so the order of the keys counts too. A QJsonObject
    // sorts its keys and would put password before username, which the expected texts for login
    // and signup do not allow.
    void accountRequestBodies() {
        ApiFixture f;
        run(AccountClient(*f.api).login(QStringLiteral("alice"), QStringLiteral("pw")));
        QCOMPARE(f.server.requests().last().body, QByteArray("{\"username\":\"alice\",\"password\":\"pw\"}"));
        run(AccountClient(*f.api).signup(QStringLiteral("e@x.test"), QStringLiteral("u"),
                                         QStringLiteral("p")));
        QCOMPARE(f.server.requests().last().body,
                 QByteArray("{\"email\":\"e@x.test\",\"username\":\"u\",\"password\":\"p\"}"));
        run(AccountClient(*f.api).verify2fa(QStringLiteral("n"), QStringLiteral("1")));
        QCOMPARE(f.server.requests().last().body, QByteArray("{\"nonce\":\"n\",\"otp_token\":\"1\"}"));
        run(AccountClient(*f.api).forgotPassword(QStringLiteral("e@x.test")));
        QCOMPARE(f.server.requests().last().body, QByteArray("{\"email\":\"e@x.test\"}"));
    }

    // Walks through both steps of a sign-in: the password alone gives a nonce and no token, and
    // the code then brings the tokens.
    void twoFactorSignInKeepsEarlierTokens() {
        ApiFixture f;
        f.server.user(ApiFixture::kUser)->twoFactor = true;
        AccountClient account(*f.api);
        const AuthResult r = run(account.login(ApiFixture::kUser, ApiFixture::kPassword));
        QVERIFY(r.requires2fa);
        QVERIFY(!f.api->hasAccessToken());
        // A wrong code must not use up the nonce; the next call sends the same one with the right
        // code and succeeds.
        const AuthResult wrong = run(account.verify2fa(*r.nonce, QStringLiteral("000000")));
        QCOMPARE(wrong.success, false);
        const AuthResult right = run(account.verify2fa(*r.nonce, QStringLiteral("123456")));
        QVERIFY(right.success);
        QVERIFY(f.api->hasAccessToken());
        // verify2fa is given no user name, yet the name has to be known once it succeeds.
        QCOMPARE(f.api->username(), std::optional<QString>(ApiFixture::kUser));
    }

    void namedOperationsSendTheirRequests() {
        ApiFixture f;
        QVERIFY(run(AccountClient(*f.api).login(ApiFixture::kUser, ApiFixture::kPassword)).success);
        QCOMPARE(run(ChatApi(*f.api).messages(QStringLiteral("ws 1"))).statusCode, 200);
        RecordedRequest r = f.server.requests().last();
        // The space shows that the log holds the path decoded; on the wire it has to be escaped.
        QCOMPARE(r.path, QStringLiteral("workspaces/ws 1/chat/"));
        // The call names no limit, so the 30 comes from ChatApi itself.
        QCOMPARE(r.query.queryItemValue(QStringLiteral("limit")), QStringLiteral("30"));
        QCOMPARE(run(ChatApi(*f.api).send(QStringLiteral("7"), QStringLiteral("hi"))).statusCode, 201);
        QCOMPARE(f.server.requests().last().object().value(QStringLiteral("content")),
                 QJsonValue(QStringLiteral("hi")));
        QCOMPARE(run(MembersApi(*f.api).invite(QStringLiteral("7"), QStringLiteral("x@y.test"))).statusCode,
                 201);
        QCOMPARE(f.server.requests().last().object().value(QStringLiteral("email")),
                 QJsonValue(QStringLiteral("x@y.test")));
        QCOMPARE(run(DevicesApi(*f.api).list()).statusCode, 200);
        // A status such as 404 is handed back for the caller to judge, not thrown.
        QCOMPARE(run(DevicesApi(*f.api).revoke(QStringLiteral("nope"))).statusCode, 404);
        QCOMPARE(f.server.requests().last().path, QStringLiteral("devices/nope/"));
    }

    void verifyAndStatus() {
        ApiFixture f;
        // Without a token both questions are answered locally: not verified and no status. The
        // request count below shows that the server was not asked.
        QCOMPARE(run(AccountClient(*f.api).verifyUser()), false);
        QCOMPARE(run(AccountClient(*f.api).userStatus()), std::nullopt);
        QCOMPARE(f.server.requests().size(), 0);

        QVERIFY(run(AccountClient(*f.api).login(ApiFixture::kUser, ApiFixture::kPassword)).success);
        QCOMPARE(run(AccountClient(*f.api).verifyUser()), true);
        QVERIFY(!f.server.requests().last().query.queryItemValue(QStringLiteral("_t")).isEmpty());
        QCOMPARE(run(AccountClient(*f.api).userStatus())->value(QStringLiteral("is_banned")),
                 QJsonValue(false));

        FakeServer::User* u = f.server.user(ApiFixture::kUser);
        u->banned = true;
        u->banReason = QStringLiteral("spam");
        QCOMPARE(run(AccountClient(*f.api).userStatus())->value(QStringLiteral("reason")),
                 QJsonValue(QStringLiteral("spam")));
        // A failed status check gives no object at all, so that it cannot be mistaken for a user
        // who is not banned.
        f.server.answer(QStringLiteral("GET"), QStringLiteral("auth/status/"), 500, QJsonObject());
        QCOMPARE(run(AccountClient(*f.api).userStatus()), std::nullopt);

        // A 503 or a dropped connection says nothing about the sign-in, so the outcome is
        // Unreachable. Refused takes a server that rejects both the access token and the refresh,
        // as set up at the end; mixing the two up would treat an outage as a lost sign-in.
        f.server.answer(QStringLiteral("GET"), QStringLiteral("auth/verify/"), 503, QJsonObject(), 1);
        QCOMPARE(run(AccountClient(*f.api).verifyUserOutcome()), AccountClient::Verification::Unreachable);
        f.server.closeConnection(QStringLiteral("GET"), QStringLiteral("auth/verify/"));
        QCOMPARE(run(AccountClient(*f.api).verifyUserOutcome()), AccountClient::Verification::Unreachable);
        // The scripted closing has to go first, or the last check would meet a dropped connection
        // again instead of the rejected tokens.
        f.server.clearScripts();
        f.server.expireAccessTokens();
        f.server.revokeRefreshTokens();
        QCOMPARE(run(AccountClient(*f.api).verifyUserOutcome()), AccountClient::Verification::Refused);
    }

    void checkForUpdateAnswers() {
        ApiFixture f;
        f.server.setLatestVersion(QStringLiteral("1.2.0"));
        QJsonObject r = run(UpdateApi(*f.api).check(QStringLiteral("1.0.0")));
        QCOMPARE(r.value(QStringLiteral("update_available")), QJsonValue(true));
        QCOMPARE(f.server.requests().last().query.queryItemValue(QStringLiteral("version")),
                 QStringLiteral("1.0.0"));

        // A failing status and a connection that never answers give different error texts, but
        // both come back as an object and not as an exception.
        f.server.answer(QStringLiteral("GET"), QStringLiteral("app/update/"), 503, QByteArray("down"), 1);
        r = run(UpdateApi(*f.api).check(QStringLiteral("1.0.0")));
        QCOMPARE(r, (QJsonObject{{"update_available", false}, {"error", "Server returned 503"}}));

        f.server.clearScripts();
        f.server.closeConnection(QStringLiteral("GET"), QStringLiteral("app/update/"));
        r = run(UpdateApi(*f.api).check(QStringLiteral("1.0.0")));
        QCOMPARE(r.value(QStringLiteral("update_available")), QJsonValue(false));
        // Only the start is fixed, because the rest of the message describes the particular
        // network failure.
        QVERIFY(r.value(QStringLiteral("error"))
                    .toString()
                    .startsWith(QStringLiteral("Cannot connect to server: ")));
    }

    void timeOutCountsAsConnectionFailure() {
        ApiFixture f;
        // The first limit, 150 ms, is for ordinary requests and the second, 300 ms, for sync
        // requests. Both are short because the test waits them out against held answers.
        f.api->setTimeouts(150, 300);
        f.server.hold(QStringLiteral("GET"), QStringLiteral("feed/"));
        QVERIFY_THROWS_EXCEPTION(ApiError, run(f.api->get(QStringLiteral("feed/"))));
        f.server.hold(QStringLiteral("POST"), QStringLiteral("auth/login/"));
        QCOMPARE(run(AccountClient(*f.api).login(ApiFixture::kUser, ApiFixture::kPassword)).message,
                 QStringLiteral("Cannot connect to server."));
        // Sync requests get the longer limit.
        f.server.hold(QStringLiteral("POST"), QStringLiteral("sync/pull/"));
        QElapsedTimer t;
        t.start();
        QVERIFY_THROWS_EXCEPTION(ApiError, run(f.api->post(QStringLiteral("sync/pull/"))));
        // Well above the ordinary 150 ms, so it proves the longer limit was used, and a little
        // below 300 so that a timer firing slightly early does not fail the test.
        QVERIFY(t.elapsed() >= 280);
    }

    // Large answers are taken a piece at a time (so the UI thread can draw in between); every
    // size, on and around the pieces' edges, comes back whole and unchanged. One asked into a
    // file goes there, held back to a few megabytes ahead of it, when its status is 200, and
    // stays in the body otherwise, however long.
    void answersOfEverySizeArriveWhole_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("intoFile");
        const int piece = 256 * 1024;
        // With pieces of 262144 bytes this covers an empty answer, one byte either side of a full
        // piece, an exact multiple, and a last piece that is only 77 bytes long.
        for (int size : {0, 1, piece - 1, piece, piece + 1, 3 * piece, 12 * piece + 77})
            QTest::addRow("%d bytes", size) << size << 200 << false;
        for (int size : {1, 12 * piece + 77, 40 * piece + 5}) {
            QTest::addRow("%d bytes into a file", size) << size << 200 << true;
            QTest::addRow("%d bytes of status 500 asked into a file", size) << size << 500 << true;
        }
    }
    void answersOfEverySizeArriveWhole() {
        QFETCH(int, size);
        QFETCH(int, status);
        QFETCH(bool, intoFile);
        ApiFixture f;
        QByteArray body(size, Qt::Uninitialized);
        // The letters repeat only every 4093 bytes: there the sum has grown by 4093 * 7 + 1 =
        // 28652, a multiple of 26. As 4093 does not divide the piece size of 262144, pieces that
        // were swapped or doubled would not match the original.
        for (int i = 0; i < size; ++i)
            body[i] = char('a' + (i * 7 + i / 4093) % 26);
        const QString path = intoFile ? QStringLiteral("sync/pull/") : QStringLiteral("feed/");
        f.server.answer(intoFile ? QStringLiteral("POST") : QStringLiteral("GET"), path, status, body, 1);
        QTemporaryFile file;
        QVERIFY(file.open());
        AnswerSink sink{&file, qint64(size) + 1, 0};
        const ApiResponse response =
            intoFile ? run(f.api->postInto(path, JsonBody(), &sink)) : run(f.api->get(path));
        QCOMPARE(response.statusCode, status);
        QByteArray arrived = response.body;
        if (intoFile && status == 200) {
            QVERIFY(response.body.isEmpty());
            // Writing left the file's position at its end, so reading without going back would
            // find nothing.
            QVERIFY(file.seek(0));
            arrived = file.readAll();
        }
        QCOMPARE(arrived.size(), size);
        QVERIFY(arrived == body);
        // An error answer must not touch the sink, even when one was given: its text stays in the
        // body, where the caller can read it, and the count stays 0.
        QCOMPARE(sink.written, intoFile && status == 200 ? qint64(size) : 0);
    }

    // A client that closes ends a download at once, however fast it arrives: while the UI thread
    // is busy (as it is when a close begins), the transfer stops reading the connection once a
    // few megabytes wait, rather than read on into memory, and the client then ends it at once
    // instead of reading the rest of the answer first.
    void aClosingClientEndsAFastDownloadAtOnce() {
        ApiFixture f;
        // One gibibyte, far more than can pass unnoticed through buffers, so a client that reads
        // to the end is clearly told apart from one that stops.
        constexpr qint64 kTotal = qint64(1024) * 1024 * 1024;
        FastServer fast(kTotal);
        QVERIFY(fast.port != 0);
        FastDownload download(f, fast, kTotal);
        QVERIFY(download.start());
        std::unique_ptr<ApiManager>& api = download.api;
        const AnswerSink& sink = download.sink;
        // More than 32 MiB taken in shows the transfer in full flow before the thread is blocked.
        // The pause after it is a real sleep; QTest::qWait would keep the event loop running, and
        // with it the download.
        QTRY_VERIFY_WITH_TIMEOUT(sink.written > 32 * 1024 * 1024, 60'000);
        // The UI thread takes nothing in for a while: longer than the rest of the answer takes to
        // arrive when nothing holds the transfer back.
        QThread::msleep(3000);

        QElapsedTimer t;
        t.start();
        api->finishWorkInFlight();
        // Checked without returning to the event loop, so the coroutine has to have been resumed
        // and ended within finishWorkInFlight itself.
        QVERIFY(download.ended.has_value());
        // The manager goes while the file and the sink are still there. The time measured includes
        // this step; it is only printed, not checked.
        api.reset();
        qInfo("The client ended the download after %lld MB in %lld ms",
              static_cast<long long>(sink.written / (1024 * 1024)), static_cast<long long>(t.elapsed()));
        // The server notices the closed connection when a send fails. Waiting for `done` makes
        // `sent` final before it is judged.
        QTRY_VERIFY_WITH_TIMEOUT(fast.done, 60'000);
        // The transfer stopped reading the connection long before the answer's end.
        QVERIFY2(fast.sent < kTotal / 2, qPrintable(QStringLiteral("%1 MB sent, %2 MB taken")
                                                        .arg(fast.sent / (1024 * 1024))
                                                        .arg(sink.written / (1024 * 1024))));
    }

    // A fast answer going to a sink holds a few megabytes while it arrives, whatever its size,
    // even when the UI thread is busy as it begins: the transfer is held back from its first
    // byte, not only once the UI thread has seen its status.
    void aFastDownloadHoldsAFewMegabytesWhateverItsSize() {
        ApiFixture f;
        const qint64 total = qint64(TestSupport::heavyTrialCount(512, 64)) * 1024 * 1024;
        // Held, so the answer cannot start before the test is ready to block its thread.
        FastServer fast(total, true);
        QVERIFY(fast.port != 0);
        FastDownload download(f, fast, total);
        // Earlier tests ran in this process and may have left a higher peak, so the mark is reset.
        // The starting size is read after the fixture and the server exist, so they are not
        // counted.
        ProcessMemory::resetPeak();
        const qint64 start = ProcessMemory::status("VmRSS:");
        QVERIFY(download.start());
        // Polling runs the event loop, which the request needs to leave the client. Once the
        // server has it, the answer is released and this thread goes to sleep straight away.
        QTRY_VERIFY_WITH_TIMEOUT(fast.asked, 30'000);
        fast.answer = true;
        // The UI thread takes nothing in for a while as the answer begins.
        QThread::msleep(1000);
        QTRY_VERIFY_WITH_TIMEOUT(download.ended.has_value(), 300'000);
        QCOMPARE(*download.ended, QStringLiteral("whole"));
        // Checked before the memory: a download that stopped early would also have a low peak.
        QCOMPARE(download.sink.written, total);
        // VmHWM is the highest resident size the process has reached since the reset, so a short
        // burst between two readings is caught too.
        const qint64 grown = ProcessMemory::status("VmHWM:") - start;
        qInfo("Peak memory of a download of %lld MB: %lld MB above the start",
              static_cast<long long>(total >> 20), static_cast<long long>(grown >> 20));
        // Under AddressSanitizer freed memory waits in its quarantine, so the peak there counts
        // everything the download ever allocated, not what it held at once.
        if (!TestSupport::kSanitized)
            QVERIFY2(grown < 64 * 1024 * 1024,
                     qPrintable(QString::number(grown >> 20) + QStringLiteral(" MB")));
    }

    // A connection that closes without an answer has to throw, not return a response with no
    // status.
    void closedConnectionFails() {
        ApiFixture f;
        f.server.closeConnection(QStringLiteral("GET"), QStringLiteral("feed/"));
        QVERIFY_THROWS_EXCEPTION(ApiError, run(f.api->get(QStringLiteral("feed/"))));
    }

    // Answers that misbehave after the status line fail the request instead of holding it or
    // passing for a whole answer.
    void misbehavingAnswersFail_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<bool>("closeAtEnd");
        QTest::addColumn<QString>("message");
        // Sixteen single bytes, 60 ms apart, under a head that announces 16. No gap comes near the
        // 400 ms time-out, but together they take about 960 ms and pass the overall limit of 500
        // ms. Only that limit can stop this answer.
        const QList<QByteArray> trickle(16, QByteArray("x"));
        // It was sending: not a server that cannot be reached.
        QTest::addRow("a byte now and then, for ever")
            << FakeServer::headAnnouncing(16) << trickle << 60 << true
            << QStringLiteral("The server's answer came too slowly and was stopped.");
        // Ten bytes arrive of the hundred announced, then the connection closes. Without comparing
        // the two, a half answer would pass for a whole one.
        QTest::addRow("cut off before the announced length")
            << FakeServer::headAnnouncing(100) << QList<QByteArray>{"{\"detail\":"} << 10 << true
            << QStringLiteral("The server's answer was cut off.");
        // Refused on the announced length alone: only one byte follows and the connection stays
        // open, so waiting would end in a time-out with another message. The number is also beyond
        // what a signed 32-bit integer can hold.
        QTest::addRow("announced larger than the cap")
            << FakeServer::headAnnouncing(2'600'000'000) << QList<QByteArray>{"{"} << 10 << false
            << QStringLiteral("The server's answer is too large.");
        // No Content-Length here, so the cap can only be applied by counting. Four pieces make
        // exactly the 16384 bytes allowed, and the fifth brings the count to 20480.
        QTest::addRow("grows larger than the cap")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n")
            << QList<QByteArray>(8, QByteArray(4096, ' ')) << 10 << false
            << QStringLiteral("The server's answer is too large.");
    }
    void misbehavingAnswersFail() {
        QFETCH(QByteArray, head);
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(int, intervalMs);
        QFETCH(bool, closeAtEnd);
        QFETCH(QString, message);
        ApiFixture f;
        // The limits are scaled down so that the rows end quickly, but they depend on each other:
        // the overall limit has to stay below the trickle's 960 ms and above the 80 ms or so that
        // the other rows need.
        f.api->setTimeouts(400, 800);
        f.api->setOverallLimits(500, 1000);
        f.api->setMaxAnswerBytes(16 * 1024);
        f.server.stream(QStringLiteral("GET"), QStringLiteral("feed/"), head, pieces, intervalMs, closeAtEnd);
        try {
            run(f.api->get(QStringLiteral("feed/")));
            QFAIL("the answer was taken as whole");
        } catch (const ApiError& e) {
            QCOMPARE(e.message(), message);
        }
        // A sign-in held by a trickling server ends with a message as well.
        f.server.stream(QStringLiteral("POST"), QStringLiteral("auth/login/"), head, pieces, intervalMs,
                        closeAtEnd);
        const AuthResult r = run(AccountClient(*f.api).login(ApiFixture::kUser, ApiFixture::kPassword));
        QVERIFY(!r.success);
        // The sign-in shows one general message for all these failures; the exact reason stays
        // with the request itself.
        QCOMPARE(r.message, QStringLiteral("Cannot connect to server."));
    }

    void serverTextsAreCutInMessages() {
        ApiFixture f;
        // A server can send a detail of any length, and it ends up in a message shown to the user.
        // Of these 5000 characters at most 301 may remain, taken from the beginning.
        const QString longDetail(5000, QLatin1Char('d'));
        f.server.answer(QStringLiteral("POST"), QStringLiteral("auth/login/"), 400,
                        QJsonObject{{QStringLiteral("detail"), longDetail}});
        const AuthResult r = run(AccountClient(*f.api).login(ApiFixture::kUser, QStringLiteral("wrong")));
        QVERIFY(!r.success);
        QVERIFY(r.message.startsWith(QStringLiteral("ddd")));
        QVERIFY2(r.message.size() <= 301, qPrintable(QString::number(r.message.size())));
    }

    // The second step cannot be made without a nonce. Reporting requires2fa here would lead the
    // user to a code that could never be sent, so the answer counts as a failure with a message.
    void twoFactorAnswerWithoutNonceIsAFailure() {
        ApiFixture f;
        f.server.answer(QStringLiteral("POST"), QStringLiteral("auth/login/"), 200,
                        QJsonObject{{QStringLiteral("require_2fa"), true}});
        const AuthResult r = run(AccountClient(*f.api).login(ApiFixture::kUser, ApiFixture::kPassword));
        QVERIFY(!r.success);
        QVERIFY(!r.requires2fa);
        QVERIFY(!r.message.isEmpty());
        QVERIFY(!f.api->hasAccessToken());
    }

    void redirectsNeverCarryTheTokenElsewhere() {
        ApiFixture f;
        // A second server on a port of its own, reached as localhost rather than through the first
        // server's address, so the redirect leads to a different origin.
        FakeServer other;
        QVERIFY(run(AccountClient(*f.api).login(ApiFixture::kUser, ApiFixture::kPassword)).success);
        f.server.redirect(QStringLiteral("GET"), QStringLiteral("newsletters/"),
                          QUrl(QStringLiteral("http://localhost:%1/api/newsletters/").arg(other.port())));
        // Either outcome is allowed: refusing the redirect with an error, or following it without
        // the token.
        try {
            run(f.api->get(QStringLiteral("newsletters/")));
        } catch (const ApiError&) {
        }
        // The list may be empty, when the redirect was not followed. What matters is that no
        // request which did arrive carried the header.
        for (const RecordedRequest& r : other.requests())
            QVERIFY(r.header("authorization").isEmpty());
    }
};

TOLVANE_TEST_MAIN(ApiManagerTest)
#include "tst_api_manager.moc"
