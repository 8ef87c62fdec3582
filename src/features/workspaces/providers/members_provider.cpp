/*
 * Keeps the member lists of loaded workspaces as published state, read from the local database.
 * Role and ban changes and removals find the member in the loaded list, require ownership, write
 * the local row, reload the list and then sync. An invitation goes straight to the server and
 * leaves the local rows alone. Ownership is judged from the loaded list too, so loadMembers has to
 * run for a workspace before its members can be managed.
 */
#include "features/workspaces/providers/members_provider.h"

#include "core/database/database_provider.h"
#include "core/managers/api_manager.h"
#include "core/managers/app_managers.h"
#include "core/managers/user_activity_logger.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/workspaces/providers/owner_row.h"
#include "features/workspaces/services/members_api.h"
#include "i18n/locale_settings.h"

#include <QJsonObject>
#include <QScopeGuard>

namespace {
// The joined time becomes local here because MemberRules::joinedText prints its calendar date as
// it stands.
WorkspaceMemberModel toMemberModel(const WorkspaceMember& row) {
    return WorkspaceMemberModel{row.id,       row.serverId,          row.userId, row.userName, row.role,
                                row.isBanned, row.joinedAt.toLocal()};
}

// The stored row again, with every column as it is now, flagged for push.
WorkspaceMembersCompanion rewrite(const WorkspaceMember& row) {
    WorkspaceMembersCompanion c = changeSetOf(row);
    c.needsPush = true;
    c.updatedAt = DbDateTime(Clock::current().now());
    return c;
}
} // namespace

MembersNotifier::MembersNotifier(AppDatabase* store, ApiManager* api, SyncService* sync,
                                 StateHolder<AuthState>* auth, UserActivityLogger* logger, QObject* parent)
    : StateHolder(MembersState(), parent)
    , _store(store)
    , _api(api)
    , _sync(sync)
    , _auth(auth)
    , _logger(logger) {
}

// Changes a copy of the whole state, so the member lists are carried over when only the flag
// changes.
void MembersNotifier::setLoading(bool loading) {
    MembersState next = state();
    next.isLoading = loading;
    set(next);
}

// The id is taken by value, as in the other coroutines here: the coroutine frame then owns it
// across each suspension, where a reference could outlive the caller's text.
QCoro::Task<QList<WorkspaceMemberModel>> MembersNotifier::readMembers(QString workspaceId) {
    const QList<WorkspaceMember> rows = co_await _store->getByWorkspace<WorkspaceMember>(workspaceId);
    QList<WorkspaceMemberModel> list;
    list.reserve(rows.size());
    for (const WorkspaceMember& row : rows)
        list << toMemberModel(row);
    co_return list;
}

QCoro::Task<> MembersNotifier::bootstrapOwner(QString workspaceId) {
    // Also for a workspace that came from the server: one with no member row at all has nobody
    // who may manage it, and the server keeps one owner row per user and workspace, so a row
    // pushed from here meets the one it made rather than doubling it.
    const std::optional<OwnerRowStatement> statement =
        _auth ? ownerRowStatement(workspaceId, _auth->state()) : std::nullopt;
    if (!statement)
        co_return;
    co_await _store->customStatement(statement->sql, statement->args);
}

// A std::exception from reading or bootstrapping is logged and not passed on: the list published
// earlier stays, and the awaiting caller continues as after a success.
QCoro::Task<> MembersNotifier::loadMembers(QString workspaceId) {
    if (!_store)
        co_return;
    // Loads can overlap while one is suspended. With two running the count goes 1, 2, 1, 0, and
    // the loading flag is cleared only at 0, not when the first one ends.
    ++_runningLoads;
    setLoading(true);
    const auto done = qScopeGuard([this] {
        if (--_runningLoads == 0)
            setLoading(false);
    });
    try {
        QList<WorkspaceMemberModel> list = co_await readMembers(workspaceId);
        // Reads again after the insert so that the new row takes the same path as the others. The
        // list can still be empty when no owner row could be made.
        if (list.isEmpty()) {
            co_await bootstrapOwner(workspaceId);
            list = co_await readMembers(workspaceId);
        }
        // The state is copied after the awaits, not before, so lists published by other loads in
        // the meantime are kept.
        MembersState next = state();
        next.membersByWorkspace.insert(workspaceId, list);
        set(next);
    } catch (const std::exception& e) {
        if (_logger)
            spawn(_logger->logError(QStringLiteral("Members load failed: ") + QString::fromUtf8(e.what()),
                                    std::nullopt, QStringLiteral("MembersNotifier")));
    }
}

// Searches only the published list, not the database, and returns a copy that stays usable after a
// reload replaces the state.
std::optional<WorkspaceMemberModel> MembersNotifier::_findMember(const QString& workspaceId,
                                                                 const QString& memberId) const {
    for (const WorkspaceMemberModel& m : state().membersByWorkspace.value(workspaceId)) {
        if (m.id == memberId)
            return m;
    }
    return std::nullopt;
}

std::optional<QString> MembersNotifier::currentUserId() const {
    return _auth ? _auth->state().userId : std::nullopt;
}

MemberPermissionError::MemberPermissionError()
    : std::runtime_error(t().onlyOwnersManageMembers().toStdString()) {
}

// False for a workspace not loaded yet, whose list is empty, and when nobody is signed in.
bool MembersNotifier::isOwnerOf(const QString& workspaceId) const {
    return MemberRules::isOwner(state().membersOf(workspaceId), currentUserId());
}

