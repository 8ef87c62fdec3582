/*
 * Adds an in-app note when a sync state that is not mid-sync lists conflicts in `keptHere`,
 * skipping a list equal to the last one told.
 */
#include "app/sync_conflict_notes.h"

#include "core/managers/in_app_notification_sink.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_status_text.h"
#include "core/utils/clock.h"
#include "core/utils/id_source.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <memory>

void followFieldConflicts(SyncService* sync, InAppNotificationSink* sink) {
    // What was put there last, so that a state published again is not told twice.
    auto told = std::make_shared<SyncState>();
    // `sync` is also the context, so the connection ends with it; `sink` is a bare pointer and
    // must live as long.
    QObject::connect(sync, &SyncService::syncStateChanged, sync, [sync, sink, told] {
        const SyncState& state = sync->syncState();
        // An empty list leaves `told` alone: A, empty, A gives one note, but A, B, A gives three.
        if (state.phase == SyncPhase::syncing || state.keptHere.isEmpty() || state.keptHere == told->keptHere)
            return;
        told->keptHere = state.keptHere;
        sink->add({IdSource::instance().next(QStringLiteral("sync_")),
                   t().syncLabel(),
                   SyncStatusText::fieldConflicts(state),
                   {},
                   Clock::current().now()});
    });
}
