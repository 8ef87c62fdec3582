/*
 * Turns the chat's two calls, reading messages and posting one, into requests: the workspace's
 * server id is filled into a path looked up by key, and the response is returned as it came.
 */
#include "features/chat/services/chat_api.h"

namespace {
// Braced lists stay out of coroutine bodies: GCC 12 mishandles their backing arrays there.
QList<QPair<QString, QString>> chatWorkspaceQuery(const QString& serverId) {
    return QList<QPair<QString, QString>>{{QStringLiteral("workspace_server_id"), serverId}};
}

OrderedJsonObject content(const QString& text) {
    return OrderedJsonObject{{QStringLiteral("content"), text}};
}

QVariantMap latest() {
    QVariantMap q;
    q.insert(QStringLiteral("limit"), 30);
    return q;
}
} // namespace

// The parameters are taken by value, so the coroutine keeps its own copies while it is suspended.
// The path is built after ready() has finished, not before.
QCoro::Task<ApiResponse> ChatApi::messages(QString workspaceServerId, int timeoutMs) {
    co_await _api.ready();
    const QString path =
        _api.fillPath(QStringLiteral("chat_messages_path"), chatWorkspaceQuery(workspaceServerId));
    co_return co_await _api.request(QStringLiteral("GET"), path, latest(), JsonBody(), timeoutMs);
}

QCoro::Task<ApiResponse> ChatApi::send(QString workspaceServerId, QString text, int timeoutMs) {
    co_await _api.ready();
    const QString path =
        _api.fillPath(QStringLiteral("send_chat_message_path"), chatWorkspaceQuery(workspaceServerId));
    const JsonBody body = content(text);
    co_return co_await _api.request(QStringLiteral("POST"), path, QVariantMap(), body, timeoutMs);
}