// Called inside a coroutine, the exception reaches whoever awaits that coroutine.
void MembersNotifier::requireOwner(const QString& workspaceId) const {
    if (!isOwnerOf(workspaceId))
        throw MemberPermissionError();
}

// The entry is spawned, not awaited, so the action does not wait for the log. An empty workspace
// id is passed on as null.
void MembersNotifier::record(const QString& action, const QString& workspaceId, const QJsonObject& metadata) {
    if (_logger)
        spawn(_logger->log(action, QStringLiteral("members"), metadata, std::nullopt,
                           workspaceId.isEmpty() ? std::nullopt : std::optional<QString>(workspaceId)));
}

// The ownership check uses the local id, the request the server's id. Any status other than 200 or
// 201 throws MemberServerError with at most 300 characters of the reply, and nothing is recorded.
QCoro::Task<> MembersNotifier::inviteMember(QString email, QString workspaceServerId, QString workspaceId) {
    requireOwner(workspaceId);
    MembersApi members(*_api);
    const ApiResponse response = co_await members.invite(workspaceServerId, email);
    if (response.statusCode != 200 && response.statusCode != 201)
        throw MemberServerError(
            (QStringLiteral("Failed to invite member: ") + response.text().left(300)).toStdString());
    record(QStringLiteral("invite"), QString(), QJsonObject{{QStringLiteral("email"), email}});
}

// True when nothing is left waiting for the server, false while the delete is still queued there.
// An unknown member counts as already removed, and that test comes before the ownership check, so
// repeating a finished removal does not throw.
QCoro::Task<bool> MembersNotifier::removeMember(QString memberId, QString workspaceId) {
    const std::optional<WorkspaceMemberModel> member = _findMember(workspaceId, memberId);
    if (!member)
        co_return true;
    requireOwner(workspaceId);
    const QString model = QStringLiteral("WorkspaceMember");
    const QString serverId = member->serverId.value_or(QString());
    // A member without a server id has nothing to delete there. This step precedes the local
    // delete, so if it throws, the local row remains.
    if (!serverId.isEmpty() && _sync)
        co_await _sync->deleteFromServer(model, serverId);
    co_await _store->deleteById<WorkspaceMember>(memberId);
    co_await loadMembers(workspaceId);
    record(QStringLiteral("remove"), workspaceId, QJsonObject{{QStringLiteral("memberId"), memberId}});
    if (!_sync)
        co_return true;
    // The server keeps the member until the delete reaches it: the cycle tells whether it did
    // (sync off, no connection or a refusal leave it queued).
    co_await _sync->syncNow();
    co_return serverId.isEmpty() || !_sync->serverDeleteQueued(model, serverId);
}

QCoro::Task<> MembersNotifier::toggleBan(QString workspaceId, QString memberId, bool banned) {
    const bool written = co_await rewriteMember(
        workspaceId, memberId, [banned](WorkspaceMembersCompanion& row) { row.isBanned = banned; },
        QStringLiteral("MembersNotifier.toggleBan"));
    if (written)
        record(banned ? QStringLiteral("ban") : QStringLiteral("unban"), workspaceId,
               QJsonObject{{QStringLiteral("memberId"), memberId}});
}

// The lambda may hold role by reference because this coroutine's frame, which owns it, stays alive
// while rewriteMember is awaited.
QCoro::Task<> MembersNotifier::updateRole(QString workspaceId, QString memberId, QString role) {
    const bool written = co_await rewriteMember(
        workspaceId, memberId, [&role](WorkspaceMembersCompanion& row) { row.role = role; },
        QStringLiteral("MembersNotifier.updateRole"));
    if (written)
        record(QStringLiteral("update_role"), workspaceId,
               QJsonObject{{QStringLiteral("memberId"), memberId}, {QStringLiteral("newRole"), role}});
}

// Shared path for changing one stored row: change edits the copy just before it is written.
// Returns false, with nothing written, when the member is missing from the loaded list or from the
// database, and the callers then record nothing. Throws when the user is no owner.
QCoro::Task<bool> MembersNotifier::rewriteMember(QString workspaceId, QString memberId,
                                                 std::function<void(WorkspaceMembersCompanion&)> change,
                                                 QString caller) {
    if (!_findMember(workspaceId, memberId))
        co_return false;
    requireOwner(workspaceId);
    // The row as stored now: a pull may have changed other columns since the list was loaded.
    const std::optional<WorkspaceMember> stored = co_await _store->getById<WorkspaceMember>(memberId);
    if (!stored)
        co_return false;
    WorkspaceMembersCompanion row = rewrite(*stored);
    change(row);
    co_await _store->replaceRow(row);
    co_await loadMembers(workspaceId);
    // Unlike removeMember, this does not wait for the sync: the result only tells that the local
    // row was written.
    if (_sync)
        spawn(_sync->syncNow(), caller);
    co_return true;
}

const Provider<MembersNotifier>
    workspaceMembersProvider(QStringLiteral("workspaceMembersProvider"), [](Registry& registry) {
        return new MembersNotifier(registry.read(databaseProvider),
                                   registry.read(appManagersProvider)->apiManager(),
                                   registry.read(syncServiceProvider), registry.read(authProvider),
                                   registry.read(activityLoggerProvider));
    });
