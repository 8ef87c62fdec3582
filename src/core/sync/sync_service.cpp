#include "core/sync/sync_service.h"

StandInSyncService::StandInSyncService(SyncEnabledHolder* enabled, std::function<bool()> isSignedIn,
                                       QObject* parent)
    : SyncService(parent)
    , m_enabled(enabled)
    , m_isSignedIn(std::move(isSignedIn)) {
}

QString StandInSyncService::unavailableMessage() {
    return QStringLiteral("Sync with the server is not available in this version.");
}

QCoro::Task<SyncOutcome> StandInSyncService::syncNow() {
    if (!m_enabled->state())
        co_return SyncOutcome{SyncOutcome::Kind::SkippedSyncOff, {}};
    if (!m_isSignedIn || !m_isSignedIn())
        co_return SyncOutcome{SyncOutcome::Kind::SkippedSignedOut, {}};
    co_return SyncOutcome{SyncOutcome::Kind::Failed, unavailableMessage()};
}

QCoro::Task<> StandInSyncService::deleteFromServer(QString model, QString serverId) {
    // Without the engine no record has ever reached the server, so there is nothing to delete.
    Q_UNUSED(model)
    Q_UNUSED(serverId)
    co_return;
}

const Provider<SyncEnabledHolder> syncEnabledProvider(QStringLiteral("syncEnabledProvider"),
                                                      [](Registry&) { return new SyncEnabledHolder(true); });

const Provider<SyncVersionHolder> syncVersionProvider(QStringLiteral("syncVersionProvider"),
                                                      [](Registry&) { return new SyncVersionHolder(0); });

const Provider<SyncService>
syncServiceProvider(QStringLiteral("syncServiceProvider"), [](Registry& registry) -> SyncService* {
    return new StandInSyncService(registry.read(syncEnabledProvider), [] { return false; });
});
