#pragma once

#include "core/managers/api_manager.h"

#include <QString>
#include <qcorotask.h>

// The chat's endpoints. Its requests carry their own time limits (0: the transport's default).
class ChatApi final {
public:
    explicit ChatApi(ApiManager& api)
        : _api(api) {}

    // The workspace's latest messages.
    QCoro::Task<ApiResponse> messages(QString workspaceServerId, int timeoutMs = 0);
    QCoro::Task<ApiResponse> send(QString workspaceServerId, QString text, int timeoutMs = 0);

private:
    ApiManager& _api;
};
