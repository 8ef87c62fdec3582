// Server deletes: the path, the statuses that end a delete, and the queue that keeps every delete
// until a cycle sends it (after a pull has shown the server still holds the version it was made
// against) and keeps the ones the server did not confirm, so a deleted record never returns.
#include "support/sync_device.h"
#include "support/test_main.h"

namespace {
QString deletePath(const QString& encodedServerId) {
    return QStringLiteral("sync/delete/Note/") + encodedServerId + QLatin1Char('/');
}
} // namespace

class ServerDeletesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<SyncDevice> device;
    QString annId;
    QString wsServer;

    // What a holder does: queue the delete, then start a cycle.
    SyncOutcome deleteNow(const QString& model, const QString& serverId) {
        TestSupport::run(device->engine().deleteFromServer(model, serverId));
        return device->sync();
    }

    QString seedNote(const QString& localId) {
        return server->sync().seed(QStringLiteral("notes"), annId, localId,
                                   QJsonObject{{"workspace", wsServer}, {"title", "On the server"}});
    }

private Q_SLOTS:
    void init() {
        server = std::make_unique<FakeServer>();
        annId =
            server->addUser(QStringLiteral("ann"), QStringLiteral("ann@example.test"), QStringLiteral("pw"))
                .id;
        device = std::make_unique<SyncDevice>(*server);
        device->signIn(QStringLiteral("ann"), QStringLiteral("pw"));
        wsServer = TestSupport::run(device->db().getWorkspaces()).first().serverId.value();
        server->clearLog();
    }
    void cleanup() {
        device.reset();
        server.reset();
    }

    void theStatusDecidesWhetherTheDeleteIsDone_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("state");
        QTest::newRow("200") << 200 << true << QString();
        QTest::newRow("204") << 204 << true << QString();
        QTest::newRow("404: already gone") << 404 << true << QString();
        QTest::newRow("500") << 500 << false << "Server delete failed (500)";
        QTest::newRow("403") << 403 << false << "Server delete failed (403)";
    }
    void theStatusDecidesWhetherTheDeleteIsDone() {
        QFETCH(int, status);
        QFETCH(bool, done);
        QFETCH(QString, state);
        server->answer(QStringLiteral("DELETE"), deletePath(QStringLiteral("s7")), status, QByteArray(), 1);
        const SyncOutcome outcome = deleteNow(QStringLiteral("Note"), QStringLiteral("s7"));
        QCOMPARE(server->count(QStringLiteral("DELETE"), deletePath(QStringLiteral("s7"))), 1);
        QCOMPARE(device->engine().pendingDeletes().entries().isEmpty(), done);
        if (done) {
            QCOMPARE(outcome.kind, SyncOutcome::Kind::Done);
            QCOMPARE(device->engine().syncState().phase, SyncPhase::success);
        } else {
            // The cycle is not reported as a success: the delete stays queued.
            QCOMPARE(outcome.kind, SyncOutcome::Kind::Failed);
            QCOMPARE(device->engine().syncState().phase, SyncPhase::error);
            QVERIFY(device->engine().syncState().errorMessage->endsWith(state));
            QVERIFY(
                device->errors().contains(QStringLiteral("Server delete failed: Note s7 (%1)").arg(status)));
        }
    }

    void anIdBecomesOneEncodedSegment() {
        deleteNow(QStringLiteral("Note"), QStringLiteral("a/b ?c"));
        const QList<RecordedRequest> deletes =
            server->requests(QStringLiteral("DELETE"), QStringLiteral("sync/delete/Note/a/b ?c/"));
        QCOMPARE(deletes.size(), 1);
        QCOMPARE(deletes.first().encodedPath, QStringLiteral("sync/delete/Note/a%2Fb%20%3Fc/"));
        // Nothing that could climb out of its place is sent at all.
        server->clearLog();
        TestSupport::run(device->engine().deleteFromServer(QStringLiteral("Note"), QStringLiteral("..")));
        QVERIFY(device->engine().pendingDeletes().entries().isEmpty());
        device->sync();
        QCOMPARE(server->requests(QStringLiteral("DELETE"), QStringLiteral("sync/delete/Note/../")).size(),
                 0);
    }

    void aDeleteThatDidNotGoThroughIsRetriedAndTheRecordNeverComesBack_data() {
        QTest::addColumn<int>("fault"); // 0 session expired, 1 error status, 2 connection dropped
        QTest::newRow("made after the session expired") << 0;
        QTest::newRow("answered 503") << 1;
        QTest::newRow("connection dropped") << 2;
    }
    void aDeleteThatDidNotGoThroughIsRetriedAndTheRecordNeverComesBack() {
        QFETCH(int, fault);
        const QString serverId = seedNote(QStringLiteral("note_1"));
        QCOMPARE(device->sync().kind, SyncOutcome::Kind::Done);
        const std::optional<Note> row =
            TestSupport::run(device->db().getById<Note>(QStringLiteral("note_1")));
        QVERIFY(row.has_value());
        // The holder deletes the local row and asks for the server delete, which fails.
        TestSupport::run(device->db().deleteById<Note>(QStringLiteral("note_1")));
        if (fault == 0) {
            device->enabled.set(false);
            device->expireSession();
            TestSupport::run(device->engine().deleteFromServer(QStringLiteral("Note"), serverId));
            QCOMPARE(server->count(QStringLiteral("DELETE"), deletePath(serverId)), 0);
            device->signInAgain(QStringLiteral("ann"), QStringLiteral("pw"));
            device->enabled.set(true);
        } else {
            if (fault == 1)
                server->answer(QStringLiteral("DELETE"), deletePath(serverId), 503, QByteArray("later"), 1);
            else
                server->closeConnection(QStringLiteral("DELETE"), deletePath(serverId), 2);
            deleteNow(QStringLiteral("Note"), serverId);
        }
        QCOMPARE(device->engine().pendingDeletes().entries().size(), 1);

        // Meanwhile the record is seen again unchanged by a pull of everything: it stays away.
        device->engine().checkServerNextCycle();
        server->hold(QStringLiteral("DELETE"), deletePath(serverId));
        std::optional<SyncOutcome> outcome;
        auto run = [](SyncManager* e, std::optional<SyncOutcome>* out) -> QCoro::Task<> {
            *out = co_await e->syncNow();
        };
        run(&device->engine(), &outcome);
        QTRY_COMPARE(server->heldCount(), 1);
        server->releaseHeld(500, QByteArray("still down"));
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(!TestSupport::run(device->db().getById<Note>(QStringLiteral("note_1"))));
        QCOMPARE(device->engine().pendingDeletes().entries().size(), 1);

        // The queue outlives the engine (a restart) and the next cycle ends it.
        QCOMPARE(PendingDeletes(device->engine().pendingDeletes().filePath()).entries().size(), 1);
        QCOMPARE(device->sync().kind, SyncOutcome::Kind::Done);
        QVERIFY(device->engine().pendingDeletes().entries().isEmpty());
        QVERIFY(PendingDeletes(device->engine().pendingDeletes().filePath()).entries().isEmpty());
        QCOMPARE(server->sync().count(QStringLiteral("notes")), 0);
        QVERIFY(!TestSupport::run(device->db().getById<Note>(QStringLiteral("note_1"))));
    }

    // With sync off nothing tells whether the server's version changed: the delete waits for
    // sync to be switched on again.
    void aDeleteWaitsWhileSyncIsSwitchedOff() {
        device->enabled.set(false);
        TestSupport::run(
            device->engine().deleteFromServer(QStringLiteral("TimerTime"), QStringLiteral("r1")));
        QCOMPARE(device->sync().kind, SyncOutcome::Kind::SkippedSyncOff);
        QCOMPARE(server->count(QStringLiteral("DELETE"), QStringLiteral("sync/delete/TimerTime/r1/")), 0);
        device->enabled.set(true);
        QCOMPARE(device->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(server->count(QStringLiteral("DELETE"), QStringLiteral("sync/delete/TimerTime/r1/")), 1);
    }

    // A delete that did not reach the server belongs to the user whose records the store holds:
    // a sign-out drops it with those records, so no later session (the same user's after the
    // store was emptied, or another user's) sends it; an expired session keeps it for the same
    // user only.
    void aQueuedDeleteBelongsToTheSessionThatQueuedIt_data() {
        QTest::addColumn<bool>("expires");  // the session expires instead of being signed out
        QTest::addColumn<bool>("inFlight"); // the answer comes only after the session ended
        QTest::addColumn<QString>("next");
        QTest::addColumn<int>("sentAfter");
        QTest::newRow("signed out, same user again") << false << false << "ann" << 0;
        QTest::newRow("signed out, another user") << false << false << "ben" << 0;
        QTest::newRow("answered after the sign-out") << false << true << "ann" << 0;
        QTest::newRow("expired, same user again") << true << false << "ann" << 1;
        QTest::newRow("expired, answered later, same user") << true << true << "ann" << 1;
        QTest::newRow("expired, another user") << true << false << "ben" << 0;
    }
    void aQueuedDeleteBelongsToTheSessionThatQueuedIt() {
        QFETCH(bool, expires);
        QFETCH(bool, inFlight);
        QFETCH(QString, next);
        QFETCH(int, sentAfter);
        server->addUser(QStringLiteral("ben"), QStringLiteral("ben@example.test"), QStringLiteral("pw-ben"));
        const QString path = deletePath(QStringLiteral("s9"));
        const auto endSession = [&] {
            if (expires)
                device->expireSession();
            else
                device->signOut();
        };
        if (inFlight) {
            server->hold(QStringLiteral("DELETE"), path);
            bool ended = false;
            TestSupport::run(device->engine().deleteFromServer(QStringLiteral("Note"), QStringLiteral("s9")));
            auto run = [](SyncManager* e, bool* done) -> QCoro::Task<> {
                co_await e->syncNow();
                *done = true;
            };
            run(&device->engine(), &ended);
            QTRY_COMPARE(server->heldCount(), 1);
            // The session ends while the cycle waits for the server's answer.
            device->api().clearSignIn();
            AuthState after;
            if (expires) {
                after.status = AuthStatus::error;
                after.errorMessage = QStringLiteral("expired");
            }
            device->auth.set(after);
            server->releaseHeld(503, QByteArray("later"));
            QTRY_VERIFY(ended);
            device->settle();
        } else {
            // Offline: the server cannot be reached.
            server->closeConnection(QStringLiteral("DELETE"), path, 2);
            deleteNow(QStringLiteral("Note"), QStringLiteral("s9"));
            QCOMPARE(device->engine().pendingDeletes().entries().size(), 1);
            QCOMPARE(device->engine().queuedServerDeletes(), 1);
            endSession();
        }
        const int sentBefore = server->count(QStringLiteral("DELETE"), path);
        QVERIFY(sentBefore > 0);
        // Nothing is left to send after a sign-out, not even after a restart.
        QCOMPARE(device->engine().pendingDeletes().entries().size(), expires ? 1 : 0);
        QCOMPARE(PendingDeletes(device->engine().pendingDeletes().filePath()).entries().size(),
                 expires ? 1 : 0);

        if (next == QLatin1String("ann"))
            device->signInAgain(QStringLiteral("ann"), QStringLiteral("pw"));
        else
            device->signIn(QStringLiteral("ben"), QStringLiteral("pw-ben"));
        QCOMPARE(device->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(server->count(QStringLiteral("DELETE"), path), sentBefore + sentAfter);
        QVERIFY(device->engine().pendingDeletes().entries().isEmpty());
        QCOMPARE(device->engine().queuedServerDeletes(), 0);
    }

    // The ordinary path still ends a delete: queued while offline, sent by the next cycle of the
    // same session, and gone from the queue.
    void aDeleteQueuedOfflineIsSentByTheSameSession() {
        const QString path = deletePath(QStringLiteral("s8"));
        server->closeConnection(QStringLiteral("DELETE"), path, 2);
        deleteNow(QStringLiteral("Note"), QStringLiteral("s8"));
        QCOMPARE(device->engine().queuedServerDeletes(), 1);
        QVERIFY(device->engine().serverDeleteQueued(QStringLiteral("Note"), QStringLiteral("s8")));
        QVERIFY(!device->engine().serverDeleteQueued(QStringLiteral("Note"), QStringLiteral("s7")));
        const int sentBefore = server->count(QStringLiteral("DELETE"), path);
        QCOMPARE(device->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(server->count(QStringLiteral("DELETE"), path), sentBefore + 1);
        QCOMPARE(device->engine().queuedServerDeletes(), 0);
        QVERIFY(!device->engine().serverDeleteQueued(QStringLiteral("Note"), QStringLiteral("s8")));
        QVERIFY(PendingDeletes(device->engine().pendingDeletes().filePath()).entries().isEmpty());
    }
};

TOLVANE_TEST_MAIN(ServerDeletesTest)
#include "tst_server_deletes.moc"
