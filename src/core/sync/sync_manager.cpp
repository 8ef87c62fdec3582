#include "core/sync/sync_manager.h"

#include "core/database/app_database.h"
#include "core/managers/api_manager.h"
#include "core/managers/user_activity_logger.h"
#include "core/sync/answer_file.h"
#include "core/sync/pending_notices.h"
#include "core/sync/protective_copies.h"
#include "core/sync/sync_kinds.h"
#include "core/sync/sync_versions.h"
#include "core/sync/wire_time.h"
#include "core/utils/api_path.h"
#include "core/utils/clock.h"
#include "core/utils/delay_scale.h"
#include "core/utils/disk_full.h"
#include "core/utils/json_stream.h"
#include "core/utils/malloc_policy.h"
#include "core/utils/spawn.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QScopeGuard>
#include <QStandardPaths>
#include <qcorosignal.h>
#include <stdexcept>

namespace {
// A failure of this engine's own making; its text form is "Exception: " and the message.
class SyncFailure : public std::runtime_error {
public:
    SyncFailure(const QString& message, SyncFailureKind kind)
        : std::runtime_error(message.toStdString())
        , _kind(kind) {}
    SyncFailureKind kind() const { return _kind; }

private:
    SyncFailureKind _kind;
};

// What the user is told about a failed cycle; the exception's own text goes to the log.
SyncFailureKind failureKindOf(const std::exception& e) {
    if (const auto* own = dynamic_cast<const SyncFailure*>(&e))
        return own->kind();
    if (dynamic_cast<const ApiConfigError*>(&e))
        return SyncFailureKind::configuration;
    if (dynamic_cast<const ApiCutOff*>(&e))
        return SyncFailureKind::cutOff;
    if (dynamic_cast<const ApiTooSlow*>(&e))
        return SyncFailureKind::tooSlow;
    if (dynamic_cast<const ApiNoAnswer*>(&e))
        return SyncFailureKind::noAnswer;
    // The answer's file, not the answer, failed.
    if (dynamic_cast<const JsonStream::ReadError*>(&e))
        return SyncFailureKind::answerNotReadBack;
    if (dynamic_cast<const ApiTooLarge*>(&e))
        return SyncFailureKind::badAnswer;
    if (const auto* notKept = dynamic_cast<const ApiAnswerNotKept*>(&e))
        return notKept->diskFull() ? SyncFailureKind::storeFull : SyncFailureKind::store;
    if (dynamic_cast<const ApiError*>(&e))
        return SyncFailureKind::unreachable;
    if (const auto* store = dynamic_cast<const DatabaseError*>(&e))
        return store->diskFull() ? SyncFailureKind::storeFull : SyncFailureKind::store;
    // The answers are read inside store jobs: anything else is an answer that could not be read.
    return SyncFailureKind::badAnswer;
}

// The cycle was overtaken by a change of the signed-in user.
class CycleOvertaken : public std::runtime_error {
public:
    CycleOvertaken()
        : std::runtime_error("The signed-in user changed during the sync") {}
};

// Server bodies quoted in messages are cut short: they may be long and are not ours.
QString bodyExcerpt(const QByteArray& body) {
    const QString text = QString::fromUtf8(body);
    return text.size() > 300 ? text.left(300) + QStringLiteral("…") : text;
}

void checkAnswer(const ApiResponse& response, const char* what) {
    if (response.statusCode != 200)
        throw SyncFailure(
            QLatin1String(what) + QStringLiteral(" failed: HTTP ") + QString::number(response.statusCode) +
                QLatin1Char(' ') + bodyExcerpt(response.body),
            response.statusCode == 0 ? SyncFailureKind::unreachable : SyncFailureKind::serverError);
    if (response.body.size() > SyncManager::kMaxAnswerBytes)
        throw SyncFailure(QLatin1String(what) + QStringLiteral(" failed: the answer is too large (") +
                              QString::number(response.body.size()) + QStringLiteral(" bytes)"),
                          SyncFailureKind::badAnswer);
}

JsonBody sinceBody(const QString& since) {
    OrderedJsonObject body;
    body.append(qMakePair(QStringLiteral("since"), QJsonValue(since)));
    return JsonBody(body);
}

QString pushPath() {
    return QStringLiteral("sync/push/");
}

QString pullPath() {
    return QStringLiteral("sync/pull/");
}

SyncOutcome outcomeOf(SyncOutcome::Kind kind, const QString& message = QString()) {
    SyncOutcome o;
    o.kind = kind;
    o.message = message;
    return o;
}

// Whether a record that the server has holds an edit made here.
std::function<bool(Transaction&)> editedOnServer() {
    return [](Transaction& tx) {
        QString sql;
        for (const SyncKinds::Kind& kind : SyncKinds::requestOrder()) {
            sql += sql.isEmpty() ? QStringLiteral("SELECT ") : QStringLiteral(" OR ");
            sql += QStringLiteral("EXISTS(SELECT 1 FROM \"") + kind.info().name() +
                   QStringLiteral("\" WHERE \"needs_push\" = 1 AND \"server_id\" IS NOT NULL)");
        }
        const QList<SqlRow> rows = tx.query(sql);
        return !rows.isEmpty() && rows.first().at(0).toInteger() != 0;
    };
}

// Whether the store holds the default workspace it made by itself, untouched and never sent (a
// sign-in whose first cycle could not reach the server makes one).
std::function<bool(Transaction&)> holdsUnsentDefaultWorkspace() {
    return [](Transaction& tx) {
        const QList<SqlRow> rows =
            tx.query(QStringLiteral("SELECT EXISTS(SELECT 1 FROM \"workspaces\" WHERE ") +
                     AppDatabase::untouchedDefaultWorkspaceSql() + QStringLiteral(")"));
        return !rows.isEmpty() && rows.first().at(0).toInteger() != 0;
    };
}

// Removes that workspace once the store holds one of the account's from the server: the account
// has its workspaces, and sending this one would give it a second "Personal".
std::function<int(Transaction&)> dropUnsentDefaultWorkspace() {
    return [](Transaction& tx) {
        const int dropped =
            tx.run(QStringLiteral("DELETE FROM \"workspaces\" WHERE ") +
                   AppDatabase::untouchedDefaultWorkspaceSql() +
                   QStringLiteral(" AND EXISTS (SELECT 1 FROM \"workspaces\" AS \"held\" WHERE "
                                  "\"held\".\"server_id\" IS NOT NULL)"));
        if (dropped > 0)
            tx.report(TableId::Workspaces);
        return dropped;
    };
}

// Where pull answers are written: the application's cache folder.
QString answerFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

const QString kEpoch = QStringLiteral("1970-01-01T00:00:00Z");
const QString kScreen = QStringLiteral("SyncManager");
const QString kDeleteScreen = QStringLiteral("SyncManager.deleteFromServer");
} // namespace

