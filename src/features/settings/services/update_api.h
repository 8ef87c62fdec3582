#pragma once

#include "core/managers/api_manager.h"

#include <QJsonObject>
#include <QString>
#include <qcorotask.h>

// The update check's endpoint.
class UpdateApi final {
public:
    explicit UpdateApi(ApiManager& api)
        : _api(api) {}

    // The server's answer for `version`; a failure is an answer too: "update_available" false
    // and the reason in "error". Throws nothing but ApiAborted (the client is closing).
    QCoro::Task<QJsonObject> check(QString version);

private:
    ApiManager& _api;
};
