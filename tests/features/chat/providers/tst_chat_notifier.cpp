/*
 * Runs a ChatNotifier against a scripted fake server and a test store, and reads the outcome from
 * the ChatMessagesHolder that lists the messages of ws_1, from the rows, from the requests the
 * server counted and from the log. Every test function starts with a ChatFixture, which signs in
 * and adds the workspaces; the server is then told to answer, refuse, drop or hold a request
 * before the notifier is called. Time limits are real ones unless a test shortens them after the
 * fixture is built. The log and the time scale are shared by the fixtures, so the fixture counts
 * log entries from its own start and resets the scale at its end.
 */
#include "core/database/app_database.h"
#include "core/managers/user_activity_logger.h"
#include "core/session/account_client.h"
#include "core/utils/delay_scale.h"
#include "features/chat/providers/chat_notifier.h"
#include "support/api_fixture.h"
#include "support/memory_activity_log_store.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace {
// The log that this test's holders are given.
UserActivityLogger& testLog() {
    // Made on first use and never deleted, so it outlives each notifier that holds a pointer to
    // it.
    static auto* log = new UserActivityLogger;
    return *log;
}
} // namespace

using TestSupport::run;

namespace {
// srv_1 is the server's id for the stored workspace ws_1. Tests hand the local id to the notifier
// and look for the request under the server's id.
const QString sendPath = QStringLiteral("workspaces/srv_1/chat/send/");
const QString listPath = QStringLiteral("workspaces/srv_1/chat/");

// The id is a QJsonValue because the tests send it both as a number and as a string.
QJsonObject message(const QJsonValue& id, const QString& content,
                    const QString& sentAt = QStringLiteral("2026-03-05T10:00:00Z")) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("sender_id"), QStringLiteral("bob")},
            {QStringLiteral("sender_name"), QStringLiteral("Bob")},
            {QStringLiteral("content"), content},
            {QStringLiteral("sent_at"), sentAt}};
}

struct ChatFixture {
    ChatFixture() {
        // The chat's own limits: an answer that comes, however slowly a loaded machine gives it,
        // comes within them. The cases of an answer that never comes shorten them.
        DelayScale::setMsPerSecond(1000);
        // The logger takes its store once per process; each fixture reads only what came after it.
        testLog().init(logs);
        logsBefore = int(logs->order.size());
        QVERIFY(run(AccountClient(*api.api).login(ApiFixture::kUser, ApiFixture::kPassword)).success);
        // ws_1 is known to the server as srv_1. ws_2 has a NULL server_id and so plays the
        // workspace that the server does not know.
        run(store->customStatement(QStringLiteral(
            "INSERT INTO workspaces (id, server_id, name, icon, color) VALUES ('ws_1', 'srv_1', 'A', 'home', "
            "'#5B4EE8'), ('ws_2', NULL, 'B', 'home', '#5B4EE8')")));
    }
    ~ChatFixture() {
        // A poll may be waiting on the server or the store: both end their work while the holders
        // live, as the application's close does.
        api.api->finishWorkInFlight();
        store.db().finishWorkInFlight();
        // The scale is static and would otherwise carry this fixture's limits over to whatever
        // runs next.
        DelayScale::setMsPerSecond(1);
    }

    QStringList loggedErrors() {
        // Entries may still be waiting in the logger, so the flush is run to its end before the
        // store is read.
        run(testLog().flushNow());
        QStringList out;
        // The ids stand in the order of writing: with 3 entries there at the fixture's start,
        // mid(3) begins at the fourth.
        for (const QString& id : logs->order.mid(logsBefore)) {
            const QString meta = logs->rows[id].metadata.value_or(QString());
            // Entries of other work, such as the sign-in, are left out, so the tests can compare
            // exact counts.
            if (meta.contains(QStringLiteral("Chat ")))
                out << meta;
        }
        return out;
    }
    // The chat's 8 s, 4 s and 5 s become 400, 200 and 250 ms.
    static void shortenLimits() { DelayScale::setMsPerSecond(50); }

    // Counts the rows of all workspaces, placeholders and failed messages included, so 0 means
    // that nothing at all was kept.
    int storedRows() {
        return int(run(store->customSelect(QStringLiteral("SELECT id FROM chat_messages"))).size());
    }

    // The order of these members matters: the notifier takes the client and the store, and the
    // list takes the notifier, so each is built after what it refers to and destroyed before it.
    ApiFixture api;
    TestStore store;
    static inline std::shared_ptr<MemoryActivityLogStore> logs = std::make_shared<MemoryActivityLogStore>();
    int logsBefore = 0;
    ChatNotifier notifier{store.db(), *api.api, [] { return std::optional<QString>(ApiFixture::kUser); },
                          &testLog()};
    ChatMessagesHolder list{store.db(), notifier, QStringLiteral("ws_1")};
};
} // namespace

class ChatNotifierTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The placeholder is listed at once; the server's copy takes its place after the send.
    void aSentMessageIsListedAtOnceThenReplacedByTheServerCopy() {
        ChatFixture f;
        // Holding the answer keeps the message in its placeholder state; otherwise the server's
        // copy could replace it before the checks below.
        f.api.server.hold(QStringLiteral("POST"), sendPath);
        bool done = false, accepted = false;
        // The task starts running when it is called and hands control back at its first wait, so
        // the test can look at the list meanwhile. The lambda has a name because its captures live
        // in the lambda object, which must last as long as the coroutine.
        auto send = [&]() -> QCoro::Task<> {
            // The outer spaces check the trimming: the placeholder and the request body must both
            // hold "hello".
            accepted = co_await f.notifier.sendMessage(QStringLiteral("ws_1"), QStringLiteral("  hello  "));
            done = true;
        };
        auto task = send();
        QTRY_COMPARE(f.list.state().messages.size(), 1);
        const ChatMessageModel pending = f.list.state().messages.first();
        QCOMPARE(pending.content, QStringLiteral("hello"));
        QVERIFY(pending.isLocal && !pending.failed);
        // The placeholder can be listed before the request has reached the server, and only a
        // request that has arrived can be released.
        QTRY_COMPARE(f.api.server.heldCount(), 1);
        QVERIFY(f.api.server.releaseHeld());
        QTRY_VERIFY(done);
        QVERIFY(accepted);
        QCOMPARE(f.api.server.requests(QStringLiteral("POST"), sendPath)
                     .first()
                     .object()
                     .value(QStringLiteral("content"))
                     .toString(),
                 QStringLiteral("hello"));
        // Still one message: the server's copy takes the placeholder's place and does not stand
        // beside it.
        QTRY_COMPARE(f.list.state().messages.size(), 1);
        QCOMPARE(f.list.state().messages.first().isLocal, false);
        QCOMPARE(f.list.state().messages.first().senderId, ApiFixture::kUser);
    }

    // A send that fails keeps the typed text in the list, marked failed, and can be sent again.
    void aFailedSendKeepsTheMessageForARetry_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("logged");
        // A 500 is an answer, and it leaves no log entry. A dropped connection and a missing
        // answer leave one each.
        QTest::newRow("refused") << QStringLiteral("500") << false;
        QTest::newRow("connection dropped") << QStringLiteral("close") << true;
        QTest::newRow("no answer within the limit") << QStringLiteral("hold") << true;
    }
    void aFailedSendKeepsTheMessageForARetry() {
        QFETCH(QString, failure);
        QFETCH(bool, logged);
        ChatFixture f;
        if (failure == QLatin1String("500"))
            f.api.server.answer(QStringLiteral("POST"), sendPath, 500, QByteArray("{}"));
        else if (failure == QLatin1String("close"))
            f.api.server.closeConnection(QStringLiteral("POST"), sendPath);
        else
            f.api.server.hold(QStringLiteral("POST"), sendPath);
        // Only the held request has to run into the time limit, so only this case shortens it; the
        // others keep the long limit, which a slow machine cannot reach by accident.
        if (failure == QLatin1String("hold"))
            ChatFixture::shortenLimits();
        // The result is false although the message is kept. The list follows the store a little
        // later, so its state is waited for.
        QCOMPARE(run(f.notifier.sendMessage(QStringLiteral("ws_1"), QStringLiteral("keep me"))), false);
        QTRY_COMPARE(f.list.state().messages.size(), 1);
        QTRY_VERIFY(f.list.state().messages.first().failed);
        QCOMPARE(f.list.state().messages.first().content, QStringLiteral("keep me"));
        const QStringList errors = f.loggedErrors();
        QCOMPARE(errors.size(), logged ? 1 : 0);
        if (logged)
            QVERIFY(errors.first().contains(QStringLiteral("Chat send failed: ")));

        // Both the script and the short limit have to go before the retry, or it would fail in the
        // same way as the first send.
        f.api.server.clearScripts();
        DelayScale::setMsPerSecond(1000);
        // Read before the retry, because afterwards the first message is the server's copy.
        const QString id = f.list.state().messages.first().id;
        QCOMPARE(run(f.notifier.retryMessage(QStringLiteral("ws_1"), id)), true);
        QTRY_COMPARE(f.list.state().messages.size(), 1);
        QCOMPARE(f.list.state().messages.first().isLocal, false);
        QCOMPARE(f.list.state().messages.first().content, QStringLiteral("keep me"));
    }

    void nothingIsSentWithoutTextOrServerId_data() {
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<QString>("text");
        // Whitespace alone trims to nothing, ws_2 has no server id and ws_9 has no row; each must
        // be turned down.
        QTest::newRow("blank text") << QStringLiteral("ws_1") << QStringLiteral(" \n\t ");
        QTest::newRow("workspace unknown to the server") << QStringLiteral("ws_2") << QStringLiteral("hi");
        QTest::newRow("no such workspace") << QStringLiteral("ws_9") << QStringLiteral("hi");
    }
    void nothingIsSentWithoutTextOrServerId() {
        QFETCH(QString, workspace);
        QFETCH(QString, text);
        ChatFixture f;
        QCOMPARE(run(f.notifier.sendMessage(workspace, text)), false);
        // Unlike a send that fails on its way, a refused one leaves no failed message behind.
        QCOMPARE(f.storedRows(), 0);
        QCOMPARE(f.api.server.count(QStringLiteral("POST"), sendPath), 0);
    }

    // Stored messages are never updated by a fetch, and a fetch that brings nothing new writes
    // nothing, so the watched list is not run again.
    void fetchInsertsOnlyNewMessages() {
        ChatFixture f;
        // One id is a number and the other a string; the number 1 is listed as "1".
        f.api.server.setChatMessages(
            QStringLiteral("srv_1"),
            QJsonArray{message(1, QStringLiteral("one")), message(QStringLiteral("m2"), QStringLiteral("two"),
                                                                  QStringLiteral("2026-03-05T10:01:00Z"))});
        run(f.notifier.fetchNewMessages(QStringLiteral("ws_1")));
        QTRY_COMPARE(f.list.state().messages.size(), 2);
        QCOMPARE(f.list.state().messages.first().id, QStringLiteral("1"));

        // The spy starts after the first fetch has reached the list, so it counts only what the
        // second fetch writes.
        QSignalSpy writes(&f.store.db(), &AppDatabase::tablesChanged);
        // Message 1 comes back with the same id and a new text. The id alone decides that it is
        // not new, so the list keeps "one".
        f.api.server.setChatMessages(QStringLiteral("srv_1"),
                                     QJsonArray{message(1, QStringLiteral("edited")),
                                                message(QStringLiteral("m2"), QStringLiteral("two"),
                                                        QStringLiteral("2026-03-05T10:01:00Z"))});
        run(f.notifier.fetchNewMessages(QStringLiteral("ws_1")));
        QCOMPARE(writes.size(), 0);
        QCOMPARE(f.list.state().messages.first().content, QStringLiteral("one"));
        QVERIFY(f.loggedErrors().isEmpty());
    }

    void aBadFetchStoresNothing_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hold");
        QTest::newRow("an object") << QByteArray(R"({"id": 1})") << false;
        // The first message is complete and the second has no sent_at. No row may be stored, so
        // one bad entry turns down the whole answer.
        QTest::newRow("no sent_at")
            << QByteArray(R"([{"id": 1, "content": "a", "sent_at": "2026-03-05T10:00:00Z"}, {"id": 2}])")
            << false;
        QTest::newRow("no answer within the limit") << QByteArray() << true;
    }
    void aBadFetchStoresNothing() {
        QFETCH(QByteArray, body);
        QFETCH(bool, hold);
        ChatFixture f;
        if (hold) {
            // Shortened only now, after the fixture has signed in under the long limits.
            ChatFixture::shortenLimits();
            f.api.server.hold(QStringLiteral("GET"), listPath);
        } else {
            f.api.server.answer(QStringLiteral("GET"), listPath, 200, body);
        }
        run(f.notifier.fetchNewMessages(QStringLiteral("ws_1")));
        QCOMPARE(f.storedRows(), 0);
        const QStringList errors = f.loggedErrors();
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().contains(QStringLiteral("Chat fetch failed: ")));
    }

    void theListHoldsTheNewest100OldestFirst() {
        ChatFixture f;
        run(f.store->batch([](Batch& b) {
            for (int i = 1; i <= 120; ++i) {
                ChatMessagesCompanion c;
                c.id = QString::number(i);
                c.workspaceId = QStringLiteral("ws_1");
                c.senderId = c.senderName = QStringLiteral("bob");
                c.content = QStringLiteral("m%1").arg(i);
                // One second apart, so the order by time is definite. Ordered as text, the id
                // "100" would come before "21".
                c.sentAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000 + i);
                b.insert(c);
            }
        }));
        QTRY_COMPARE(f.list.state().messages.size(), 100);
        // Of 120 messages the oldest 20 fall out, which leaves m21 to m120.
        QCOMPARE(f.list.state().messages.first().content, QStringLiteral("m21"));
        QCOMPARE(f.list.state().messages.last().content, QStringLiteral("m120"));
    }

    // One poll for the application; a view stops only the poll it started.
    void pollingFollowsTheLatestView() {
        ChatFixture f;
        ChatFixture::shortenLimits();
        const int first = f.notifier.startPolling(QStringLiteral("ws_1"));
        // A second request shows that the poll repeats by itself.
        QTRY_VERIFY(f.api.server.count(QStringLiteral("GET"), listPath) >= 2);
        const int second = f.notifier.startPolling(QStringLiteral("ws_2"));
        QCOMPARE(f.notifier.polledWorkspace(), std::optional<QString>(QStringLiteral("ws_2")));
        // The number from startPolling() stands for one poll. The first poll was replaced by the
        // second, so its number no longer stops anything.
        f.notifier.stopPolling(first);
        QVERIFY(f.notifier.isPolling());
        f.notifier.stopPolling(second);
        QVERIFY(!f.notifier.isPolling());
    }
};

TOLVANE_TEST_MAIN(ChatNotifierTest)
#include "tst_chat_notifier.moc"
