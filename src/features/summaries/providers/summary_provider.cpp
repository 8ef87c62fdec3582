/*
 * Keeps the summaries of workspaces in memory and passes every change on to the store. Adding,
 * updating and deleting follow one pattern: build the row if there is one, describe the action for
 * the log, make the reload for the workspace, and hand all of it to the shared _changes helper.
 * Reading goes through loadSummaries for a whole workspace or findSummary for a single id, and
 * both convert rows with toSummaryModel. The providers at the end wire the notifier to the
 * database, the sync service and the signed-in user.
 */
#include "features/summaries/providers/summary_provider.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/holder_support_store.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/id_source.h"
#include "core/utils/spawn.h"

#include <QJsonObject>

using HolderSupport::Action;

namespace {
const QString kSummariesFeature = QStringLiteral("summaries");

SummaryModel toSummaryModel(const Summary& row) {
    return SummaryModel{row.id, row.title, row.importance, row.description};
}

// The columns the editor writes, for a new summary and a changed one alike.
SummariesCompanion summaryRow(const SummaryInput& input) {
    // The id and the user are left unset here. addSummary fills them in, while updateSummary
    // leaves them out, so an edit does not touch the owner.
    SummariesCompanion row;
    row.workspaceId = input.workspaceId;
    row.title = input.title;
    row.importance = input.importance;
    row.description = input.description;
    return row;
}
} // namespace

// The loader passed to the base captures this and calls loadSummaries, so the base can load a
// workspace by its id alone.
SummariesNotifier::SummariesNotifier(AppDatabase* store, SyncService* sync,
                                     SelectedUserIdHolder* memberFilter, UserIdSource signedInUser,
                                     UserActivityLogger* log, QObject* parent)
    : RecordHolder(
          store, sync, memberFilter, std::move(signedInUser), log, kSummariesFeature,
          QStringLiteral("SummariesNotifier"), [this](QString id) { return loadSummaries(std::move(id)); },
          parent) {
}

// Hands back the task of loadRecords directly instead of awaiting it, so it needs no coroutine of
// its own.
QCoro::Task<> SummariesNotifier::loadSummaries(QString workspaceId) {
    return loadRecords<Summary>(std::move(workspaceId), toSummaryModel,
                                QStringLiteral("Summaries load failed: "),
                                QStringLiteral("SummariesNotifier"));
}

QCoro::Task<QString> SummariesNotifier::addSummary(SummaryInput input) {
    // The id is made on the device before the write, because the row, the log entry and the return
    // value all need the same one.
    const QString id = IdSource::instance().next();
    SummariesCompanion row = summaryRow(input);
    row.id = id;
    // The owner is whoever is signed in at the time of the call.
    row.userId = signedInUser();
    const HolderSupport::Action action{QStringLiteral("create"),
                                       QStringLiteral("SummaryAddEditPage"),
                                       input.workspaceId,
                                       {{QStringLiteral("id"), id}, {QStringLiteral("title"), input.title}}};
    const HolderSupport::RecordChanges::Reload reload = reloadOf(input.workspaceId);
    co_await _changes.create(std::move(row), reload, action);
    co_return id;
}

// The id travels beside the row, not in it. The row does carry the workspace id, so the input must
// name the workspace the summary belongs to.
QCoro::Task<> SummariesNotifier::updateSummary(QString summaryId, SummaryInput input) {
    SummariesCompanion row = summaryRow(input);
    const HolderSupport::Action action{
        QStringLiteral("update"),
        QStringLiteral("SummaryAddEditPage"),
        input.workspaceId,
        {{QStringLiteral("id"), summaryId}, {QStringLiteral("title"), input.title}}};
    const HolderSupport::RecordChanges::Reload reload = reloadOf(input.workspaceId);
    co_await _changes.update<Summary>(summaryId, std::move(row), reload, action);
}

QCoro::Task<> SummariesNotifier::deleteSummary(QString workspaceId, QString summaryId) {
    const HolderSupport::Action action{QStringLiteral("delete"),
                                       QStringLiteral("SummaryList"),
                                       workspaceId,
                                       {{QStringLiteral("id"), summaryId}}};
    // Deleting has no input to take the workspace from, so the caller names the one to reload.
    const HolderSupport::RecordChanges::Reload reload = reloadOf(workspaceId);
    // An id no longer stored still reloads, syncs and logs.
    co_await _changes.removeStored<Summary>(summaryId, QStringLiteral("Summary"), reload, action,
                                            HolderSupport::RecordChanges::WhenMissing::StillCommit);
}

// Reads the store rather than the loaded state, so it also sees changes that have not been
// reloaded yet. The result is empty when no such summary is stored.
QCoro::Task<std::optional<SummaryModel>> SummariesNotifier::findSummary(QString id) {
    return HolderSupport::findModel<Summary>(_store, std::move(id), toSummaryModel);
}

const Provider<SummariesNotifier>
    summariesProvider(QStringLiteral("summariesProvider"), [](Registry& registry) {
        // The user id is passed as a function that reads the auth state on each call, so the
        // notifier follows a change of user without being rebuilt. The function holds the registry
        // by reference, which must therefore outlive the notifier.
        return new SummariesNotifier(
            registry.read(databaseProvider), registry.read(syncServiceProvider),
            registry.read(selectedUserIdProvider),
            [&registry] { return registry.read(authProvider)->state().userId; },
            registry.read(activityLoggerProvider));
    });

// Starts with nothing selected.
const Provider<SelectedSummaryIdHolder>
    selectedSummaryIdProvider(QStringLiteral("selectedSummaryIdProvider"),
                              [](Registry&) { return new SelectedSummaryIdHolder(std::nullopt); });
