/*
 * Runs the real store, server client and sync engine as one device on a temporary directory.
 * Opening builds the store, then the client, then the engine, which works on plain pointers to the
 * other two. The sign-in state and the sync switch belong to the device and outlast a restart, so
 * a newly built engine finds the user still signed in. Publishing a sign-in state sets the engine
 * going, and the calls that do so wait for it to settle.
 */
#include "support/sync_device.h"

#include "core/database/database_provider.h"
#include "core/session/account_client.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <QThread>

namespace {
// Guards the list of converted texts, which the store's worker appends to while a test counts it.
// All devices share this one lock.
QMutex g_convertLock;

// Runs by itself once called, up to its first wait, and fills `out` when the cycle ends. Both
// pointers must stay valid until then.
QCoro::Task<> cycleInto(SyncManager* engine, std::optional<SyncOutcome>* out) {
    *out = co_await engine->syncNow();
}
} // namespace

SyncDevice::SyncDevice(FakeServer& s, std::optional<QJsonObject> config)
    : server(s) {
    _logger.init(_logStore);
    _config = config;
    open();
}

void SyncDevice::open() {
    _db = std::make_unique<AppDatabase>(DatabaseConnection::atPath(storePath()));
    ApiManager::Options options;
    options.configJson = QJsonDocument(_config.value_or(server.apiConfig())).toJson();
    options.protector = _protector;
    options.tokenFile = QDir(_dir.path()).filePath(QStringLiteral("tokens.json"));
    _api = std::make_unique<ApiManager>(std::move(options));
    // A configuration given by the test may be unusable, and the client is then left unready; a
    // failure with the server's own configuration is passed on.
    try {
        TestSupport::run(_api->ready());
    } catch (const ApiConfigError&) {
        if (!_config)
            throw;
    }
    _logger.setApi(nullptr);
    build();
}

void SyncDevice::keepTokensForNextStart() {
    // Signed in with "Remember me": the tokens wait on disk for the next start.
    const QString tokens = QDir(_dir.path()).filePath(QStringLiteral("tokens.json"));
    // The save is not awaited here, so the file's appearance is what shows that it happened. A
    // device that already remembers its sign-in skips this.
    if (!_api->remember()) {
        _api->setRemember(true);
        _api->saveSignIn();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tokens), 10000);
    }
}

void SyncDevice::crashAndStart() {
    keepTokensForNextStart();
    // The client goes first: the requests in flight are dropped with it and their awaiters (the
    // cycle) never resume, as in a process that is killed.
    _api.reset();
    _engine.reset();
    _db.reset();
    open();
    settle();
    if (!periodic)
        _engine->stopPeriodicSync();
}

void SyncDevice::reopen(bool syncAtStart) {
    settle();
    // Unlike a crash, an orderly close lets the engine finish first, then takes it down before the
    // client and the store it points to.
    TestSupport::run(_engine->waitUntilIdle());
    keepTokensForNextStart();
    _engine.reset();
    _api.reset();
    _db.reset();
    startAgain(syncAtStart);
}

void SyncDevice::startAgainAfterLoan() {
    QVERIFY(_lent);
    // The registry has already deleted the engine and the store, so their pointers are let go
    // without a second delete. The client was never lent and is deleted here.
    _lent = false;
    (void)_engine.release();
    (void)_db.release();
    _api.reset();
    startAgain(false);
}

void SyncDevice::startAgain(bool syncAtStart) {
    const bool wasOn = enabled.state();
    // Switched off before the engine is built, so that its first cycle already finds sync off. The
    // earlier setting comes back at the end, and a switch that was off stays off.
    if (!syncAtStart)
        enabled.set(false);
    open();
    settle();
    if (!periodic)
        _engine->stopPeriodicSync();
    enabled.set(wasOn);
}

SyncDevice::~SyncDevice() {
    if (_lent) {
        // The registry took them down already.
        (void)_engine.release();
        (void)_db.release();
        return;
    }
    // The engine's work may still use the store, the client and this device's converter, so it has
    // to end while they exist.
    if (_engine)
        TestSupport::run(_engine->waitUntilIdle());
    _engine.reset();
}

void SyncDevice::build() {
    SyncManager::Options o;
    o.db = _db.get();
    o.api = _api.get();
    o.auth = &auth;
    o.enabled = &enabled;
    o.logger = &_logger;
    // Runs on the store's worker.
    o.toHtml = [this](const QString& delta) {
        // Sleeps before taking the lock, so a slow conversion does not hold up convertedCount.
        if (const int delay = converterDelayMs.load())
            QThread::msleep(delay);
        const QMutexLocker lock(&g_convertLock);
        // Recorded before the failure below, so failed conversions are counted too.
        converted << delta;
        if (converterFails)
            throw std::runtime_error("cannot convert");
        return QStringLiteral("<html>") + delta;
    };
    o.pendingDeletesFile = QDir(_dir.path()).filePath(QStringLiteral("pending_deletes.json"));
    _engine = std::make_unique<SyncManager>(std::move(o));
}