SyncManager::SyncManager(Options options, QObject* parent)
    : SyncService(parent)
    , _o(std::move(options))
    , _pending(_o.pendingDeletesFile) {
    AnswerFile::clearLeftovers(answerFolder());
    _periodic.setInterval(DelayScale::seconds(kPeriodSeconds));
    connect(&_periodic, &QTimer::timeout, this, [this] {
        // A cycle under way is as good as the tick's own.
        if (_o.enabled->state() && !_running)
            spawn(syncNow(), QStringLiteral("SyncManager.periodic"));
    });
    connect(_o.auth, &HolderBase::changed, this,
            [this] { onAuthChanged(_o.auth->previous(), _o.auth->state()); });
    // Called at once with the current state, with no previous one.
    onAuthChanged(std::nullopt, _o.auth->state());
}

SyncManager::~SyncManager() {
    // A pull whose end this process will not see (the program closes during it) leaves no answer
    // behind; a reader still at it keeps its own handle on the file.
    _answer.reset();
}

void SyncManager::finishWorkInFlight() {
    _closing = true;
    stopPeriodicSync();
    // Every job of the cycle checks the generation before each record it writes or reads.
    ++*_generation;
}

void SyncManager::onAuthChanged(const std::optional<AuthState>& previous, const AuthState& now) {
    const bool was = previous && previous->status == AuthStatus::authenticated;
    const bool is = now.status == AuthStatus::authenticated;
    const Session session{is, is ? now.userId : std::nullopt};
    if (session != _session) {
        _session = session;
        _heldPulls = 0;
        _restoring.clear();
        ++*_generation;
        settleQueuedDeletes(now);
        // The list belongs to the records the store held; the next cycle reads it again.
        _unreadClashes.clear();
        if (!syncState().unreadClashes.isEmpty()) {
            SyncState next = syncState();
            next.unreadClashes.clear();
            publishSyncState(next);
        }
    }
    if (!was && is) {
        _defaultWorkspacePending = true;
        spawn(firstCycleAfterSignIn(_generation->load()), QStringLiteral("SyncManager.signIn"));
        startPeriodicSync();
    } else if (was && !is) {
        _defaultWorkspacePending = false;
        stopPeriodicSync();
    }
}

void SyncManager::settleQueuedDeletes(const AuthState& now) {
    std::optional<QString> holder;
    if (_session.signedIn) {
        // The store now holds this user's records: deletes of another user went with theirs.
        holder = _session.userId.value_or(QString());
    } else if (now.status == AuthStatus::error) {
        // The session ended without the user's word (it expired): the store keeps the records
        // and their deletes for the same user's next sign-in.
        return;
    }
    if (!holder || holder != _storeHolder)
        ++_holderEpoch;
    _storeHolder = holder;
    const qsizetype dropped = _pending.dropAllBut(_storeHolder);
    if (dropped > 0)
        qInfo("Dropped %lld queued server deletes of a session that ended", static_cast<long long>(dropped));
    else if (dropped < 0)
        qWarning("Could not save the queued server deletes after a session ended");
}

int SyncManager::queuedServerDeletes() const {
    if (!_session.signedIn || !_storeHolder)
        return 0;
    return static_cast<int>(_pending.entriesFor(*_storeHolder).size());
}

bool SyncManager::serverDeleteQueued(const QString& model, const QString& serverId) const {
    return _pending.contains(model, serverId);
}

