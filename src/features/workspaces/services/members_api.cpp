#include "features/workspaces/services/members_api.h"

namespace {
// Braced lists stay out of coroutine bodies: GCC 12 mishandles their backing arrays there.
QList<QPair<QString, QString>> workspaceQuery(const QString& serverId) {
    return QList<QPair<QString, QString>>{{QStringLiteral("workspace_server_id"), serverId}};
}

OrderedJsonObject invitation(const QString& email) {
    return OrderedJsonObject{{QStringLiteral("email"), email}};
}
} // namespace

QCoro::Task<ApiResponse> MembersApi::invite(QString workspaceServerId, QString email) {
    co_await _api.ready();
    const QString path =
        _api.fillPath(QStringLiteral("invite_member_path"), workspaceQuery(workspaceServerId));
    co_return co_await _api.post(path, invitation(email));
}
