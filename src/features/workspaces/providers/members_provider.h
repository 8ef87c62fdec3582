#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"
#include "features/workspaces/models/workspace_member_model.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>
#include <stdexcept>

class AppDatabase;
class ApiManager;
class SyncService;
class UserActivityLogger;
struct AuthState;
struct WorkspaceMembersCompanion;

// A member change asked for by someone who is not an owner of the workspace.
class MemberPermissionError : public std::runtime_error {
public:
    MemberPermissionError();
};

// A refusal or failure reported by the server, with the server's answer.
class MemberServerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The member lists of the workspaces, read from the store. Invitations go to the server at once;
// role, ban and removal change the local rows and reach the server with the next sync. Every
// operation that changes members first checks that the signed-in user owns the workspace.
class MembersNotifier final : public StateHolder<MembersState> {
    Q_OBJECT

public:
    MembersNotifier(AppDatabase* store, ApiManager* api, SyncService* sync, StateHolder<AuthState>* auth,
                    UserActivityLogger* logger = nullptr, QObject* parent = nullptr);

    // Never fails: a failed read keeps the lists it had. A workspace that has no member yet gets
    // the signed-in user as its owner (once, also when loads overlap).
    QCoro::Task<> loadMembers(QString workspaceId);
    // Throws MemberPermissionError for a non-owner, MemberServerError with "Failed to invite
    // member: " and the server's answer when it refused, ApiError when it could not be reached.
    QCoro::Task<> inviteMember(QString email, QString workspaceServerId, QString workspaceId);
    // An id that is not in the workspace's loaded list does nothing. Removes the member here and
    // runs a cycle; true when the server no longer holds the member, false while the removal
    // waits for a cycle that reaches the server.
    QCoro::Task<bool> removeMember(QString memberId, QString workspaceId);
    // Rewrites only the ban flag of the stored row.
    QCoro::Task<> toggleBan(QString workspaceId, QString memberId, bool banned);
    // Rewrites only the role of the stored row.
    QCoro::Task<> updateRole(QString workspaceId, QString memberId, QString role);

    std::optional<WorkspaceMemberModel> _findMember(const QString& workspaceId,
                                                    const QString& memberId) const;
    std::optional<QString> currentUserId() const;
    // True when the signed-in user holds an owner row in the workspace's loaded list.
    bool isOwnerOf(const QString& workspaceId) const;

private:
    QCoro::Task<QList<WorkspaceMemberModel>> readMembers(QString workspaceId);
    QCoro::Task<> bootstrapOwner(QString workspaceId);
    void requireOwner(const QString& workspaceId) const;
    // Writes the stored row with change applied, flagged for push, then reloads the list and starts
    // a sync (under caller's name). Throws MemberPermissionError for a non-owner; false when the
    // member is not in the loaded list or no longer stored.
    QCoro::Task<bool> rewriteMember(QString workspaceId, QString memberId,
                                    std::function<void(WorkspaceMembersCompanion&)> change, QString caller);
    void setLoading(bool loading);
    void record(const QString& action, const QString& workspaceId, const QJsonObject& metadata);

    AppDatabase* _store;
    ApiManager* _api;
    SyncService* _sync;
    StateHolder<AuthState>* _auth;
    UserActivityLogger* _logger;
    int _runningLoads = 0;
};

extern const Provider<MembersNotifier> workspaceMembersProvider;