QCoro::Task<> SyncManager::firstCycleAfterSignIn(quint64 generation) {
    co_await syncNow();
    if (_generation->load() != generation)
        co_return;
    // Made only now, and only when neither this device nor the server had a workspace: signing in
    // on a second device brings the first device's "Personal" instead of adding another.
    bool made = false;
    try {
        QCoro::Task<bool> making = _o.db->insertDefaultWorkspaceIfNone();
        made = co_await std::move(making);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Could not make the default workspace: ") + QString::fromUtf8(e.what()),
                 kScreen);
    }
    if (_generation->load() != generation)
        co_return;
    if (made) {
        // Starts at once (the running flag is set before this returns), so the deferral below
        // ends only when the new workspace is on its way to the server.
        spawn(syncNow(), QStringLiteral("SyncManager.defaultWorkspace"));
    }
    _defaultWorkspacePending = false;
}

void SyncManager::startPeriodicSync() {
    _periodic.start();
}

void SyncManager::stopPeriodicSync() {
    _periodic.stop();
}

bool SyncManager::signedIn() const {
    return _o.api->hasAccessToken() && _session.signedIn;
}

void SyncManager::ensureCurrent(quint64 generation) const {
    if (_generation->load() != generation)
        throw CycleOvertaken();
}

template <typename T>
std::function<T(Transaction&)> SyncManager::guarded(quint64 generation,
                                                    std::function<T(Transaction&)> work) const {
    return [current = std::shared_ptr<const std::atomic<quint64>>(_generation), generation,
            work = std::move(work)](Transaction& tx) {
        tx.setGeneration(current, generation);
        tx.checkStillCurrent();
        return work(tx);
    };
}

QCoro::Task<> SyncManager::waitUntilIdle() {
    while (_running)
        co_await qCoro(this, &SyncManager::cycleEnded);
}

QCoro::Task<SyncOutcome> SyncManager::syncNow() {
    if (_running) {
        // What the caller saved may have missed the running cycle's push: one more cycle follows
        // it, however many ask meanwhile, and the caller learns how that one ends (or how the
        // running one ended, when none can follow).
        _followUp = true;
        const quint64 awaited = _cyclesStarted + 1;
        SyncOutcome outcome;
        do {
            outcome = co_await qCoro(this, &SyncManager::cycleEnded);
        } while (_running && _cyclesEnded < awaited);
        co_return outcome;
    }
    if (const std::optional<SyncOutcome> skipped = cannotRun())
        co_return *skipped;
    co_return co_await runCycle();
}

std::optional<SyncOutcome> SyncManager::cannotRun() const {
    if (!_o.enabled->state())
        return outcomeOf(SyncOutcome::Kind::SkippedSyncOff);
    if (!signedIn() || _closing)
        return outcomeOf(SyncOutcome::Kind::SkippedSignedOut);
    return std::nullopt;
}

