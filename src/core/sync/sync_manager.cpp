#include "core/sync/sync_manager.h"

#include "core/database/app_database.h"
#include "core/managers/api_manager.h"
#include "core/managers/user_activity_logger.h"
#include "core/utils/api_path.h"
#include "core/utils/clock.h"
#include "core/utils/delay_scale.h"
#include "core/utils/spawn.h"

#include <QJsonObject>
#include <qcorosignal.h>
#include <stdexcept>

namespace {
// A failure of this engine's own making; its text form is "Exception: " and the message.
class SyncFailure : public std::runtime_error {
public:
    explicit SyncFailure(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// The cycle was overtaken by a change of the signed-in user.
class CycleOvertaken : public std::runtime_error {
public:
    CycleOvertaken()
        : std::runtime_error("The signed-in user changed during the sync") {}
};

// Server bodies quoted in messages are cut short: they may be long and are not ours.
QString quoted(const QByteArray& body) {
    const QString text = QString::fromUtf8(body);
    return text.size() > 300 ? text.left(300) + QStringLiteral("…") : text;
}

void checkAnswer(const ApiResponse& response, const char* what) {
    if (response.statusCode != 200)
        throw SyncFailure(QLatin1String(what) + QStringLiteral(" failed: HTTP ") +
                          QString::number(response.statusCode) + QLatin1Char(' ') + quoted(response.body));
    if (response.body.size() > SyncManager::kMaxAnswerBytes)
        throw SyncFailure(QLatin1String(what) + QStringLiteral(" failed: the answer is too large (") +
                          QString::number(response.body.size()) + QStringLiteral(" bytes)"));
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

const QString kEpoch = QStringLiteral("1970-01-01T00:00:00Z");
const QString kScreen = QStringLiteral("SyncManager");
const QString kDeleteScreen = QStringLiteral("SyncManager.deleteFromServer");
} // namespace

SyncManager::SyncManager(Options options, QObject* parent)
    : SyncService(parent)
    , m_o(std::move(options))
    , m_pending(m_o.pendingDeletesFile) {
    m_periodic.setInterval(DelayScale::seconds(kPeriodSeconds));
    connect(&m_periodic, &QTimer::timeout, this, [this] {
        if (m_o.enabled->state())
            spawn(syncNow(), QStringLiteral("SyncManager.periodic"));
    });
    connect(m_o.auth, &HolderBase::changed, this,
            [this] { onAuthChanged(m_o.auth->previous(), m_o.auth->state()); });
    // Called at once with the current state, with no previous one.
    onAuthChanged(std::nullopt, m_o.auth->state());
}

SyncManager::~SyncManager() = default;

void SyncManager::onAuthChanged(const std::optional<AuthState>& previous, const AuthState& now) {
    const bool was = previous && previous->status == AuthStatus::authenticated;
    const bool is = now.status == AuthStatus::authenticated;
    const Session session{is, is ? now.userId : std::nullopt};
    if (session != m_session) {
        m_session = session;
        m_heldPulls = 0;
        ++*m_generation;
    }
    if (!was && is) {
        m_defaultWorkspacePending = true;
        spawn(firstCycleAfterSignIn(m_generation->load()), QStringLiteral("SyncManager.signIn"));
        startPeriodicSync();
    } else if (was && !is) {
        m_defaultWorkspacePending = false;
        stopPeriodicSync();
    }
}

QCoro::Task<> SyncManager::firstCycleAfterSignIn(quint64 generation) {
    co_await syncNow();
    if (m_generation->load() != generation)
        co_return;
    // Made only now, and only when neither this device nor the server had a workspace: signing in
    // on a second device brings the first device's "Personal" instead of adding another.
    bool made = false;
    try {
        QCoro::Task<bool> making = m_o.db->insertDefaultWorkspaceIfNone();
        made = co_await std::move(making);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Could not make the default workspace: ") + QString::fromUtf8(e.what()),
                 kScreen);
    }
    if (m_generation->load() != generation)
        co_return;
    if (made) {
        m_o.version->set(m_o.version->state() + 1);
        // Starts at once (the running flag is set before this returns), so the deferral below
        // ends only when the new workspace is on its way to the server.
        spawn(syncNow(), QStringLiteral("SyncManager.defaultWorkspace"));
    }
    m_defaultWorkspacePending = false;
}

void SyncManager::startPeriodicSync() {
    m_periodic.start();
}

void SyncManager::stopPeriodicSync() {
    m_periodic.stop();
}

bool SyncManager::signedIn() const {
    return m_o.api->hasAccessToken() && m_session.signedIn;
}

void SyncManager::ensureCurrent(quint64 generation) const {
    if (m_generation->load() != generation)
        throw CycleOvertaken();
}

template <typename T>
std::function<T(Transaction&)> SyncManager::guarded(quint64 generation,
                                                    std::function<T(Transaction&)> work) const {
    return [current = std::shared_ptr<const std::atomic<quint64>>(m_generation), generation,
            work = std::move(work)](Transaction& tx) {
        tx.setGeneration(current, generation);
        tx.checkStillCurrent();
        return work(tx);
    };
}

QCoro::Task<> SyncManager::waitUntilIdle() {
    while (m_running)
        co_await qCoro(this, &SyncManager::cycleEnded);
}

QCoro::Task<SyncOutcome> SyncManager::syncNow() {
    if (m_running) {
        // No second cycle and no queue: the caller learns how the running one ends.
        const SyncOutcome outcome = co_await qCoro(this, &SyncManager::cycleEnded);
        co_return outcome;
    }
    if (!m_o.enabled->state())
        co_return outcomeOf(SyncOutcome::Kind::SkippedSyncOff);
    if (!signedIn())
        co_return outcomeOf(SyncOutcome::Kind::SkippedSignedOut);
    co_return co_await runCycle();
}

QCoro::Task<SyncOutcome> SyncManager::runCycle() {
    // Set before the first wait, so no other call can start a second cycle.
    m_running = true;
    const quint64 generation = m_generation->load();
    publishSyncState(syncState().copyWith(SyncPhase::syncing));
    log(QStringLiteral("start"));

    SyncOutcome outcome;
    try {
        co_await retryPendingDeletes(generation);
        co_await push(generation);
        co_await pull(generation);
        ensureCurrent(generation);
        const QDateTime now = Clock::current().now();
        publishSyncState(syncState().copyWith(SyncPhase::success, std::nullopt, now));
        m_o.version->set(m_o.version->state() + 1);
        QJsonObject metadata;
        metadata.insert(QStringLiteral("timestamp"), now.toLocalTime().toString(Qt::ISODateWithMs));
        log(QStringLiteral("success"), metadata);
        outcome = outcomeOf(SyncOutcome::Kind::Done);
    } catch (const CycleOvertaken&) {
        outcome = outcomeOf(SyncOutcome::Kind::SkippedSignedOut);
    } catch (const TransactionOvertaken&) {
        outcome = outcomeOf(SyncOutcome::Kind::SkippedSignedOut);
    } catch (const std::exception& e) {
        outcome = outcomeOf(SyncOutcome::Kind::Failed, QString::fromUtf8(e.what()));
    }
    if (outcome.kind == SyncOutcome::Kind::SkippedSignedOut) {
        // Nothing of the stopped cycle is reported as success or as a failure of the new user.
        publishSyncState(syncState().copyWith(SyncPhase::idle));
    } else if (outcome.kind == SyncOutcome::Kind::Failed) {
        const QString text = QStringLiteral("Exception: ") + outcome.message;
        publishSyncState(syncState().copyWith(SyncPhase::error, text));
        logError(text, kScreen);
    }
    m_running = false;
    Q_EMIT cycleEnded(outcome);
    co_return outcome;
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
        const ApiResponse response = co_await m_o.api->del(path);
        const int status = response.statusCode;
        // A 404 counts as done: the server's copy is already gone.
        if (status == 200 || status == 204 || status == 404)
            co_return DeleteResult::Done;
        publishSyncState(
            syncState().copyWith(SyncPhase::error, QStringLiteral("Server delete failed (%1)").arg(status)));
        logError(QStringLiteral("Server delete failed: %1 %2 (%3)").arg(model, serverId).arg(status),
                 kDeleteScreen);
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("Server delete error: ") + QString::fromUtf8(e.what());
        publishSyncState(syncState().copyWith(SyncPhase::error, text));
        logError(text, kDeleteScreen);
    }
    co_return DeleteResult::Failed;
}

void SyncManager::keepForRetry(const QString& model, const QString& serverId) {
    const PendingDeletes::Entry entry{model, serverId, currentUser().value_or(QString())};
    if (!m_pending.add(entry))
        logError(QStringLiteral("Could not save the pending server delete of %1 %2").arg(model, serverId),
                 kDeleteScreen);
}

QCoro::Task<> SyncManager::deleteFromServer(QString model, QString serverId) {
    if (!m_o.api->hasAccessToken() || !m_session.signedIn) {
        // Sent by the first cycle under this user's sign-in.
        keepForRetry(model, serverId);
        co_return;
    }
    const DeleteResult result = co_await sendDelete(model, serverId);
    if (result == DeleteResult::Failed)
        keepForRetry(model, serverId);
    else
        m_pending.remove(model, serverId);
}

QCoro::Task<> SyncManager::retryPendingDeletes(quint64 generation) {
    const QList<PendingDeletes::Entry> entries = m_pending.entriesFor(currentUser());
    for (const PendingDeletes::Entry& entry : entries) {
        ensureCurrent(generation);
        const DeleteResult result = co_await sendDelete(entry.model, entry.serverId);
        ensureCurrent(generation);
        if (result != DeleteResult::Failed)
            m_pending.remove(entry.model, entry.serverId);
    }
}

// ---- Push ----

QCoro::Task<> SyncManager::push(quint64 generation) {
    std::function<PushBatch(Transaction&)> first = [](Transaction& tx) {
        return PushCollector::collectNewWorkspaces(tx);
    };
    QCoro::Task<PushBatch> collectingFirst =
        m_o.db->inTransaction<PushBatch>(guarded(generation, std::move(first)));
    PushBatch firstBatch = co_await std::move(collectingFirst);
    const auto newWorkspaces = std::make_shared<const PushBatch>(std::move(firstBatch));
    ensureCurrent(generation);
    const bool firstPass = !newWorkspaces->body.isEmpty();
    if (firstPass)
        co_await sendPush(generation, newWorkspaces);

    std::function<PushBatch(Transaction&)> main = [firstPass, convert = m_o.toHtml](Transaction& tx) {
        return PushCollector::collectMain(tx, !firstPass, convert);
    };
    QCoro::Task<PushBatch> collectingMain =
        m_o.db->inTransaction<PushBatch>(guarded(generation, std::move(main)));
    PushBatch mainBatch = co_await std::move(collectingMain);
    const auto batch = std::make_shared<const PushBatch>(std::move(mainBatch));
    ensureCurrent(generation);
    if (!batch->body.isEmpty())
        co_await sendPush(generation, batch);
}

QCoro::Task<> SyncManager::sendPush(quint64 generation, std::shared_ptr<const PushBatch> batch) {
    const ApiResponse response = co_await m_o.api->post(pushPath(), JsonBody::fromText(batch->body));
    ensureCurrent(generation);
    checkAnswer(response, "Push");
    std::function<PushResultsReport(Transaction&)> apply = [batch, answer = response.body](Transaction& tx) {
        return PushResults::apply(tx, answer, *batch);
    };
    QCoro::Task<PushResultsReport> applying =
        m_o.db->inTransaction<PushResultsReport>(guarded(generation, std::move(apply)));
    const PushResultsReport report = co_await std::move(applying);
    logFailures(report.failures);
    // The server made these records for rows deleted here meanwhile: they go too.
    for (const auto& [model, serverId] : report.orphans)
        keepForRetry(model, serverId);
}

// ---- Pull ----

QCoro::Task<> SyncManager::pull(quint64 generation) {
    QCoro::Task<std::optional<QString>> reading = m_o.db->getLastSyncedAt();
    const std::optional<QString> cursor = co_await std::move(reading);
    ensureCurrent(generation);
    const ApiResponse response = co_await m_o.api->post(pullPath(), sinceBody(cursor.value_or(kEpoch)));
    ensureCurrent(generation);
    checkAnswer(response, "Pull");

    PullContext context;
    context.pendingDeletes = m_pending.keys();
    context.moveCursorPastHeldRecords = m_heldPulls + 1 >= kHeldPullsBeforeMovingOn;
    context.nowSeconds = Clock::current().nowSecs();
    std::function<PullReport(Transaction&)> apply = [context, answer = response.body](Transaction& tx) {
        return PullApplier::apply(tx, answer, context);
    };
    QCoro::Task<PullReport> applying =
        m_o.db->inTransaction<PullReport>(guarded(generation, std::move(apply)));
    const PullReport report = co_await std::move(applying);
    afterPull(report);
}

void SyncManager::afterPull(const PullReport& report) {
    m_lastPull = report;
    logFailures(report.failures);
    if (report.heldBack > 0 && !report.cursorMoved) {
        ++m_heldPulls;
        return;
    }
    if (report.heldBack > 0)
        logError(QStringLiteral("Pull moved past %1 records whose parent is not known on this device")
                     .arg(report.heldBack),
                 QStringLiteral("SyncManager._pull"));
    m_heldPulls = 0;
}

// ---- Activity log ----

void SyncManager::log(const QString& action, const QJsonObject& metadata) {
    if (m_o.logger)
        spawn(m_o.logger->log(action, QStringLiteral("sync"), metadata, kScreen),
              QStringLiteral("SyncManager.log"));
}

void SyncManager::logError(const QString& message, const QString& screen) {
    if (m_o.logger)
        spawn(m_o.logger->logError(message, std::nullopt, screen), QStringLiteral("SyncManager.logError"));
}

void SyncManager::logFailures(const QList<SyncLogEntry>& failures) {
    for (const SyncLogEntry& f : failures)
        logError(f.message, f.screen);
}
