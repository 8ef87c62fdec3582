/*
 * Builds the SQL and arguments that give a workspace its first owner row; nothing runs here, so
 * the caller chooses the moment and the transaction.
 */
#include "features/workspaces/providers/owner_row.h"

#include "core/session/auth_state.h"
#include "core/utils/clock.h"
#include "core/utils/id_source.h"

std::optional<OwnerRowStatement> ownerRowStatement(const QString& workspaceId, const AuthState& auth) {
    if (!auth.userId || auth.userId->isEmpty())
        return std::nullopt;
    static const QString sql = QStringLiteral(
        "INSERT INTO workspace_members (id, workspace_id, user_id, user_name, role, needs_push, joined_at) "
        "SELECT ?, ?, ?, ?, 'owner', 1, ? "
        "WHERE EXISTS (SELECT 1 FROM workspaces WHERE id = ?) "
        "AND NOT EXISTS (SELECT 1 FROM workspace_members WHERE workspace_id = ?)");
    // The arguments fill the placeholders in order: five column values, then the workspace id
    // twice, for the existence check and the no-member check.
    return OwnerRowStatement{
        sql,
        {SqlValue(IdSource::instance().next(QStringLiteral("mem_"))), SqlValue(workspaceId),
         SqlValue(*auth.userId), SqlValue(auth.username.value_or(QStringLiteral("User"))),
         SqlValue(Clock::current().nowSecs()), SqlValue(workspaceId), SqlValue(workspaceId)}};
}