QCoro::Task<SyncOutcome> SyncManager::runCycle(bool followUp) {
    // Set before the first wait, so no other call can start a second cycle.
    _running = true;
    _followUp = false;
    ++_cyclesStarted;
    const quint64 generation = _generation->load();
    // A cycle that follows at once tells again what the one before it told (the copies kept, the
    // records restored, …), so that it stays in view; refusals are its own to find again.
    SyncNotices told;
    if (followUp) {
        told = _cycle;
        told.refused.clear();
        told.notTaken.clear();
    }
    _cycle = CycleReport();
    static_cast<SyncNotices&>(_cycle) = std::move(told);
    publishSyncState(syncState().copyWith(SyncPhase::syncing));
    log(QStringLiteral("start"));

    SyncOutcome outcome;
    SyncFailureKind failure = SyncFailureKind::none;
    bool noticesLoaded = false;
    try {
        // What an earlier cycle did and never told (it was cut short) is told by this one.
        std::function<SyncNotices(Transaction&)> loadNotices = [](Transaction& tx) {
            return PendingNotices::all(tx);
        };
        QCoro::Task<SyncNotices> loading =
            _o.db->inTransaction<SyncNotices>(guarded(generation, std::move(loadNotices)));
        _cycle.add(co_await std::move(loading));
        noticesLoaded = true;
        // A record edited here may have changed on another device too: what the server holds is
        // pulled first, so that the push does not overwrite it unseen (it becomes a copy). So is a
        // record deleted here: a delete is sent only when the server still has the version it was
        // made against.
        QCoro::Task<bool> checking = _o.db->inTransaction<bool>(editedOnServer());
        const bool edited = co_await std::move(checking);
        // So is a default workspace made while the server could not be reached: the account may
        // have its own, which the pull brings.
        QCoro::Task<bool> checkingDefault = _o.db->inTransaction<bool>(holdsUnsentDefaultWorkspace());
        const bool unsentDefault = co_await std::move(checkingDefault);
        if (edited || unsentDefault || !_pending.entriesFor(_storeHolder.value_or(QString())).isEmpty())
            co_await pull(generation);
        if (unsentDefault) {
            QCoro::Task<int> dropping =
                _o.db->inTransaction<int>(guarded(generation, dropUnsentDefaultWorkspace()));
            co_await std::move(dropping);
        }
        co_await retryPendingDeletes(generation);
        co_await push(generation);
        co_await pull(generation);
        if (_cycle.restoredByPull || _cycle.copiesRenamed) {
            // The server lost records this device holds, or a copy took another title: they go to
            // it again at once.
            co_await push(generation);
            co_await pull(generation);
        }
        ensureCurrent(generation);
        if (_cycle.refused.isEmpty() && _cycle.notTaken.isEmpty() && _cycle.deleteFailure.isEmpty()) {
            outcome = outcomeOf(SyncOutcome::Kind::Done);
        } else if (!_cycle.notTaken.isEmpty() && _cycle.refused.isEmpty()) {
            // The rest of what the server sent was taken; these records are named to the user.
            failure = SyncFailureKind::notTaken;
            outcome = outcomeOf(
                SyncOutcome::Kind::Failed,
                QStringLiteral("%1 records from the server could not be taken").arg(_cycle.notTaken.size()));
        } else if (_cycle.refused.isEmpty()) {
            // The rest went through; the delete stays queued for the next cycle.
            failure = _cycle.deleteFailureKind;
            outcome = outcomeOf(SyncOutcome::Kind::Failed, _cycle.deleteFailure);
        } else {
            failure = SyncFailureKind::refused;
            outcome = outcomeOf(SyncOutcome::Kind::Failed,
                                QStringLiteral("The server refused %1 changes").arg(_cycle.refused.size()));
        }
    } catch (const CycleOvertaken&) {
        outcome = outcomeOf(SyncOutcome::Kind::SkippedSignedOut);
    } catch (const TransactionOvertaken&) {
        outcome = outcomeOf(SyncOutcome::Kind::SkippedSignedOut);
    } catch (const ApiAborted&) {
        // The client is closing: the cycle stops unreported, the next start syncs again.
        outcome = outcomeOf(SyncOutcome::Kind::SkippedSignedOut);
    } catch (const std::exception& e) {
        failure = failureKindOf(e);
        outcome = outcomeOf(SyncOutcome::Kind::Failed, QString::fromUtf8(e.what()));
    }
    if (outcome.kind != SyncOutcome::Kind::SkippedSignedOut)
        co_await readUnreadClashes(generation);
    publishEnd(outcome, failure, Clock::current().now());
    if (noticesLoaded && outcome.kind != SyncOutcome::Kind::SkippedSignedOut) {
        // Told now: forgotten (what a cycle that is killed before this point did is told again).
        std::function<int(Transaction&)> clearNotices = [](Transaction& tx) {
            PendingNotices::clear(tx);
            return 0;
        };
        try {
            QCoro::Task<int> clearing =
                _o.db->inTransaction<int>(guarded(generation, std::move(clearNotices)));
            co_await std::move(clearing);
        } catch (const std::exception& e) {
            logError(QStringLiteral("Could not forget the sync notices told: ") + QString::fromUtf8(e.what()),
                     kScreen);
        }
    }
    ++_cyclesEnded;
    // Decided before the callers waiting for this cycle learn its end: those waiting for the
    // next one go on waiting, and nothing else starts a cycle in between.
    const bool again = _followUp && !cannotRun();
    _running = again;
    Q_EMIT cycleEnded(outcome);
    if (again)
        spawn(runCycle(true), QStringLiteral("SyncManager.followUp"));
    co_return outcome;
}

void SyncManager::publishEnd(const SyncOutcome& outcome, SyncFailureKind failure, const QDateTime& now) {
    if (outcome.kind == SyncOutcome::Kind::SkippedSignedOut) {
        // Nothing of the stopped cycle is reported as success or as a failure of the new user.
        publishSyncState(syncState().copyWith(SyncPhase::idle));
        return;
    }
    SyncState next = syncState();
    static_cast<SyncNotices&>(next) = _cycle;
    next.failure = failure;
    next.unreadClashes = _unreadClashes;
    if (outcome.kind == SyncOutcome::Kind::Done) {
        next = next.copyWith(SyncPhase::success, std::nullopt, now);
        next.failingSince.reset();
        publishSyncState(next);
        QJsonObject metadata;
        metadata.insert(QStringLiteral("timestamp"), now.toLocalTime().toString(Qt::ISODateWithMs));
        log(QStringLiteral("success"), metadata);
        return;
    }
    const QString text = QStringLiteral("Exception: ") + outcome.message;
    // Only the records named were not taken: the rest of the cycle synced.
    next = next.copyWith(SyncPhase::error, text,
                         failure == SyncFailureKind::notTaken ? std::optional<QDateTime>(now) : std::nullopt);
    if (!next.failingSince)
        next.failingSince = now;
    publishSyncState(next);
    logError(text, kScreen);
}

// ---- Values set on two devices ----

QCoro::Task<> SyncManager::readUnreadClashes(quint64 generation) {
    std::function<QList<FieldConflict>(Transaction&)> read = [](Transaction& tx) {
        return UnreadClashes::all(tx);
    };
    try {
        QCoro::Task<QList<FieldConflict>> reading =
            _o.db->inTransaction<QList<FieldConflict>>(guarded(generation, std::move(read)));
        _unreadClashes = co_await std::move(reading);
    } catch (const TransactionOvertaken&) {
    } catch (const std::exception& e) {
        // The list shown stays as it was; the store still has them for the next cycle.
        logError(QStringLiteral("Could not read the values set on two devices: ") +
                     QString::fromUtf8(e.what()),
                 kScreen);
    }
}

void SyncManager::markClashesRead(qsizetype count) {
    if (count <= 0)
        return;
    spawn(forgetReadClashes(count), QStringLiteral("SyncManager.markClashesRead"));
}

