#pragma once

#include "core/managers/api_manager.h"

#include <QString>
#include <qcorotask.h>

// The workspace members' endpoints.
class MembersApi final {
public:
    explicit MembersApi(ApiManager& api)
        : _api(api) {}

    // Invites the address into the workspace the server knows by `workspaceServerId`.
    QCoro::Task<ApiResponse> invite(QString workspaceServerId, QString email);

private:
    ApiManager& _api;
};
