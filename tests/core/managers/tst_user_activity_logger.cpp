/*
 * Drives the activity logger against an in-memory store and a fake server, following events from
 * the buffer to the store and on to the upload endpoint. run() waits for a logger task to end,
 * while spawn() leaves it going so that a test can look at an unfinished upload. log() fills the
 * buffer and writes it out at the twentieth event, flushNow() writes early and then uploads, and
 * sendToServer() uploads what is already stored. Tests that expect an upload call signIn() first,
 * since without a token the events stay on the device.
 */
#include "core/managers/user_activity_logger.h"
#include "core/session/account_client.h"
#include "core/utils/delay_scale.h"
#include "core/utils/spawn.h"
#include "support/api_fixture.h"
#include "support/fake_clock.h"
#include "support/memory_activity_log_store.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

using TestSupport::run;

namespace {
// The members go before the ApiFixture base, and logger before store, so the raw api pointer
// handed to the logger outlives it.
struct LoggerFixture : ApiFixture {
    LoggerFixture() {
        logger.init(store);
        logger.setApi(api.get());
    }
    // The login gives the client its token. The id is then read from the server's own user record,
    // so the events logged afterwards belong to the account that uploads them.
    void signIn() {
        QVERIFY(run(AccountClient(*api).login(kUser, kPassword)).success);
        logger.setCurrentUser(server.user(kUser)->id);
    }
    QList<RecordedRequest> uploads() const {
        return server.requests(QStringLiteral("POST"), QStringLiteral("activity-logs/"));
    }
    // Each log() runs to its end before the next starts, so a write set off by the twentieth event
    // is done on return. Names restart at a0 on each call.
    void logMany(int n) {
        for (int i = 0; i < n; ++i)
            run(logger.log(QStringLiteral("a%1").arg(i), QStringLiteral("test")));
    }

    std::shared_ptr<MemoryActivityLogStore> store = std::make_shared<MemoryActivityLogStore>();
    UserActivityLogger logger;
};
} // namespace

class UserActivityLoggerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Takes a bare logger, because the fixture calls init() in its constructor. Without a store
    // the event is dropped, not buffered for later.
    void nothingBeforeInit() {
        UserActivityLogger logger;
        run(logger.log(QStringLiteral("x"), QStringLiteral("y")));
        QVERIFY(logger.buffer().isEmpty());
    }

    void writesAtTwentyEvents() {
        LoggerFixture f;
        // 19 events stay one short of the limit, so nothing is stored yet. One more makes 20 and
        // moves the whole buffer to the store.
        f.logMany(19);
        QCOMPARE(f.store->rows.size(), 0);
        QCOMPARE(f.logger.buffer().size(), 19);
        f.logMany(1);
        QCOMPARE(f.store->rows.size(), 20);
        QVERIFY(f.logger.buffer().isEmpty());
        const ActivityLogEntry e = f.store->all().first();
        QCOMPARE(e.feature, QStringLiteral("test"));
        QCOMPARE(e.metadata, std::optional<QString>(QStringLiteral("{}")));
        QVERIFY(!e.sent);
    }

    void idsStayDistinctWithinOneMillisecond() {
        // Time stands at one value while the three events are logged, so an id made from the
        // milliseconds alone would collide, and rows written by id would replace each other.
        FakeClock clock(1'700'000'000'000);
        LoggerFixture f;
        f.logMany(3);
        const auto buffered = f.logger.buffer();
        QVERIFY(buffered[0].id != buffered[1].id && buffered[1].id != buffered[2].id);
        QCOMPARE(buffered[0].timestamp, clock.now());
    }

    void errorsAreWrittenAtOnce() {
        LoggerFixture f;
        // One error is far below twenty events, yet it is stored by the time the task ends. The
        // absent stack is recorded as a fixed text instead of being left out.
        run(f.logger.logError(QStringLiteral("boom"), std::nullopt, QStringLiteral("NotesScreen")));
        QCOMPARE(f.store->rows.size(), 1);
        const ActivityLogEntry e = f.store->all().first();
        QCOMPARE(e.action, QStringLiteral("error"));
        QCOMPARE(e.feature, QStringLiteral("crash"));
        QCOMPARE(e.screen, std::optional<QString>(QStringLiteral("NotesScreen")));
        const QJsonObject m = QJsonDocument::fromJson(e.metadata->toUtf8()).object();
        QCOMPARE(m.value(QStringLiteral("error")).toString(), QStringLiteral("boom"));
        QCOMPARE(m.value(QStringLiteral("stack")).toString(), QStringLiteral("No stack trace"));
        QCOMPARE(m.value(QStringLiteral("platform")).toString(), QStringLiteral("linux"));
    }

    void failedFlushKeepsTheUnwrittenEvents() {
        LoggerFixture f;
        // The store accepts five writes and then fails, so the flush set off by the twentieth
        // event breaks off partway; -1 further down lifts the limit.
        f.store->failUpsertsAfter = 5;
        f.logMany(19);
        run(f.logger.log(QStringLiteral("last"), QStringLiteral("test")));
        QCOMPARE(f.store->rows.size(), 5);
        // A flush writes its events as one: after a failure all of them wait for the next flush
        // (written again by id, so nothing is doubled).
        QCOMPARE(f.logger.buffer().size(), 20);
        QCOMPARE(f.logger.buffer().first().action, QStringLiteral("a0"));
        f.store->failUpsertsAfter = -1;
        run(f.logger.flushNow());
        // The second flush writes all 20 events over the five rows already there: 20 rows, not 25.
        QCOMPARE(f.store->rows.size(), 20);
        QCOMPARE(f.store->all().last().action, QStringLiteral("last"));
    }

    void uploadsInBatchesOfFifty() {
        LoggerFixture f;
        f.signIn();
        // 120 events are six full buffers of 20, so none is left in memory when the upload starts.
        // They split into batches of 50, 50 and 20.
        f.logMany(120);
        run(f.logger.sendToServer());
        const auto uploads = f.uploads();
        QCOMPARE(uploads.size(), 3);
        QCOMPARE(uploads[0].object().value(QStringLiteral("logs")).toArray().size(), 50);
        QCOMPARE(uploads[1].object().value(QStringLiteral("logs")).toArray().size(), 50);
        QCOMPARE(uploads[2].object().value(QStringLiteral("logs")).toArray().size(), 20);
        QCOMPARE(f.store->sentCount(), 120);
        QVERIFY(!f.logger.isSending());

        const QByteArray body = uploads[0].body;
        // Checked on the raw bytes because QJsonObject sorts its keys: once parsed, the order in
        // which the keys were sent is lost, and "id" has to come first.
        QVERIFY(body.startsWith("{\"logs\":[{\"id\":\""));
        const QJsonObject item =
            uploads[0].object().value(QStringLiteral("logs")).toArray().first().toObject();
        QVERIFY(item.value(QStringLiteral("timestamp")).toString().endsWith(QLatin1Char('Z')));
        // 24 characters are ten for the date, the T, twelve for the time with milliseconds, and
        // the Z.
        QCOMPARE(item.value(QStringLiteral("timestamp")).toString().size(), 24);
        // A missing key would read as Undefined, which is not equal to Null, so the key must be
        // sent even when there is no screen.
        QCOMPARE(item.value(QStringLiteral("screen")), QJsonValue(QJsonValue::Null));
        // The owner mark stays on this device.
        QCOMPARE(item.value(QStringLiteral("metadata")).toObject(), QJsonObject());
    }

    void rowWithoutMetadataIsSentWithEmptyObject() {
        LoggerFixture f;
        f.signIn();
        // The metadata of this hand-made entry is never set, unlike a row from log(), which holds
        // at least the text {}.
        ActivityLogEntry e;
        e.id = QStringLiteral("1");
        e.timestamp = QDateTime::fromSecsSinceEpoch(1'700'000'000);
        e.feature = QStringLiteral("f");
        e.action = QStringLiteral("a");
        QCOMPARE(UserActivityLogger::uploadItem(e).value(QStringLiteral("metadata")).toObject(),
                 QJsonObject());
    }

    void retriesWithBackOffAndPausesAfterFiveFailedBatches() {
        LoggerFixture f;
        f.signIn();
        f.logMany(1);
        run(f.logger.flushNow()); // uploads the one event
        f.logMany(1);
        run(f.logger.flushNow());
        QCOMPARE(f.store->sentCount(), 2);
        f.server.clearLog();

        // A nominal second of 10 ms: the long pause (3 s) stands far above any gap between two
        // attempts, however slowly a loaded machine answers them (their back-off is 10 to 40 ms).
        DelayScale::setMsPerSecond(10);
        // The scale is shared by the process and a failed check returns early, so a guard puts it
        // back for the tests that follow.
        const auto scale = qScopeGuard([] { DelayScale::setMsPerSecond(1.0); });
        const qint64 pauseMs = DelayScale::seconds(UserActivityLogger::kPauseSeconds).count();
        f.server.answer(QStringLiteral("POST"), QStringLiteral("activity-logs/"), 500, QByteArray("down"));
        QList<qint64> at;
        QElapsedTimer clock;
        clock.start();
        connect(&f.server, &FakeServer::requestReceived, &f.server, [&at, &clock](const RecordedRequest& r) {
            if (r.path == QLatin1String("activity-logs/"))
                at << clock.elapsed();
        });
        f.logMany(1);
        // These two events wait together and make up one batch, which brings the sent count from 2
        // to 4 at the end.
        run(f.logger.log(QStringLiteral("x"), QStringLiteral("test")));
        spawn(f.logger.flushNow());
        // Five batches of four attempts fill at[0] to at[19], so at[20] is the first attempt after
        // the pause.
        QTRY_VERIFY_WITH_TIMEOUT(at.size() >= 21, 30000);
        // Four attempts per batch, then five failed batches, then the long pause (a timer may fire
        // a little early) and none before it.
        QVERIFY2(at[20] - at[19] >= pauseMs * 9 / 10, qPrintable(QString::number(at[20] - at[19])));
        for (int i = 1; i < 20; ++i)
            QVERIFY2(at[i] - at[i - 1] < pauseMs / 2,
                     qPrintable(QStringLiteral("%1 before attempt %2").arg(at[i] - at[i - 1]).arg(i)));
        // With the scripted 500 gone the loop goes on by itself and delivers the waiting events;
        // no new flush is needed.
        f.server.clearScripts();
        QTRY_VERIFY_WITH_TIMEOUT(!f.logger.isSending(), 30000);
        QCOMPARE(f.store->sentCount(), 4);
    }

    void noUploadWithoutToken() {
        LoggerFixture f;
        // A user is set but nobody has logged in: the events are stored and no request of any kind
        // goes out.
        f.logger.setCurrentUser(QStringLiteral("1"));
        f.logMany(3);
        run(f.logger.flushNow());
        QCOMPARE(f.store->rows.size(), 3);
        QCOMPARE(f.server.requests().size(), 0);
    }

    void unauthorizedAfterRefreshStopsTheLoop() {
        LoggerFixture f;
        f.signIn();
        f.server.expireAccessTokens();
        f.server.revokeRefreshTokens();
        f.logMany(3);
        // The upload is refused, one token refresh is tried and refused too, and the loop ends
        // there without the repeated attempts that a 500 gets. The rows stay unsent.
        run(f.logger.flushNow());
        QCOMPARE(f.uploads().size(), 1);
        QCOMPARE(f.server.count(QStringLiteral("POST"), QStringLiteral("auth/token/refresh/")), 1);
        QCOMPARE(f.store->sentCount(), 0);
    }

    void eventsStayWithTheirUser() {
        LoggerFixture f;
        f.logger.setCurrentUser(QStringLiteral("7"));
        f.logMany(2);
        f.logger.setCurrentUser(std::nullopt);
        f.logMany(1);
        run(f.logger.flushNow());
        f.signIn(); // user 1
        // Four rows exist by now: two of user 7, one without a user and this one. Just this one
        // may go out under the new sign-in.
        f.logMany(1);
        run(f.logger.flushNow());
        const auto uploads = f.uploads();
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads[0].object().value(QStringLiteral("logs")).toArray().size(), 1);
        QCOMPARE(f.store->sentCount(), 1);
        QCOMPARE(f.store->rows.size(), 4);
    }

    void flushDuringUploadStartsNoSecondLoop() {
        LoggerFixture f;
        f.signIn();
        f.server.hold(QStringLiteral("POST"), QStringLiteral("activity-logs/"));
        f.logMany(1);
        spawn(f.logger.flushNow());
        QTRY_COMPARE(f.server.heldCount(), 1);
        QVERIFY(f.logger.isSending());
        f.logMany(1);
        // This flush stores its event but leaves the upload to the loop that is still waiting for
        // its answer. After the release that same loop picks up the second row, hence two sent.
        run(f.logger.flushNow());
        QCOMPARE(f.store->rows.size(), 2);
        QCOMPARE(f.uploads().size(), 1);
        f.server.releaseHeld();
        QTRY_VERIFY(!f.logger.isSending());
        QCOMPARE(f.store->sentCount(), 2);
    }
};

TOLVANE_TEST_MAIN(UserActivityLoggerTest)
#include "tst_user_activity_logger.moc"