QCoro::Task<> SyncManager::forgetReadClashes(qsizetype count) {
    const quint64 generation = _generation->load();
    std::function<int(Transaction&)> forget = [count](Transaction& tx) {
        UnreadClashes::markRead(tx, count);
        return 0;
    };
    try {
        QCoro::Task<int> forgetting = _o.db->inTransaction<int>(guarded(generation, std::move(forget)));
        co_await std::move(forgetting);
    } catch (const TransactionOvertaken&) {
        co_return;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Could not forget the values set on two devices that were read: ") +
                     QString::fromUtf8(e.what()),
                 kScreen);
        co_return;
    }
    co_await readUnreadClashes(generation);
    SyncState next = syncState();
    next.unreadClashes = _unreadClashes;
    publishSyncState(next);
}

// ---- Server deletes ----

QCoro::Task<SyncManager::DeleteResult> SyncManager::sendDelete(QString model, QString serverId) {
    QString path;
    try {
        path = ApiPath(QStringLiteral("sync/delete")).segment(model).segment(serverId).toString();
    } catch (const InvalidPathSegment& e) {
        logError(QStringLiteral("Server delete error: ") + QString::fromUtf8(e.what()), kDeleteScreen);
        co_return DeleteResult::Unsendable;
    }
    try {
        const ApiResponse response = co_await _o.api->del(path);
        const int status = response.statusCode;
        // A 404 counts as done: the server's copy is already gone.
        if (status == 200 || status == 204 || status == 404)
            co_return DeleteResult::Done;
        _cycle.deleteFailure = QStringLiteral("Server delete failed (%1)").arg(status);
        _cycle.deleteFailureKind = SyncFailureKind::serverError;
        logError(QStringLiteral("Server delete failed: %1 %2 (%3)").arg(model, serverId).arg(status),
                 kDeleteScreen);
    } catch (const ApiAborted&) {
        // The client is closing: the delete is kept for the next start, unreported.
        co_return DeleteResult::Failed;
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("Server delete error: ") + QString::fromUtf8(e.what());
        _cycle.deleteFailure = text;
        _cycle.deleteFailureKind = SyncFailureKind::unreachable;
        logError(text, kDeleteScreen);
    }
    co_return DeleteResult::Failed;
}

void SyncManager::keepForRetry(const PendingDeletes::Entry& entry) {
    if (!_pending.add(entry))
        logError(QStringLiteral("Could not save the pending server delete of %1 %2")
                     .arg(entry.model, entry.serverId),
                 kDeleteScreen);
}

QCoro::Task<> SyncManager::deleteFromServer(QString model, QString serverId) {
    // The record was the store holder's; the delete may go after their session ended.
    const std::optional<QString> owner = _storeHolder;
    const quint64 epoch = _holderEpoch;
    try {
        ApiPath(QStringLiteral("sync/delete")).segment(model).segment(serverId);
    } catch (const InvalidPathSegment& e) {
        // Nothing that could climb out of its place is ever sent.
        logError(QStringLiteral("Server delete error: ") + QString::fromUtf8(e.what()), kDeleteScreen);
        co_return;
    }
    if (!owner) {
        logError(QStringLiteral("Server delete of %1 %2 not kept: nobody's records are in the store")
                     .arg(model, serverId),
                 kDeleteScreen);
        co_return;
    }
    // The version this device last saw, read while the row is still here. The delete is queued
    // and sent by the next cycle, after a pull has told whether the server still holds that
    // version: a newer one holds an edit the delete never saw.
    QString version;
    if (const SyncKinds::Kind* kind = SyncKinds::byModel(model)) {
        std::function<QString(Transaction&)> read = [type = kind->key(), table = kind->info().name(),
                                                     serverId](Transaction& tx) {
            SyncVersions::ensureTable(tx);
            if (const std::optional<QString> seen = SyncVersions::versionByServerId(tx, type, serverId))
                return *seen;
            // A store from before versions were remembered: an unchanged row holds the time of the
            // server's version, to the second.
            const QList<SqlRow> rows =
                tx.query(QStringLiteral("SELECT \"updated_at\" FROM \"") + table +
                             QStringLiteral("\" WHERE \"server_id\" = ? AND \"needs_push\" = 0 LIMIT 1"),
                         {SqlValue(serverId)});
            return rows.isEmpty() || rows.first().at(0).isNull()
                       ? QString()
                       : QStringLiteral("~") + QString::number(rows.first().at(0).toInteger());
        };
        try {
            QCoro::Task<QString> reading = _o.db->inTransaction<QString>(std::move(read));
            version = co_await std::move(reading);
        } catch (const std::exception& e) {
            logError(QStringLiteral("Could not read the version of %1 %2: %3")
                         .arg(model, serverId, QString::fromUtf8(e.what())),
                     kDeleteScreen);
        }
    }
    // A sign-out meanwhile dropped the user's records and their deletes: this one goes too.
    if (_holderEpoch == epoch)
        keepForRetry({model, serverId, *owner, version});
}

QCoro::Task<> SyncManager::retryPendingDeletes(quint64 generation) {
    const QList<PendingDeletes::Entry> entries = _pending.entriesFor(_storeHolder.value_or(QString()));
    for (const PendingDeletes::Entry& entry : entries) {
        ensureCurrent(generation);
        const DeleteResult result = co_await sendDelete(entry.model, entry.serverId);
        ensureCurrent(generation);
        if (result != DeleteResult::Failed)
            _pending.remove(entry.model, entry.serverId);
    }
}

