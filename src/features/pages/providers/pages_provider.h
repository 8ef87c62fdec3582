#pragma once

#include "core/providers/record_holder.h"
#include "core/providers/registry.h"
#include "features/pages/models/page_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>

class AppDatabase;
class SyncService;
class UserActivityLogger;

using PagesByWorkspace = QHash<QString, QList<PageModel>>;

// What an update changes besides the public flag; a field left empty keeps the stored value
// (so a template id can be changed but never cleared this way).
struct PageChanges {
    std::optional<QString> title;
    std::optional<QString> htmlContent;
    std::optional<bool> communityVisible;
    std::optional<QString> templateId;
};

// The HTML pages of every loaded workspace, in store order, and the changes to them. A change
// writes the local row flagged for the next push, reloads the workspace, starts a sync without
// waiting and logs the action. One load runs at a time: a load asked for meanwhile runs after it.
class PagesNotifier final : public RecordHolder<PagesByWorkspace> {
    Q_OBJECT

public:
    // Reloads the last loaded workspace whenever the member filter changes (unless a load runs).
    PagesNotifier(AppDatabase* store, SyncService* sync, SelectedUserIdHolder* memberFilter,
                  UserIdSource signedInUser, UserActivityLogger* log = nullptr, QObject* parent = nullptr);

    QList<PageModel> pagesFor(const QString& workspaceId) const { return state().value(workspaceId); }
    std::optional<PageModel> findLoaded(const QString& workspaceId, const QString& pageId) const;
    std::optional<QString> currentWorkspaceId() const { return _loads.lastKey(); }

    // A failed read is logged and leaves the workspace's list as it was.
    QCoro::Task<> loadPages(QString workspaceId);
    // Returns the new page's id.
    QCoro::Task<QString> addPage(QString workspaceId, QString title, QString htmlContent, bool isPublic,
                                 bool communityVisible, std::optional<QString> templateId);
    // Rewrites a stored page; an unknown id does nothing. A page the server has not seen yet is
    // saved locally all the same, and the next push sends it as a creation. The public token is
    // kept only while the page stays public.
    QCoro::Task<> updatePage(QString pageId, QString workspaceId, bool isPublic, PageChanges changes = {});
    QCoro::Task<> togglePublic(QString workspaceId, QString pageId);
    // Deletes the local row, and the server's copy when the page has a server id.
    QCoro::Task<> deletePage(QString workspaceId, QString pageId);

    // The stored page of that id in that workspace, for a screen opened before the workspace's
    // pages were loaded.
    QCoro::Task<std::optional<PageModel>> findPage(QString workspaceId, QString pageId);
    // The goals of the workspace's goal books that are not completed (the preview's
    // "{{active_goals}}").
    QCoro::Task<int> countActiveGoals(QString workspaceId);
};

extern const Provider<PagesNotifier> pagesProvider;
