#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"
#include "features/workspaces/models/workspace_model.h"
#include "features/workspaces/providers/owner_row.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcorotask.h>

class AppDatabase;
class SyncService;
class UserActivityLogger;
struct AuthState;

// What the holder stores for a colour handed in: text that starts with "#" as it is, "0x…" with
// "#" in its place, six or eight hexadecimal digits with a "#" in front, anything else the default
// workspace colour.
QString _validateColor(const QString& text);

// The workspaces of the store, oldest first, and the three changes a user can make to them. Every
// change writes the local row flagged for push, reloads the list, starts a sync without waiting and
// records an activity event.
class WorkspaceNotifier final : public StateHolder<QList<WorkspaceModel>> {
    Q_OBJECT

public:
    // Without a store the holder only publishes what it is given (tests of views). With one, the
    // first load starts at once.
    explicit WorkspaceNotifier(AppDatabase* store = nullptr, SyncService* sync = nullptr,
                               UserActivityLogger* logger = nullptr, QObject* parent = nullptr);

    // Follows the signed-in user (empties the list on sign-out, reloads on sign-in) and, while one
    // is signed in, the workspaces in the store (reloads once pulled rows commit). A workspace made
    // while a user is signed in gets that user's owner row in the same transaction, so both reach
    // the server with one push.
    void follow(StateHolder<AuthState>* auth);

    // Reads every workspace again. A read that found no workspace at all makes the default one;
    // a read that failed changes nothing and throws.
    QCoro::Task<> loadWorkspaces();
    // Returns the new workspace's id.
    QCoro::Task<QString> createWorkspace(QString name, QString color, std::optional<QString> description,
                                         QString icon, bool isPinned);
    // An id without a row does nothing.
    QCoro::Task<> updateWorkspace(QString id, QString name, QString color, std::optional<QString> description,
                                  QString icon, bool isPinned);
    // Deletes the workspace with everything that belongs to it: its records of every kind, the
    // goals of its goal books, its members and chat messages. Records that have a server id are
    // deleted on the server first (a delete the server did not confirm stays queued by the sync
    // engine); the local rows then go in one transaction. An id without a row does nothing.
    QCoro::Task<> deleteWorkspace(QString id);

    // The workspace as stored now (the list's copy without a store), or nothing: for an editor
    // opened before the list has it, and for a server id that a sync has just stored.
    QCoro::Task<std::optional<WorkspaceModel>> fetchWorkspace(QString id);

    bool isFirstLoadRunning() const { return _busy; }

private:
    QCoro::Task<> _initialize();
    QCoro::Task<> _loadWorkspaces();
    // Inserts the default workspace unless some workspace exists by the time the statement runs,
    // so that overlapping loads never make two.
    QCoro::Task<> _createDefaultWorkspace();
    QCoro::Task<QList<WorkspaceModel>> readAll();
    // The owner row of a workspace made now, for the signed-in user; nothing when signed out.
    std::optional<OwnerRowStatement> ownerStatement(const QString& workspaceId) const;
    void startSync(const QString& context);
    void record(const QString& action, const QString& id, const QString& name);

    AppDatabase* _store;
    SyncService* _sync;
    UserActivityLogger* _logger;
    StateHolder<AuthState>* _auth = nullptr;
    bool _busy = false;
};

using SelectedWorkspaceIdHolder = StateHolder<std::optional<QString>>;
using SelectedWorkspaceTabHolder = StateHolder<int>;

extern const Provider<WorkspaceNotifier> workspaceListProvider;
// The open workspace's id, nothing when none is open.
extern const Provider<SelectedWorkspaceIdHolder> selectedWorkspaceIdProvider;
// The index of the workspace screen's open tab; kept when another workspace is opened.
extern const Provider<SelectedWorkspaceTabHolder> selectedWorkspaceTabProvider;
