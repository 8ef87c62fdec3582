#pragma once

#include "core/providers/work_in_flight.h"
#include "core/session/auth_state.h"
#include "core/sync/pending_deletes.h"
#include "core/sync/pull_applier.h"
#include "core/sync/push_collector.h"
#include "core/sync/sync_service.h"

#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>

class AnswerFile;
class AppDatabase;
class ApiManager;
class UserActivityLogger;
class Transaction;

// The sync engine. A cycle retries the server deletes still pending, pushes every flagged row
// (parents new to the server first, then what lies below them, so that every record can name its
// parents), applies the results to the rows that still hold what was sent, and pulls what changed
// on the server since the cursor. Cycles run one at a time, on the UI thread; a cycle asked for
// while one runs follows it as soon as it ends (one, however many ask), so that a change saved
// after the push went is not left for the periodic cycle. Every read and write of the store
// happens in transactions on the store's worker, and parsing answers happens there too.
//
// It listens to the signed-in user: entering the signed-in state starts a cycle and the periodic
// timer, leaving it stops the timer. A cycle started for one user stops, without writing, as
// soon as that user signs out or another signs in. Server deletes still queued belong to the
// user whose records the store holds: a sign-out drops them with the records, a session that
// expired keeps them for that user's next sign-in, and no other user ever sends them.
//
// A pull's answer waits in a file of the cache folder ("pull-*.json") while it is applied; the
// file goes with the pull, however it ends, and the first engine of a process clears the ones a
// killed run left there.
class SyncManager final : public SyncService, public WorkInFlight {
    Q_OBJECT

public:
    struct Options {
        AppDatabase* db = nullptr;
        ApiManager* api = nullptr;
        StateHolder<AuthState>* auth = nullptr;
        SyncEnabledHolder* enabled = nullptr;
        UserActivityLogger* logger = nullptr;
        // Called on the store's worker thread.
        NoteHtmlConverter toHtml;
        QString pendingDeletesFile;
    };

    static constexpr int kPeriodSeconds = 600;
    // Push answers larger than this are refused before they are read.
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024 * 1024;
    // Pull answers larger than this are refused (they are read a record at a time, so the bound
    // only keeps a server that never stops from filling the disk): far above any honest account.
    static constexpr qint64 kMaxPullBytes = qint64(2) * 1024 * 1024 * 1024;
    // Pulls in a row that may hold the cursor back for records whose parent is unknown here.
    static constexpr int kHeldPullsBeforeMovingOn = 3;
    // Pushes in one cycle while records come back refused because the server no longer has
    // them: each round brings back one more level of parents (workspace, goal book, goal).
    static constexpr int kPushRounds = 4;

    explicit SyncManager(Options options, QObject* parent = nullptr);
    ~SyncManager() override;

    QCoro::Task<SyncOutcome> syncNow() override;
    QCoro::Task<> deleteFromServer(QString model, QString serverId) override;
    bool defaultWorkspaceDeferred() const override { return _defaultWorkspacePending; }
    void checkServerNextCycle() override { _checkServer = true; }
    int queuedServerDeletes() const override;
    bool serverDeleteQueued(const QString& model, const QString& serverId) const override;
    void editorLeft(const QString& typeKey, const QString& localId, bool saved) override;
    QCoro::Task<std::optional<SyncRecordName>> keepCopyForEditor(QString typeKey, QString localId) override;
    void markClashesRead(qsizetype count) override;
    // The program is closing: the running cycle stops at its next record without writing (a pull
    // is fetched again next time, what a push did not send stays flagged), and none starts again.
    void finishWorkInFlight() override;

    void startPeriodicSync();
    void stopPeriodicSync();
    bool periodicSyncRunning() const { return _periodic.isActive(); }
    bool isSyncing() const { return _running; }
    // Completes once no cycle runs (at once when none does).
    QCoro::Task<> waitUntilIdle();

    const PendingDeletes& pendingDeletes() const { return _pending; }
    // What the last pull did, for diagnostics and tests.
    const PullReport& lastPull() const { return _lastPull; }

Q_SIGNALS:
    void cycleEnded(SyncOutcome outcome);

private:
    struct Session {
        bool signedIn = false;
        std::optional<QString> userId;
        bool operator==(const Session&) const = default;
    };

    void onAuthChanged(const std::optional<AuthState>& previous, const AuthState& now);
    // Keeps the queued deletes of the user whose records the store holds after a change of
    // session, and drops the others.
    void settleQueuedDeletes(const AuthState& now);
    QCoro::Task<> firstCycleAfterSignIn(quint64 generation);
    bool signedIn() const;
    void ensureCurrent(quint64 generation) const;
    // Wraps a store job so that it writes nothing once the signed-in user changed.
    template <typename T>
    std::function<T(Transaction&)> guarded(quint64 generation, std::function<T(Transaction&)> work) const;

