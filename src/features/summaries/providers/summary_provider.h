#pragma once

#include "core/providers/record_holder.h"
#include "core/providers/registry.h"
#include "features/summaries/models/summary_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>

class AppDatabase;
class SyncService;

struct SummaryInput {
    QString title;
    QString importance;
    QString description;
    QString workspaceId;
};

// The summaries of each loaded workspace, in store order, and every change to them. A change
// writes the local row flagged for push, reloads the workspace, starts a sync without waiting and
// logs the action. One load at a time: a load asked for while one runs is run after it.
class SummariesNotifier final : public RecordHolder<QHash<QString, QList<SummaryModel>>> {
    Q_OBJECT

public:
    SummariesNotifier(AppDatabase* store, SyncService* sync, SelectedUserIdHolder* memberFilter,
                      UserIdSource signedInUser, UserActivityLogger* log = nullptr,
                      QObject* parent = nullptr);

    QList<SummaryModel> summariesFor(const QString& workspaceId) const { return state().value(workspaceId); }
    std::optional<QString> lastWorkspaceId() const { return _loads.lastKey(); }

    QCoro::Task<> loadSummaries(QString workspaceId);
    // Returns the new summary's id.
    QCoro::Task<QString> addSummary(SummaryInput input);
    // Writes every field; an unknown id writes nothing. A summary that never reached the server
    // is saved locally and stays flagged, so the next push sends it as a creation.
    QCoro::Task<> updateSummary(QString summaryId, SummaryInput input);
    QCoro::Task<> deleteSummary(QString workspaceId, QString summaryId);

    // The stored summary of that id, for an editor opened before its workspace was loaded.
    QCoro::Task<std::optional<SummaryModel>> findSummary(QString id);
};

extern const Provider<SummariesNotifier> summariesProvider;

// The selected summary, shared by every workspace.
using SelectedSummaryIdHolder = StateHolder<std::optional<QString>>;
extern const Provider<SelectedSummaryIdHolder> selectedSummaryIdProvider;