// ---- Push ----

QCoro::Task<> SyncManager::push(quint64 generation) {
    for (int round = 0; round < kPushRounds; ++round) {
        // Refusals count as of the last round: a record refused again is the same refusal.
        _cycle.refused.clear();
        const int restoredBefore = _cycle.restorations;
        co_await pushRound(generation);
        const bool restored = _cycle.restorations != restoredBefore;
        // The server lost records: what else it lost is found by the pull of everything, and
        // what was made new goes in another round, so that what the user is told was restored is
        // on the server.
        if (!restored)
            break;
        _checkServer = true;
    }
}

QCoro::Task<> SyncManager::pushRound(quint64 generation) {
    // Parents first, whatever their kind: a pass sends every flagged record whose parents the
    // server has; the records it left out under parents it made go in the next pass, and so on
    // down (workspace, goal book, goal; workspace, run, its shares and breaks). Each pass goes
    // one level deeper, so the passes end.
    std::shared_ptr<const QSet<QString>> below;
    do {
        QCoro::Task<PassMade> sending = pushPass(generation, below);
        PassMade made = co_await std::move(sending);
        below = made.childrenWaiting && !made.parents.isEmpty()
                    ? std::make_shared<const QSet<QString>>(std::move(made.parents))
                    : nullptr;
    } while (below);
}

QCoro::Task<SyncManager::PassMade> SyncManager::pushPass(quint64 generation,
                                                         std::shared_ptr<const QSet<QString>> below) {
    PassMade made;
    PushPass start;
    start.below = std::move(below);
    for (PushPass pass = start; !pass.finished;) {
        std::function<PushBatch(Transaction&)> next = [convert = _o.toHtml, pass](Transaction& tx) {
            return PushCollector::collect(tx, convert, pass);
        };
        QCoro::Task<PushBatch> collecting =
            _o.db->inTransaction<PushBatch>(guarded(generation, std::move(next)));
        PushBatch batch = co_await std::move(collecting);
        ensureCurrent(generation);
        pass = batch.next;
        if (batch.records == 0)
            continue;
        QCoro::Task<PassMade> sending =
            sendPush(generation, std::make_shared<const PushBatch>(std::move(batch)));
        PassMade sent = co_await std::move(sending);
        made.parents.unite(sent.parents);
        made.childrenWaiting = made.childrenWaiting || sent.childrenWaiting;
        // Records the server lost went back to being new, parents among them: the rest of the pass
        // reads the parents' server ids again, so that none is sent under one the server lost.
        if (sent.restored)
            pass.parents.reset();
    }
    co_return made;
}

QCoro::Task<SyncManager::PassMade> SyncManager::sendPush(quint64 generation,
                                                         std::shared_ptr<const PushBatch> batch) {
    const ApiResponse response = co_await _o.api->post(pushPath(), JsonBody::fromText(batch->body));
    ensureCurrent(generation);
    checkAnswer(response, "Push");
    // The batch lives until it is released below; the job only reads it.
    std::function<PushResultsReport(Transaction&)> apply = [sent = batch.get(),
                                                            answer = response.body](Transaction& tx) {
        return PushResults::apply(tx, answer, *sent);
    };
    QCoro::Task<PushResultsReport> applying =
        _o.db->inTransaction<PushResultsReport>(guarded(generation, std::move(apply)));
    PushResultsReport report = co_await std::move(applying);
    // The rows as sent (every value of every record) are freed on the worker: tens of
    // thousands of small blocks would hold the UI thread for tens of milliseconds. The job
    // empties a slot that nothing else holds the rows by: copies of the job itself may end on
    // the UI thread, and one holding the rows would free them there.
    auto slot = std::make_shared<std::shared_ptr<const PushBatch>>(std::move(batch));
    std::function<int(Transaction&)> release = [slot](Transaction&) {
        slot->reset();
        return 0;
    };
    QCoro::Task<int> releasing = _o.db->inTransaction<int>(std::move(release));
    co_await std::move(releasing);
    logFailures(report.failures);
    _cycle.refused += report.refused;
    _restoring += report.restored;
    _cycle.restorations += int(report.restored.size());
    confirmRestored(report.created);
    if (_cycle.ownVersions.isEmpty())
        _cycle.ownVersions = std::move(report.ownVersions);
    else
        _cycle.ownVersions.unite(report.ownVersions);
    _cycle.ownBases.insert(report.ownBases);
    // The server made these records for rows deleted here meanwhile: they go too, as deletes of
    // the user whose cycle this is.
    ensureCurrent(generation);
    for (const PushResultsReport::Orphan& orphan : report.orphans)
        keepForRetry({orphan.model, orphan.serverId, _storeHolder.value_or(QString()), orphan.version});
    PassMade made;
    made.restored = !report.restored.isEmpty();
    made.childrenWaiting = report.childrenWaiting;
    for (const QString& key : std::as_const(report.created)) {
        const SyncKinds::Kind* kind = SyncKinds::byTypeKey(key.section(QLatin1Char('/'), 0, 0));
        if (kind && !SyncKinds::pushedBelow(kind->table).isEmpty())
            made.parents.insert(key);
    }
    co_return made;
}

