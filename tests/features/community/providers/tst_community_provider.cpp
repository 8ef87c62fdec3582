/*
 * Drives the feed notifier and the public content notifier against a fake server and checks both
 * the state they publish and the requests they send. Apart from the colour rules, each test builds
 * its own ApiFixture, prepares the answers it needs, runs a load and then looks at the result. The
 * feed tests follow the offset, the filter and the has-more flag from one request to the next,
 * while the content tests follow a token into its path and the answer back into the state. The
 * feed tests share one activity log, which has to be initialised before the first of them.
 */
#include "core/managers/user_activity_logger.h"
#include "features/community/providers/community_provider.h"
#include "features/community/providers/public_content_provider.h"
#include "support/api_fixture.h"
#include "support/memory_activity_log_store.h"
#include "support/test_main.h"

#include <QJsonArray>

namespace {
// The log that this test's holders are given.
UserActivityLogger& testLog() {
    // Allocated once and not deleted, so it outlives the notifiers that are given its address.
    static auto* log = new UserActivityLogger;
    return *log;
}
} // namespace

namespace {
// Numbers the posts from "from" up to from + count - 1, so lists can be joined without repeated
// ids: posts(3, "page", 100) gives 100, 101 and 102.
QJsonArray posts(int count, const QString& kind = QStringLiteral("note"), int from = 0) {
    QJsonArray list;
    for (int i = from; i < from + count; ++i)
        list.append(QJsonObject{{QStringLiteral("id"), i},
                                {QStringLiteral("content_type"), kind},
                                {QStringLiteral("title"), QStringLiteral("Post %1").arg(i)},
                                {QStringLiteral("public_token"), QStringLiteral("t%1").arg(i)},
                                {QStringLiteral("created_at"), QStringLiteral("2025-03-05T10:00:00Z")}});
    return list;
}

// Keeps the feed requests in the order they were recorded and leaves out other paths. The result
// is a copy, so it has to be fetched again after a step that may send another request.
QList<RecordedRequest> feedRequests(FakeServer& server) {
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : server.requests()) {
        if (r.path == QLatin1String("feed/"))
            out << r;
    }
    return out;
}
} // namespace

class CommunityProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this once before the first test, so the log has its in-memory store by the time
    // a notifier is given it.
    void initTestCase() { testLog().init(std::make_shared<MemoryActivityLogStore>()); }

    void pagesThroughTheFeedAndFilters() {
        ApiFixture f;
        // 25 notes and 3 pages make 28 posts: the first request takes 20, the second brings the
        // remaining 8 and ends the feed.
        QJsonArray all = posts(25);
        for (const QJsonValue& p : posts(3, QStringLiteral("page"), 100))
            all.append(p);
        f.server.setFeed(all);
        CommunityNotifier feed(f.api.get(), &testLog());
        TestSupport::run(feed.loadFeed(true));
        QCOMPARE(feed.state().posts.size(), 20);
        QVERIFY(feed.state().hasMore);
        QCOMPARE(feed.offset(), 20);
        TestSupport::run(feed.loadMore());
        QCOMPARE(feed.state().posts.size(), 28);
        QVERIFY(!feed.state().hasMore);
        // The feed has ended: nothing more is asked.
        TestSupport::run(feed.loadMore());
        QList<RecordedRequest> requests = feedRequests(f.server);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).query.queryItemValue(QStringLiteral("offset")), QStringLiteral("0"));
        QCOMPARE(requests.at(0).query.queryItemValue(QStringLiteral("limit")), QStringLiteral("20"));
        // The default filter "all" is expressed by leaving the type out of the query.
        QVERIFY(!requests.at(0).query.hasQueryItem(QStringLiteral("type")));
        QCOMPARE(requests.at(1).query.queryItemValue(QStringLiteral("offset")), QStringLiteral("20"));

        // The same filter again does nothing; another one starts over at once.
        feed.setFilter(QStringLiteral("all"));
        QCOMPARE(feedRequests(f.server).size(), 2);
        feed.setFilter(QStringLiteral("page"));
        QCOMPARE(feed.state().filter, QStringLiteral("page"));
        // The test has no task to run for setFilter, so it polls. The request may be counted
        // before its answer has been processed, hence the second wait for isLoading before the
        // posts are read.
        QTRY_COMPARE(feedRequests(f.server).size(), 3);
        QTRY_VERIFY(!feed.state().isLoading);
        QCOMPARE(feedRequests(f.server).last().query.queryItemValue(QStringLiteral("type")),
                 QStringLiteral("page"));
        QCOMPARE(feedRequests(f.server).last().query.queryItemValue(QStringLiteral("offset")),
                 QStringLiteral("0"));
        QCOMPARE(feed.state().posts.size(), 3);
        QVERIFY(feed.state().posts.first().isPage());
    }

    void hasMoreDecidesAndAShortPageCanContinue() {
        ApiFixture f;
        // This answer and the next serve one request each, in the order they are queued.
        f.server.answer(QStringLiteral("GET"), QStringLiteral("feed/"), 200,
                        QJsonObject{{QStringLiteral("posts"), posts(5)}, {QStringLiteral("has_more"), true}},
                        1);
        f.server.answer(QStringLiteral("GET"), QStringLiteral("feed/"), 200,
                        QJsonObject{{QStringLiteral("posts"), posts(2, QStringLiteral("note"), 5)}}, 1);
        CommunityNotifier feed(f.api.get(), &testLog());
        TestSupport::run(feed.loadFeed(true));
        QVERIFY(feed.state().hasMore);
        TestSupport::run(feed.loadMore());
        // The offset moves by the page size of 20, not by the 5 posts received, so a short page
        // doesn't shift the pages after it.
        QCOMPARE(feedRequests(f.server).last().query.queryItemValue(QStringLiteral("offset")),
                 QStringLiteral("20"));
        QCOMPARE(feed.state().posts.size(), 7);
        // A missing "has_more" ends the feed.
        QVERIFY(!feed.state().hasMore);
    }

    // Errors are compared by their start, which leaves the detail after the colon open. The 503
    // row names the status instead.
    void failuresLandInTheErrorAndKeepThePosts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("status") << 503 << QByteArray("{}")
                                << QStringLiteral("Failed to load community feed (503)");
        QTest::newRow("not an object")
            << 200 << QByteArray("[1]") << QStringLiteral("Error loading community feed: ");
        // One malformed post fails the whole page, even though the status is 200.
        QTest::newRow("views as text")
            << 200 << QByteArray(R"({"posts": [{"views": "3"}], "has_more": true})")
            << QStringLiteral("Error loading community feed: ");
    }
    void failuresLandInTheErrorAndKeepThePosts() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, prefix);
        ApiFixture f;
        // 25 posts leave something to load after the first 20. With a feed that had already ended,
        // loadMore would send nothing and the failing answer would go unused.
        f.server.setFeed(posts(25));
        CommunityNotifier feed(f.api.get(), &testLog());
        TestSupport::run(feed.loadFeed(true));
        // Queued after the first load so that the failure meets loadMore. It holds for one
        // request, so the refresh below gets the normal feed again.
        f.server.answer(QStringLiteral("GET"), QStringLiteral("feed/"), status, body, 1);
        TestSupport::run(feed.loadMore());
        QVERIFY(feed.state().error);
        QVERIFY2(feed.state().error->startsWith(prefix), qPrintable(*feed.state().error));
        QCOMPARE(feed.state().posts.size(), 20);
        // The offset moves only with a page that was taken over, so the failed one has not been
        // skipped.
        QCOMPARE(feed.offset(), 20);
        QVERIFY(!feed.state().isLoading);
        // A refresh clears the error and starts over.
        TestSupport::run(feed.refresh());
        QVERIFY(!feed.state().error);
        QCOMPARE(feed.state().posts.size(), 20);
    }

    void anUnreachableServerIsAnError() {
        ApiFixture f;
        // With the connection closed there is no status to report, so the message takes the
        // general form.
        f.server.closeConnection(QStringLiteral("GET"), QStringLiteral("feed/"));
        CommunityNotifier feed(f.api.get(), &testLog());
        TestSupport::run(feed.loadFeed(true));
        QVERIFY(feed.state().error &&
                feed.state().error->startsWith(QStringLiteral("Error loading community feed: ")));
    }

    void loadsPublicContent() {
        ApiFixture f;
        f.server.setPublicContent(QStringLiteral("note"), QStringLiteral("tok"),
                                  QJsonObject{{QStringLiteral("title"), QStringLiteral("Weekly")},
                                              {QStringLiteral("html"), QStringLiteral("<p>x</p>")},
                                              {QStringLiteral("author"), QStringLiteral("ana")}});
        PublicContentNotifier note(f.api.get(), QStringLiteral("tok"), QStringLiteral("note"));
        // The notifier counts as loading from construction on, before load() is called.
        QVERIFY(note.state().isLoading);
        TestSupport::run(note.load());
        QVERIFY(!note.state().isLoading);
        QCOMPARE(note.state().title, QStringLiteral("Weekly"));
        QVERIFY(!(note.state().paperColor));
        QCOMPARE(f.server.requests().last().path, QStringLiteral("note/tok/"));

        // A second load keeps the content until the answer replaces it; a null keeps a field.
        f.server.setPublicContent(
            QStringLiteral("note"), QStringLiteral("tok"),
            QJsonObject{{QStringLiteral("title"), QJsonValue::Null}, {QStringLiteral("html"), QString()}});
        // Holding the answer gives the test time to look at the state while the request is under
        // way. It has to be set before load() starts.
        f.server.hold(QStringLiteral("GET"), QStringLiteral("note/tok/"));
        auto running = note.load();
        QVERIFY(note.state().isLoading);
        QCOMPARE(note.state().title, QStringLiteral("Weekly"));
        // releaseHeld needs a request to release, so the test first waits until the server has
        // received it.
        QTRY_COMPARE(f.server.heldCount(), 1);
        QVERIFY(f.server.releaseHeld());
        TestSupport::run(std::move(running));
        QCOMPARE(note.state().title, QStringLiteral("Weekly"));
        QCOMPARE(note.state().html, QString());
    }

    void publicContentFailures_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("error");
        // Nothing is registered for this token, so the server answers 404 and the message names
        // the status. The other two rows expect the general message.
        QTest::newRow("not found") << QStringLiteral("missing")
                                   << QStringLiteral("Failed to load content (404)");
        // Left as it is, ".." would be a path step that leads from page/ to its parent.
        QTest::newRow("dot-dot token never leaves its segment")
            << QStringLiteral("..") << QStringLiteral("Error loading content: ");
        QTest::newRow("wrong type") << QStringLiteral("bad") << QStringLiteral("Error loading content: ");
    }
    void publicContentFailures() {
        QFETCH(QString, token);
        QFETCH(QString, error);
        ApiFixture f;
        f.server.setPublicContent(QStringLiteral("page"), QStringLiteral("bad"),
                                  QJsonObject{{QStringLiteral("title"), 3}});
        PublicContentNotifier page(f.api.get(), token, QStringLiteral("page"));
        TestSupport::run(page.load());
        QVERIFY(page.state().error);
        QVERIFY2(page.state().error->startsWith(error), qPrintable(*page.state().error));
    }

    void tokensAreOneEncodedSegment() {
        ApiFixture f;
        // The slashes, the question mark and the equals sign are percent-encoded while the dots
        // stay, so the token remains a single path segment. If the question mark got through, x=1
        // would turn up in the query. No content is registered here, as only the request matters.
        PublicContentNotifier page(f.api.get(), QStringLiteral("a/../../feed?x=1"), QStringLiteral("page"));
        TestSupport::run(page.load());
        const RecordedRequest last = f.server.requests().last();
        // The encoded form is compared because decoding would turn %2F back into slashes and hide
        // the difference.
        QCOMPARE(last.encodedPath, QStringLiteral("page/a%2F..%2F..%2Ffeed%3Fx%3D1/"));
        QVERIFY(last.query.isEmpty());
    }

    void colourRules() {
        QCOMPARE(PublicContentRules::_cssColor(QColor(255, 255, 255)),
                 QStringLiteral("rgba(255, 255, 255, 1.00)"));
        // Alpha 128 of 255 is about 0.502, written with two decimals as 0.50.
        QCOMPARE(PublicContentRules::_cssColor(QColor(1, 2, 3, 128)), QStringLiteral("rgba(1, 2, 3, 0.50)"));
        QCOMPARE(PublicContentRules::_parseColor(QStringLiteral("#FFF8E1")), QColor(0xFF, 0xF8, 0xE1));
        // QColor itself knows the name "red", so white shows that colour names are turned down,
        // just like malformed hex digits.
        QCOMPARE(PublicContentRules::_parseColor(QStringLiteral("red")), QColor(Qt::white));
        QCOMPARE(PublicContentRules::_parseColor(QStringLiteral("#xyz")), QColor(Qt::white));
    }
};

TOLVANE_TEST_MAIN(CommunityProviderTest)
#include "tst_community_provider.moc"
