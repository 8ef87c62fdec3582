#include "support/sync_device.h"

#include "core/session/account_client.h"
#include "support/test_main.h"

#include <QDir>
#include <QJsonDocument>
#include <QMutex>

namespace {
QMutex g_convertLock;
} // namespace

SyncDevice::SyncDevice(FakeServer& s)
    : server(s) {
    m_logger.init(m_logStore);
    m_db = std::make_unique<AppDatabase>(DatabaseConnection::atPath(storePath()));
    ApiManager::Options options;
    options.configJson = QJsonDocument(server.apiConfig()).toJson();
    options.protector = m_protector;
    options.tokenFile = QDir(m_dir.path()).filePath(QStringLiteral("tokens.json"));
    m_api = std::make_unique<ApiManager>(std::move(options));
    TestSupport::run(m_api->ready());
    m_logger.setApi(nullptr);
    build();
}

SyncDevice::~SyncDevice() {
    if (m_engine)
        TestSupport::run(m_engine->waitUntilIdle());
    m_engine.reset();
}

void SyncDevice::build() {
    SyncManager::Options o;
    o.db = m_db.get();
    o.api = m_api.get();
    o.auth = &auth;
    o.enabled = &enabled;
    o.version = &version;
    o.logger = &m_logger;
    // Runs on the store's worker.
    o.toHtml = [this](const QString& delta) {
        const QMutexLocker lock(&g_convertLock);
        converted << delta;
        if (converterFails)
            throw std::runtime_error("cannot convert");
        return QStringLiteral("<html>") + delta;
    };
    o.pendingDeletesFile = QDir(m_dir.path()).filePath(QStringLiteral("pending_deletes.json"));
    m_engine = std::make_unique<SyncManager>(std::move(o));
}

QString SyncDevice::storePath() const {
    return QDir(m_dir.path()).filePath(QStringLiteral("tolvane_db.db"));
}

void SyncDevice::signIn(const QString& username, const QString& password) {
    const AuthResult result = TestSupport::run(AccountClient(*m_api).login(username, password));
    QVERIFY2(result.success, qPrintable(result.message));
    TestSupport::run(m_db->clearAllData());
    TestSupport::run(m_db->resetSyncMeta());
    AuthState state;
    state.status = AuthStatus::authenticated;
    state.username = username;
    state.userId = server.user(username)->id;
    auth.set(state);
    settle();
    if (!periodic)
        m_engine->stopPeriodicSync();
}

void SyncDevice::signInAgain(const QString& username, const QString& password) {
    expireSession();
    const AuthResult result = TestSupport::run(AccountClient(*m_api).login(username, password));
    QVERIFY2(result.success, qPrintable(result.message));
    TestSupport::run(m_db->resetSyncMeta());
    AuthState state;
    state.status = AuthStatus::authenticated;
    state.username = username;
    state.userId = server.user(username)->id;
    auth.set(state);
    settle();
    if (!periodic)
        m_engine->stopPeriodicSync();
}

void SyncDevice::exec(const QString& sql, const QList<SqlValue>& args) {
    TestSupport::run(m_db->customStatement(sql, args));
}

qint64 SyncDevice::scalar(const QString& sql, const QList<SqlValue>& args) {
    const QList<SqlRow> rows = TestSupport::run(m_db->customSelect(sql, args));
    return rows.isEmpty() ? 0 : rows.first().at(0).toInteger();
}

void SyncDevice::signOut() {
    m_api->clearSignIn();
    auth.set(AuthState());
    settle();
}

void SyncDevice::expireSession() {
    m_api->clearSignIn();
    AuthState expired;
    expired.status = AuthStatus::error;
    expired.errorMessage = QStringLiteral("expired");
    auth.set(expired);
    settle();
}

void SyncDevice::settle() {
    QTRY_VERIFY_WITH_TIMEOUT(!m_engine->isSyncing() && !m_engine->defaultWorkspaceDeferred(), 20000);
}

SyncOutcome SyncDevice::sync() {
    return TestSupport::run(m_engine->syncNow());
}

QStringList SyncDevice::errors() {
    TestSupport::run(m_logger.flushNow());
    QStringList out;
    for (const ActivityLogEntry& e : m_logStore->all()) {
        if (e.action == QLatin1String("error"))
            out << QJsonDocument::fromJson(e.metadata.value_or(QString()).toUtf8())
                       .object()
                       .value(QStringLiteral("error"))
                       .toString();
    }
    return out;
}