qsizetype SyncDevice::convertedCount() {
    const QMutexLocker lock(&g_convertLock);
    return converted.size();
}

QString SyncDevice::storePath() const {
    return QDir(_dir.path()).filePath(QStringLiteral("tolvane_db.db"));
}

void SyncDevice::signIn(const QString& username, const QString& password) {
    const AuthResult result = TestSupport::run(AccountClient(*_api).login(username, password));
    QVERIFY2(result.success, qPrintable(result.message));
    // The store is emptied before the new state is published, because publishing starts the first
    // cycle.
    TestSupport::run(_db->clearAllData());
    TestSupport::run(_db->resetSyncMeta());
    AuthState state;
    state.status = AuthStatus::authenticated;
    state.username = username;
    state.userId = server.user(username)->id;
    auth.set(state);
    settle();
    if (!periodic)
        _engine->stopPeriodicSync();
}

void SyncDevice::signInAgain(const QString& username, const QString& password) {
    expireSession();
    const AuthResult result = TestSupport::run(AccountClient(*_api).login(username, password));
    QVERIFY2(result.success, qPrintable(result.message));
    // Only the sync metadata is reset; the rows in the store stay for the next cycle.
    TestSupport::run(_db->resetSyncMeta());
    AuthState state;
    state.status = AuthStatus::authenticated;
    state.username = username;
    state.userId = server.user(username)->id;
    auth.set(state);
    settle();
    if (!periodic)
        _engine->stopPeriodicSync();
}

void SyncDevice::exec(const QString& sql, const QList<SqlValue>& args) {
    TestSupport::run(_db->customStatement(sql, args));
}

qint64 SyncDevice::scalar(const QString& sql, const QList<SqlValue>& args) {
    const QList<SqlRow> rows = TestSupport::run(_db->customSelect(sql, args));
    // Gives 0 when there is no row, which cannot be told apart from a stored 0.
    return rows.isEmpty() ? 0 : rows.first().at(0).toInteger();
}

void SyncDevice::signOut() {
    _api->clearSignIn();
    auth.set(AuthState());
    settle();
}

void SyncDevice::expireSession() {
    _api->clearSignIn();
    AuthState expired;
    expired.status = AuthStatus::error;
    expired.errorMessage = QStringLiteral("expired");
    auth.set(expired);
    settle();
}

void SyncDevice::settle() {
    QTRY_VERIFY_WITH_TIMEOUT(!_engine->isSyncing() && !_engine->defaultWorkspaceDeferred(), 20000);
}

void SyncDevice::lendTo(Registry& registry) {
    // The device's own pointers stay set, and this flag makes the destructor or
    // startAgainAfterLoan release them instead of deleting.
    _lent = true;
    registry.override(databaseProvider, _db.get());
    registry.override<SyncService>(syncServiceProvider, _engine.get());
}

SyncOutcome SyncDevice::sync() {
    return TestSupport::run(_engine->syncNow());
}

QStringList SyncDevice::errors() {
    // Entries still waiting in the logger reach the store before it is read.
    TestSupport::run(_logger.flushNow());
    QStringList out;
    for (const ActivityLogEntry& e : _logStore->all()) {
        if (e.action == QLatin1String("error"))
            out << QJsonDocument::fromJson(e.metadata.value_or(QString()).toUtf8())
                       .object()
                       .value(QStringLiteral("error"))
                       .toString();
    }
    return out;
}

RacedCycles pushRightAfter(SyncDevice& early, SyncDevice& late) {
    FakeServer& server = early.server;
    // The late push waits until the early one has been taken.
    server.hold(QStringLiteral("POST"), QStringLiteral("sync/push/"), 1);
    std::optional<SyncOutcome> lateOutcome;
    // Started without waiting for it, since its push will be held; the early cycle begins once
    // that push has arrived.
    cycleInto(&late.engine(), &lateOutcome);
    (void)QTest::qWaitFor([&] { return server.heldCount() == 1; }, 20000);
    server.sync().afterPush = [&server] {
        server.sync().afterPush = nullptr;
        server.releaseHeld();
    };
    RacedCycles raced;
    // Returns when the early cycle ends, while the late one may still be running, hence the wait
    // after it.
    raced.early = early.sync();
    (void)QTest::qWaitFor([&] { return lateOutcome.has_value(); }, 20000);
    raced.late = lateOutcome.value_or(SyncOutcome());
    return raced;
}