// ---- Pull ----

QCoro::Task<> SyncManager::pull(quint64 generation) {
    QCoro::Task<std::optional<QString>> reading = _o.db->getLastSyncedAt();
    const std::optional<QString> cursor = co_await std::move(reading);
    ensureCurrent(generation);
    // With no cursor (a first sign-in, or the same user signing in again) the pull brings
    // everything anyway: it is compared with what this device holds.
    bool full = !cursor || _checkServer;
    std::optional<PullReport> report;
    for (int attempt = 0; attempt < 2 && !report; ++attempt) {
        bool needsFull = false;
        try {
            QCoro::Task<PullReport> pulling = pullOnce(generation, full ? kEpoch : *cursor, full);
            report = co_await std::move(pulling);
        } catch (const PullNeedsFullCheck&) {
            needsFull = true;
        }
        if (needsFull && full)
            throw SyncFailure(QStringLiteral("Pull failed: a record came back under another server id twice"),
                              SyncFailureKind::badAnswer);
        full = full || needsFull;
    }
    if (full)
        _checkServer = false;
    afterPull(*report);
    if (report->needsFullPull && !full) {
        // A record kept from a stale delete lies under a parent deleted here too: that delete was
        // dropped, and only everything the server has brings the parent back. The parent is what
        // the user deleted, so it is the one named.
        QSet<QString> parents;
        for (const PullReport::KeptRecord& kept : report->keptFromDelete) {
            if (kept.parentOfKept)
                parents.insert(kept.model + QLatin1Char('/') + kept.serverId);
        }
        QCoro::Task<PullReport> pulling = pullOnce(generation, kEpoch, true, std::move(parents));
        afterPull(co_await std::move(pulling));
    }
}

QCoro::Task<PullReport> SyncManager::pullOnce(quint64 generation, QString since, bool fullCheck,
                                              QSet<QString> announceKept) {
    // The answer goes to a file as it arrives and is read from there a record at a time: an
    // account of any size pulls in the memory of its largest record.
    // On disk, in the cache folder: a temporary folder may live in memory.
    QString folder = answerFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::tempPath();
    _answer = AnswerFile::create(folder);
    const auto forget = qScopeGuard([this] { _answer.reset(); });
    QFile* file = &_answer->file();
    AnswerSink sink{file, kMaxPullBytes, 0};
    const ApiResponse response = co_await _o.api->postInto(pullPath(), sinceBody(since), &sink);
    ensureCurrent(generation);
    checkAnswer(response, "Pull");
    if (!DiskFull::flush(*file))
        throw ApiAnswerNotKept(file->errorString(), DiskFull::refused(*file));
    // Read through a handle of its own: should the file's name go (another program clearing the
    // cache folder), the answer that arrived is read all the same.
    const std::shared_ptr<const AnswerFile::Reading> reading = _answer->reading();

    PullContext context;
    context.pendingDeletes = _pending.versions();
    context.moveCursorPastHeldRecords = _heldPulls + 1 >= kHeldPullsBeforeMovingOn;
    context.nowSeconds = Clock::current().nowSecs();
    context.fullCheck = fullCheck;
    context.ownVersions = _cycle.ownVersions;
    context.ownBases = _cycle.ownBases;
    context.unsavedInEditor = unsavedInEditor();
    context.copyTitlePattern = t().fromAnotherDevice(QStringLiteral("%1"));
    context.numberedCopyTitlePattern =
        t().fromAnotherDeviceNumbered(QStringLiteral("%1"), QStringLiteral("%2"));
    context.announceKept = std::move(announceKept);
    context.toHtml = _o.toHtml;
    std::function<PullReport(Transaction&)> apply = [context, reading](Transaction& tx) {
        QFile answer;
        if (!reading->open(answer))
            throw JsonStream::ReadError(QStringLiteral("The pull answer could not be read back: ") +
                                        answer.errorString());
        PullReport report = PullApplier::apply(tx, answer, context);
        releaseFreedMemory();
        return report;
    };
    // Screens and holders read once the answer is in, not behind it and again after it.
    const std::shared_ptr<void> longWrite = _o.db->markLongWrite();
    QCoro::Task<PullReport> applying =
        _o.db->inTransaction<PullReport>(guarded(generation, std::move(apply)));
    PullReport report = co_await std::move(applying);
    co_return report;
}

void SyncManager::confirmRestored(const QSet<QString>& created) {
    for (auto it = _restoring.begin(); it != _restoring.end();) {
        if (!created.contains(it->key)) {
            ++it;
            continue;
        }
        if (!_cycle.restored.contains(it->name))
            _cycle.restored.append(it->name);
        it = _restoring.erase(it);
    }
}

