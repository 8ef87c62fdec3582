#include "core/sync/sync_service.h"

#include "core/database/database_provider.h"
#include "core/managers/app_managers.h"
#include "core/managers/user_activity_logger.h"
#include "core/richtext/delta_html_writer.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_manager.h"
#include "core/utils/paths.h"

#include <QDir>
#include <QPointer>

namespace {
QCoro::Task<> waitForEngine(QPointer<SyncManager> engine) {
    if (engine)
        co_await engine->waitUntilIdle();
}
} // namespace

QString phaseText(SyncPhase phase) {
    switch (phase) {
    case SyncPhase::idle:
        return QStringLiteral("SyncPhase.idle");
    case SyncPhase::syncing:
        return QStringLiteral("SyncPhase.syncing");
    case SyncPhase::success:
        return QStringLiteral("SyncPhase.success");
    case SyncPhase::error:
        return QStringLiteral("SyncPhase.error");
    }
    return QString();
}

const Provider<SyncEnabledHolder> syncEnabledProvider(QStringLiteral("syncEnabledProvider"),
                                                      [](Registry&) { return new SyncEnabledHolder(true); });

const Provider<SyncService>
syncServiceProvider(QStringLiteral("syncServiceProvider"), [](Registry& registry) -> SyncService* {
    AppManagers* managers = registry.read(appManagersProvider);
    AuthNotifier* auth = registry.read(authProvider);
    SyncManager::Options options;
    options.db = registry.read(databaseProvider);
    options.api = managers->apiManager();
    options.auth = auth;
    options.enabled = registry.read(syncEnabledProvider);
    options.logger = registry.read(activityLoggerProvider);
    // A note travels as the HTML of its stored document; one that cannot be read keeps its
    // stored content (a null text tells the collector so).
    options.toHtml = [](const QString& deltaJson) { return deltaJsonToHtml(deltaJson).value_or(QString()); };
    options.pendingDeletesFile =
        QDir(Paths::documents()).filePath(QStringLiteral("tolvane_pending_deletes.json"));
    auto* manager = new SyncManager(std::move(options));
    // A sign-in empties the store only once no cycle of the previous session is writing to it.
    auth->setStoreGate([engine = QPointer<SyncManager>(manager)] { return waitForEngine(engine); });
    return manager;
});

const Provider<SyncService>& syncManagerProvider = syncServiceProvider;
