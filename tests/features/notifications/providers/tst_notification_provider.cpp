/*
 * Checks how the notification centre and its model behave against a scripted API server. One part
 * feeds raw JSON and id strings straight to the parser and the UUID check. The rest builds a
 * Fixture, which logs in first, then scripts or holds server answers, drives the centre and
 * compares its state with the requests the server recorded. Server notes and notes made on the
 * device share one list and one total, so many expected counts are the sum of both.
 */
#include "core/session/account_client.h"
#include "features/notifications/providers/notification_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "support/api_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>

using TestSupport::run;

namespace {
// Only the last digit of n is used, so the first group stays at eight characters: uuid(1) starts
// with 00000001, and uuid(11) gives the same id again.
QString uuid(int n) {
    return QStringLiteral("0000000%1-aaaa-4bbb-8ccc-0123456789ab").arg(n % 10);
}

// The keys are the ones the server sends. The fixed created_at matters most, because the parser
// refuses an element without it.
QJsonObject serverNote(const QString& id, bool read = false) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), QStringLiteral("Invited")},
            {QStringLiteral("body"), QStringLiteral("Join us")},
            {QStringLiteral("type"), QStringLiteral("workspace_invite")},
            {QStringLiteral("is_read"), read},
            {QStringLiteral("created_at"), QStringLiteral("2026-03-05T10:00:00Z")}};
}

// The index is zero-padded to eight digits, so each id is distinct and still has the shape of a
// UUID: index 44 gives 00000044-aaaa-4bbb-8ccc-0123456789ab. An id of another shape would not pass
// the centre's UUID check.
QJsonArray serverNotes(int count) {
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(
            serverNote(QStringLiteral("%1-aaaa-4bbb-8ccc-0123456789ab").arg(i, 8, 10, QLatin1Char('0'))));
    return list;
}

// The id is not a UUID, and isLocalOnly marks the note as the device's own. Its time is later than
// that of the server notes, which fits the tests that expect it at the front of the list.
NotificationModel localNote(const QString& id) {
    NotificationModel note;
    note.id = id;
    note.title = QStringLiteral("Wake");
    note.isLocalOnly = true;
    note.createdAt = QDateTime(QDate(2026, 3, 7), QTime(7, 30));
    return note;
}

