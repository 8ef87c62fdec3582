#pragma once

#include "core/managers/api_manager.h"

#include <QString>
#include <qcorotask.h>

// The endpoints of the account's device sessions, as the device screen lists and revokes them.
class DevicesApi final {
public:
    explicit DevicesApi(ApiManager& api)
        : _api(api) {}

    QCoro::Task<ApiResponse> list();
    QCoro::Task<ApiResponse> revoke(QString deviceId);

private:
    ApiManager& _api;
};