    // Why no cycle may start now; none when one may.
    std::optional<SyncOutcome> cannotRun() const;
    // `followUp`: the cycle follows the one that just ended, asked for while it ran.
    QCoro::Task<SyncOutcome> runCycle(bool followUp = false);
    void publishEnd(const SyncOutcome& outcome, SyncFailureKind failure, const QDateTime& now);
    QCoro::Task<> retryPendingDeletes(quint64 generation);
    QCoro::Task<> push(quint64 generation);
    QCoro::Task<> pushRound(quint64 generation);
    // What a pass, or one request of it, did that the push goes on from.
    struct PassMade {
        // "type/localId" of the parents the server made from it.
        QSet<QString> parents;
        // Flagged records below those parents wait for a pass of their own.
        bool childrenWaiting = false;
        // Records the server lost were made new again.
        bool restored = false;
    };
    // Sends a pass a request at a time, each answer applied before the next is collected.
    // `below`: the pass sends only the records under these parents (PushPass::below).
    QCoro::Task<PassMade> pushPass(quint64 generation, std::shared_ptr<const QSet<QString>> below);
    QCoro::Task<PassMade> sendPush(quint64 generation, std::shared_ptr<const PushBatch> batch);
    QCoro::Task<> pull(quint64 generation);
    // One pull request and its application; throws PullNeedsFullCheck when only a full pull can
    // tell what a record that came back under another server id is.
    // `announceKept`: records to name among those not deleted when they arrive (PullContext).
    QCoro::Task<PullReport> pullOnce(quint64 generation, QString since, bool fullCheck,
                                     QSet<QString> announceKept = {});
    void afterPull(const PullReport& report);
    QCoro::Task<> dropProtectiveCopies(QList<ProtectiveCopy> copies);
    // Reads the values set on two devices the user has not read yet into `_unreadClashes`.
    QCoro::Task<> readUnreadClashes(quint64 generation);
    QCoro::Task<> forgetReadClashes(qsizetype count);

    enum class DeleteResult { Done, Failed, Unsendable };
    // Sends one server delete; a failure is logged and makes the cycle end as failed.
    QCoro::Task<DeleteResult> sendDelete(QString model, QString serverId);
    void keepForRetry(const PendingDeletes::Entry& entry);

    void log(const QString& action, const QJsonObject& metadata = QJsonObject());
    void logError(const QString& message, const QString& screen);
    void logFailures(const QList<SyncLogEntry>& failures);

    Options _o;
    QTimer _periodic;
    bool _running = false;
    // A cycle was asked for while one ran: another follows it.
    bool _followUp = false;
    quint64 _cyclesStarted = 0;
    quint64 _cyclesEnded = 0;
    bool _defaultWorkspacePending = false;
    Session _session;
    // Whose records the store holds as far as this engine knows: the signed-in user's id (empty
    // when the server never named the user), still theirs after their session expired, nobody's
    // after a sign-out.
    std::optional<QString> _storeHolder;
    // Rises whenever the store's records stop being the holder's (a sign-out, another user).
    quint64 _holderEpoch = 0;
    // Rises at every change of the signed-in user; jobs on the worker compare it before writing.
    std::shared_ptr<std::atomic<quint64>> _generation = std::make_shared<std::atomic<quint64>>(0);
    PendingDeletes _pending;
    int _heldPulls = 0;
    PullReport _lastPull;
    // The next pull asks for everything and compares it with what this device holds.
    bool _checkServer = false;
    // Copies made under an editor still open (ProtectiveCopy), by "type/localId" of its record.
    QHash<QString, QList<ProtectiveCopy>> _protectiveCopies;
    // Records made new to the server that it has not made again yet: named as restored once it has.
    QList<RecordRestore::Restored> _restoring;

    // What the running cycle learnt, published when it ends.
    struct CycleReport : SyncNotices {
        // The last server delete that failed: the cycle ends as failed, the delete stays queued.
        QString deleteFailure;
        SyncFailureKind deleteFailureKind = SyncFailureKind::none;
        QSet<QString> ownVersions;
        QHash<QString, QString> ownBases;
        bool restoredByPull = false;
        // Records made new to the server by this cycle's pushes.
        int restorations = 0;
        // A pull gave a copy the server has another title.
        bool copiesRenamed = false;
    };
    // Names as restored the records the server made again from a push.
    void confirmRestored(const QSet<QString>& created);
    CycleReport _cycle;
    // SyncState::unreadClashes as last read from the store.
    QList<FieldConflict> _unreadClashes;
    bool _closing = false;
    // The answer file of the pull under way, removed by the pull as it ends, or with the engine.
    // The answer of the pull under way.
    std::unique_ptr<AnswerFile> _answer;
};