// The order of the members matters: centre is built from the pointer held by api, so api must be
// declared first. It is then also destroyed last, after the centre that uses it.
struct Fixture {
    Fixture() {
        QVERIFY(run(AccountClient(*api.api).login(ApiFixture::kUser, ApiFixture::kPassword)).success);
    }
    QStringList ids() const {
        QStringList out;
        for (const NotificationModel& n : centre.state().items)
            out << n.id;
        return out;
    }
    ApiFixture api;
    NotificationsNotifier centre{api.api.get()};
};
} // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name ending in
// _data, if there is one. Tests that need the server build their own Fixture, so no list or script
// carries over from one to the next.
class NotificationProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsServerJson_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::newRow("minimal") << QByteArray(R"({"id": 7, "created_at": "2026-03-05T10:00:00Z"})") << true;
        QTest::newRow("no created_at") << QByteArray(R"({"id": "x"})") << false;
        QTest::newRow("title not text")
            << QByteArray(R"({"title": 3, "created_at": "2026-03-05T10:00:00Z"})") << false;
        QTest::newRow("action data not an object")
            << QByteArray(R"({"action_data": "x", "created_at": "2026-03-05T10:00:00Z"})") << false;
        QTest::newRow("nulls are absent")
            << QByteArray(
                   R"({"title": null, "type": null, "is_read": null, "created_at": "2026-03-05T10:00:00Z"})")
            << true;
    }

    // A row marked false must end in std::invalid_argument; if parsing succeeds instead,
    // QVERIFY(ok) fails. The accepted rows leave out type or set it to null, and both must give
    // the default "system", unread and not local.
    void readsServerJson() {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        try {
            const NotificationModel n = NotificationModel::fromJson(QJsonDocument::fromJson(json).object());
            QVERIFY(ok);
            QCOMPARE(n.type, QStringLiteral("system"));
            QVERIFY(!n.isRead && !n.isLocalOnly);
            // Matches the text of the "minimal" row only, where the id is a JSON number: 7 must
            // come out as the string "7".
            if (json.contains("\"id\": 7"))
                QCOMPARE(n.id, QStringLiteral("7"));
        } catch (const std::invalid_argument&) {
            QVERIFY(!ok);
        }
    }

    // The whole string has to be a UUID, in either case. Extra text before or after a good one is
    // refused, including a single trailing newline, which a regular expression ending in $ would
    // let through.
    void uuidCheck_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::newRow("lower") << uuid(1) << true;
        QTest::newRow("upper") << uuid(1).toUpper() << true;
        QTest::newRow("local") << QStringLiteral("notif_1741330000000") << false;
        QTest::newRow("trailing") << uuid(1) + QStringLiteral("/x") << false;
        QTest::newRow("path") << QStringLiteral("../00000001-aaaa-4bbb-8ccc-0123456789ab") << false;
        QTest::newRow("newline") << uuid(1) + QLatin1Char('\n') << false;
    }

    void uuidCheck() {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(NotificationsNotifier::_isValidUuid(id), valid);
    }

    // 45 notes in pages of 20 arrive as 20, 20 and 5, so the third load is the last one.
    void pagesUntilTheLastOne() {
        Fixture f;
        f.api.server.setNotifications(serverNotes(45));
        run(f.centre.loadNextPage());
        QCOMPARE(f.centre.state().items.size(), 20);
        QCOMPARE(f.centre.state().totalCount, 45);
        QVERIFY(f.centre.state().hasMore);
        run(f.centre.loadNextPage());
        run(f.centre.loadNextPage());
        QCOMPARE(f.centre.state().items.size(), 45);
        QVERIFY(!f.centre.state().hasMore);
        // currentPage is the page to ask for next, not the last one loaded: after pages 1 to 3 it
        // is 4.
        QCOMPARE(f.centre.state().currentPage, 4);
        // With hasMore false this load must send nothing, which is why the server still counts
        // three requests below.
        run(f.centre.loadNextPage());
        const auto gets = f.api.server.requests(QStringLiteral("GET"), QStringLiteral("notifications/"));
        QCOMPARE(gets.size(), 3);
        QCOMPARE(gets.at(2).query.queryItemValue(QStringLiteral("page")), QStringLiteral("3"));
        QCOMPARE(gets.at(2).query.queryItemValue(QStringLiteral("page_size")), QStringLiteral("20"));
    }

    // Without page totals in the answer, a full page of 20 is taken as a sign that more may
    // follow, and the total falls back to the number of items held. The empty second page then
    // ends the paging.
    void fullPageWithoutTotalPagesAsksAgain() {
        Fixture f;
        f.api.server.answer(QStringLiteral("GET"), QStringLiteral("notifications/"), 200,
                            QJsonObject{{QStringLiteral("results"), serverNotes(20)}}, 1);
        f.api.server.answer(QStringLiteral("GET"), QStringLiteral("notifications/"), 200,
                            QJsonObject{{QStringLiteral("results"), QJsonArray()}}, 1);
        run(f.centre.loadNextPage());
        QVERIFY(f.centre.state().hasMore);
        QCOMPARE(f.centre.state().totalCount, 20);
        run(f.centre.loadNextPage());
        QVERIFY(!f.centre.state().hasMore);
    }

    void loadFailuresShowAsErrors_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // The centre says what happened in words; the status goes to the log only.
        QTest::newRow("status") << 500 << QByteArray("{}") << t().errorGeneric();
        QTest::newRow("refused session") << 403 << QByteArray("{}") << t().sessionExpired();
        QTest::newRow("not an object") << 200 << QByteArray("[]") << QString();
        // The element has no created_at, so the model refuses it, and one bad element fails the
        // whole load.
        QTest::newRow("bad element") << 200 << QByteArray(R"({"results": [{"id": "x"}]})") << QString();
    }

    // A failed load must set an error, end the loading state and leave the existing list alone.
    // Rows with an empty error text check only that some error is shown, not its wording.
    void loadFailuresShowAsErrors() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        Fixture f;
        f.centre.addNotification(localNote(QStringLiteral("notif_1")));
        f.api.server.answer(QStringLiteral("GET"), QStringLiteral("notifications/"), status, body);
        run(f.centre.loadNextPage());
        QVERIFY(f.centre.state().error.has_value());
        if (!error.isEmpty())
            QCOMPARE(*f.centre.state().error, error);
        QVERIFY(!f.centre.state().isLoading);
        QCOMPARE(f.ids(), QStringList{QStringLiteral("notif_1")});
        // The next change clears the shown error.
        f.centre.addNotification(localNote(QStringLiteral("notif_2")));
        QVERIFY(!f.centre.state().error.has_value());
    }

    // An expired session never leaves a raw code behind, and its error and its server
    // notifications are gone when the next session starts (the device's own notes stay); an
    // answer of the ended session that comes late is dropped.
    void eachSessionStartsClean() {
        Fixture f;
        StateHolder<AuthState> auth;
        AuthState signedIn;
        signedIn.status = AuthStatus::authenticated;
        signedIn.userId = QStringLiteral("user-1");
        auth.set(signedIn);
        f.centre.follow(&auth);
        f.centre.addNotification(localNote(QStringLiteral("notif_1")));
        f.api.server.answer(QStringLiteral("GET"), QStringLiteral("notifications/"), 401, QByteArray("{}"));
        run(f.centre.loadNextPage());
        QVERIFY(f.centre.state().error.has_value());
        QCOMPARE(*f.centre.state().error, t().sessionExpired());
        QVERIFY(!f.centre.state().error->contains(QStringLiteral("401")));

        AuthState expired;
        expired.status = AuthStatus::error;
        expired.errorMessage = t().sessionExpired();
        auth.set(expired);
        // Checked directly after auth.set, with no waiting, so the centre has to clean up within
        // that call.
        QCOMPARE(f.ids(), QStringList{QStringLiteral("notif_1")});
        QVERIFY(!f.centre.state().error.has_value());
        QVERIFY(!f.centre.state().isLoading);
        // Signed out, nothing is asked of the server.
        const int asked = f.api.server.count(QStringLiteral("GET"), QStringLiteral("notifications/"));
        run(f.centre.loadNextPage());
        QCOMPARE(f.api.server.count(QStringLiteral("GET"), QStringLiteral("notifications/")), asked);

        f.api.server.clearScripts();
        f.api.server.setNotifications(serverNotes(2));
        // No load is called here: the centre fetches by itself when the session starts. The list
        // then holds the local note plus two server notes, three in all. The user id is the same
        // as before, so the reset cannot depend on a change of user.
        auth.set(signedIn);
        QTRY_COMPARE(f.ids().size(), 3);
        QCOMPARE(f.ids().first(), QStringLiteral("notif_1"));
        QVERIFY(!f.centre.state().error.has_value());

        // A load of this session is still on its way when it ends: its answer shows nowhere.
        f.api.server.hold(QStringLiteral("GET"), QStringLiteral("notifications/"));
        bool done = false;
        // The lambda is a coroutine, and its captures live in the lambda object, not in the
        // coroutine frame. It therefore needs a name that outlives the task; calling a temporary
        // lambda would leave the references dangling.
        auto load = [&]() -> QCoro::Task<> {
            co_await f.centre.refresh();
            done = true;
        };
        auto task = load();
        // Waits until the request has reached the server, so that the session really ends in the
        // middle of the load.
        QTRY_COMPARE(f.api.server.heldCount(), 1);
        auth.set(AuthState{});
        QVERIFY(f.api.server.releaseHeld());
        // The checks below mean something only once the late answer has been handled, so wait for
        // the refresh to finish.
        QTRY_VERIFY(done);
        QCOMPARE(f.ids(), QStringList{QStringLiteral("notif_1")});
        QVERIFY(!f.centre.state().isLoading && !f.centre.state().error.has_value());
    }

    void markReadDeleteAndMarkAll() {
        Fixture f;
        f.api.server.setNotifications(serverNotes(3));
        run(f.centre.loadNextPage());
        f.centre.addNotification(localNote(QStringLiteral("notif_1")));
        // Index 0 is the local note, so index 1 is the first server note.
        const QString first = f.centre.state().items.at(1).id;

        QVERIFY(run(f.centre.markRead(first)));
        QVERIFY(f.centre.state().items.at(1).isRead);
        QCOMPARE(f.api.server.count(QStringLiteral("POST"),
                                    QStringLiteral("notifications/") + first + QStringLiteral("/read/")),
                 1);
        // A local note is marked here only, once.
        QVERIFY(run(f.centre.markRead(QStringLiteral("notif_1"))));
        // Marking a note that is already read reports false.
        QVERIFY(!run(f.centre.markRead(QStringLiteral("notif_1"))));

        QVERIFY(run(f.centre.del(first)));
        // Three server notes and one local note make 4; each delete, on the server or local,
        // lowers the total by one, to 3 and then 2.
        QCOMPARE(f.centre.state().totalCount, 3);
        QVERIFY(!f.ids().contains(first));
        QVERIFY(run(f.centre.del(QStringLiteral("notif_1"))));
        QCOMPARE(f.centre.state().totalCount, 2);
        // Only server ids ever reach the server.
        for (const RecordedRequest& r : f.api.server.requests())
            QVERIFY(!r.path.contains(QStringLiteral("notif_")));

        f.centre.addNotification(localNote(QStringLiteral("notif_2")));
        QVERIFY(run(f.centre.markAllRead()));
        for (const NotificationModel& n : f.centre.state().items)
            QVERIFY(n.isRead);

        f.api.server.answer(QStringLiteral("*"), QStringLiteral("notifications/read-all/"), 500,
                            QByteArray("{}"));
        f.centre.addNotification(localNote(QStringLiteral("notif_3")));
        QVERIFY(!run(f.centre.markAllRead()));
        // When the server refuses, nothing is marked, not even the local note at the front.
        QVERIFY(!f.centre.state().items.first().isRead);
        // A refused delete keeps the row.
        f.api.server.answer(QStringLiteral("DELETE"),
                            QStringLiteral("notifications/") + f.centre.state().items.last().id +
                                QStringLiteral("/delete/"),
                            500, QByteArray("{}"));
        QVERIFY(!run(f.centre.del(f.centre.state().items.last().id)));
        // Two server notes and two local ones, notif_2 and notif_3, are left.
        QCOMPARE(f.centre.state().items.size(), 4);
    }

    void refreshKeepsLocalNotes() {
        Fixture f;
        f.api.server.setNotifications(serverNotes(2));
        run(f.centre.loadNextPage());
        f.centre.addNotification(localNote(QStringLiteral("notif_1")));
        f.api.server.setNotifications(serverNotes(3));
        run(f.centre.refresh());
        // Refresh replaces the server notes instead of adding to them: one local and three new
        // ones give 4, not 6.
        QCOMPARE(f.ids().size(), 4);
        QCOMPARE(f.ids().first(), QStringLiteral("notif_1"));
        QCOMPARE(f.centre.state().totalCount, 4);
        // Refresh starts again at page 1, so the next page is 2.
        QCOMPARE(f.centre.state().currentPage, 2);
    }

    // The answer of a running load must be merged into the list as it is on arrival, not as it was
    // when the load began. Otherwise the note added in between would be lost.
    void changesDuringALoadSurvive() {
        Fixture f;
        f.api.server.setNotifications(serverNotes(2));
        f.api.server.hold(QStringLiteral("GET"), QStringLiteral("notifications/"));
        bool done = false;
        auto load = [&]() -> QCoro::Task<> {
            co_await f.centre.loadNextPage();
            done = true;
        };
        auto task = load();
        QTRY_COMPARE(f.api.server.heldCount(), 1);
        // A second load while one runs is dropped.
        run(f.centre.loadNextPage());
        f.centre.addNotification(localNote(QStringLiteral("notif_1")));
        QVERIFY(f.api.server.releaseHeld());
        QTRY_VERIFY(done);
        QCOMPARE(f.ids().size(), 3);
        QCOMPARE(f.ids().first(), QStringLiteral("notif_1"));
        QCOMPARE(f.api.server.count(QStringLiteral("GET"), QStringLiteral("notifications/")), 1);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it, at the end.
TOLVANE_TEST_MAIN(NotificationProviderTest)
#include "tst_notification_provider.moc"
