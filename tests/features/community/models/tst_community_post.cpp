/*
 * Checks how a community post is read from JSON, written back and dated for display. The reading
 * tests cover a full object, one that holds a content type and nothing else, and values of the
 * wrong type, which have to throw instead of falling back to a default. The date tests pass both
 * the post's time and the current time to formatPostDate, so their results don't depend on when
 * they run.
 */
#include "features/community/models/community_post.h"
#include "support/fake_clock.h"
#include "support/test_main.h"
#include "support/time_zone.h"

#include <QJsonDocument>

class CommunityPostTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsAFullPostAndWritesTheSameKeys() {
        const QByteArray json =
            R"({"id": 7, "content_type": "page", "title": "T", "excerpt": "E", "cover_image": null,
            "paper_color": "#FFF8E1", "author": "ana", "author_id": "42", "public_token": "tok",
            "created_at": "2025-03-05T10:00:00Z", "views": 3, "likes": 2, "community_visible": false})";
        const CommunityPost post = CommunityPost::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(post.id, QStringLiteral("7"));
        QVERIFY(post.isPage());
        QVERIFY(!(post.coverImage));
        QCOMPARE(post.paperColor, QStringLiteral("#FFF8E1"));
        QCOMPARE(post.authorId, QStringLiteral("42"));
        QCOMPARE(post.createdAt.toUTC(), QDateTime(QDate(2025, 3, 5), QTime(10, 0), Qt::UTC));
        QCOMPARE(post.views, 3);
        QVERIFY(!post.communityVisible);
        // The prefix pins both the key order and the types: the numeric id 7 comes back as the
        // string "7". A plain QJsonObject would sort its keys and start with "author".
        const QByteArray written = post.toJson();
        QVERIFY(written.startsWith(
            R"({"id":"7","content_type":"page","title":"T","excerpt":"E","cover_image":null,)"));
        QCOMPARE(CommunityPost::fromJson(QJsonDocument::fromJson(written).object()), post);
    }

    void missingKeysTakeTheirDefaults() {
        // The clock has to be in place before fromJson runs, because a post without created_at
        // takes the clock's current time.
        FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 30))};
        const CommunityPost post =
            CommunityPost::fromJson(QJsonObject{{QStringLiteral("content_type"), QStringLiteral("video")}});
        QCOMPARE(post.id, QString());
        QCOMPARE(post.author, QStringLiteral("Unknown"));
        QVERIFY(!(post.publicToken));
        QCOMPARE(post.createdAt, clock.now());
        QVERIFY(post.communityVisible);
        // Any other kind counts as a note.
        QVERIFY(!post.isPage());
    }

    void aKeyOfAnotherTypeFails_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("views as text") << QByteArray(R"({"views": "3"})");
        QTest::newRow("title as number") << QByteArray(R"({"title": 3})");
        QTest::newRow("visible as text") << QByteArray(R"({"community_visible": "yes"})");
        // An id may be a number or a string, as the full post and its written form show, but an
        // object is refused.
        QTest::newRow("id as object") << QByteArray(R"({"id": {}})");
        QTest::newRow("date not a date") << QByteArray(R"({"created_at": "yesterday"})");
    }
    void aKeyOfAnotherTypeFails() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(CommunityPostFormatError,
                                 CommunityPost::fromJson(QJsonDocument::fromJson(json).object()));
    }

    // The rows sit around the limits between units and show that ages are rounded down: 3599
    // seconds give 59m, not 1h. A negative count puts the post in the future.
    void formatsRelativeDates_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("59 s") << qint64(59) << QStringLiteral("Just now");
        QTest::newRow("future") << qint64(-600) << QStringLiteral("Just now");
        QTest::newRow("61 s") << qint64(61) << QStringLiteral("1m ago");
        QTest::newRow("59 min") << qint64(59 * 60 + 59) << QStringLiteral("59m ago");
        QTest::newRow("23 h 59 min") << qint64(23 * 3600 + 59 * 60) << QStringLiteral("23h ago");
        QTest::newRow("6 days") << qint64(6 * 86400 + 3600) << QStringLiteral("6d ago");
        // 12 March less seven days is 5 March. From a full week on, the day, month and year are
        // shown, without leading zeros.
        QTest::newRow("7 days") << qint64(7 * 86400) << QStringLiteral("5/3/2025");
    }
    void formatsRelativeDates() {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2025, 3, 12), QTime(9, 0));
        QCOMPARE(formatPostDate(now.addSecs(-secondsAgo), now), expected);
    }

    void oldDatesAreLocalDays() {
        // 23:30 UTC on 4 March is already 5 March in Berlin.
        const ScopedTimeZone zone("Europe/Berlin");
        const QDateTime utc(QDate(2025, 3, 4), QTime(23, 30), Qt::UTC);
        // The current time lies 30 days ahead, past the week of relative ages, so the calendar
        // form is used. Formatting the day in UTC would give 4/3/2025.
        QCOMPARE(formatPostDate(utc, utc.addDays(30).toLocalTime()), QStringLiteral("5/3/2025"));
    }
};

TOLVANE_TEST_MAIN(CommunityPostTest)
#include "tst_community_post.moc"