void SyncManager::afterPull(const PullReport& report) {
    _lastPull = report;
    logFailures(report.failures);
    // A copy told by its old title in this cycle is told by its new one; one told before is told
    // again.
    for (const auto& [from, to] : report.copiesRenamed) {
        const qsizetype told = _cycle.copies.indexOf(from);
        if (told >= 0)
            _cycle.copies[told] = to;
        else
            _cycle.copies.append(to);
    }
    _cycle.copiesRenamed = _cycle.copiesRenamed || report.sendAgain;
    _cycle.add(report);
    for (const ProtectiveCopy& copy : report.protectiveCopies)
        _protectiveCopies[copy.type + QLatin1Char('/') + copy.originalId].append(copy);
    for (const PullReport::KeptRecord& kept : report.keptFromDelete)
        _pending.remove(kept.model, kept.serverId);
    if (report.removed > 0)
        qInfo("Sync: %d records deleted on another device left this one", report.removed);
    if (!report.restoring.isEmpty()) {
        _cycle.restoredByPull = true;
        _restoring += report.restoring;
        logError(QStringLiteral("The server no longer had %1 records of this device: they are sent again")
                     .arg(report.restoring.size()),
                 QStringLiteral("SyncManager._pull"));
    }
    if (report.heldBack > 0 && !report.cursorMoved) {
        ++_heldPulls;
        return;
    }
    if (report.heldBack > 0)
        logError(QStringLiteral("Pull moved past %1 records whose parent is not known on this device")
                     .arg(report.heldBack),
                 QStringLiteral("SyncManager._pull"));
    _heldPulls = 0;
}

// ---- Copies made under an editor ----

void SyncManager::editorLeft(const QString& typeKey, const QString& localId, bool saved) {
    QList<ProtectiveCopy> copies = _protectiveCopies.take(typeKey + QLatin1Char('/') + localId);
    // After a save the copies hold the only place of the other device's text.
    if (saved || copies.isEmpty())
        return;
    spawn(dropProtectiveCopies(std::move(copies)), QStringLiteral("SyncManager.dropProtectiveCopies"));
}

QCoro::Task<std::optional<SyncRecordName>> SyncManager::keepCopyForEditor(QString typeKey, QString localId) {
    const SyncKinds::Kind* kind = SyncKinds::byTypeKey(typeKey);
    if (!kind || SyncKinds::onConflict(*kind) != SyncKinds::OnConflict::KeepCopy)
        co_return std::nullopt;
    const quint64 generation = _generation->load();
    std::function<std::optional<ProtectiveCopies::KeptBeside>(Transaction&)> keep =
        [kind, localId, first = t().fromAnotherDevice(QStringLiteral("%1")),
         numbered = t().fromAnotherDeviceNumbered(QStringLiteral("%1"), QStringLiteral("%2")),
         now = Clock::current().nowSecs(), convert = _o.toHtml](Transaction& tx) {
            return ProtectiveCopies::keepStoredBeside(tx, *kind, localId, first, numbered, now, convert);
        };
    std::optional<ProtectiveCopies::KeptBeside> kept;
    try {
        QCoro::Task<std::optional<ProtectiveCopies::KeptBeside>> keeping =
            _o.db->inTransaction<std::optional<ProtectiveCopies::KeptBeside>>(
                guarded(generation, std::move(keep)));
        kept = co_await std::move(keeping);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Could not keep a copy for an editor: ") + QString::fromUtf8(e.what()),
                 kScreen);
        co_return std::nullopt;
    }
    if (!kept)
        co_return std::nullopt;
    // Sent with the next cycle, as any record made here.
    _protectiveCopies[typeKey + QLatin1Char('/') + localId].append(kept->copy);
    co_return SyncRecordName{QString::fromLatin1(kind->model), kept->title};
}

QCoro::Task<> SyncManager::dropProtectiveCopies(QList<ProtectiveCopy> copies) {
    const quint64 generation = _generation->load();
    const std::optional<QString> owner = _storeHolder;
    const quint64 epoch = _holderEpoch;
    struct Outcome {
        QList<ProtectiveCopies::Dropped> deletes;
        int dropped = 0;
    };
    std::function<Outcome(Transaction&)> drop = [copies, convert = _o.toHtml](Transaction& tx) {
        Outcome outcome;
        outcome.deletes = ProtectiveCopies::dropUnchanged(tx, copies, convert, &outcome.dropped);
        return outcome;
    };
    Outcome outcome;
    try {
        QCoro::Task<Outcome> dropping = _o.db->inTransaction<Outcome>(guarded(generation, std::move(drop)));
        outcome = co_await std::move(dropping);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Could not drop the copies kept for an editor: ") +
                     QString::fromUtf8(e.what()),
                 kScreen);
        co_return;
    }
    if (outcome.dropped == 0)
        co_return;
    // Copies the server has go as any delete of the store holder's records.
    if (owner && _holderEpoch == epoch) {
        for (const ProtectiveCopies::Dropped& gone : std::as_const(outcome.deletes))
            keepForRetry({gone.model, gone.serverId, *owner, gone.version});
    }
    QCoro::Task<SyncOutcome> syncing = syncNow();
    co_await std::move(syncing);
}

// ---- Activity log ----

void SyncManager::log(const QString& action, const QJsonObject& metadata) {
    if (_o.logger)
        spawn(_o.logger->log(action, QStringLiteral("sync"), metadata, kScreen),
              QStringLiteral("SyncManager.log"));
}

void SyncManager::logError(const QString& message, const QString& screen) {
    if (_o.logger)
        spawn(_o.logger->logError(message, std::nullopt, screen), QStringLiteral("SyncManager.logError"));
}

void SyncManager::logFailures(const QList<SyncLogEntry>& failures) {
    for (const SyncLogEntry& f : failures)
        logError(f.message, f.screen);
}
