#pragma once

#include "core/managers/api_manager.h"
#include "support/fake_secret_protector.h"
#include "support/fake_server.h"
#include "support/test_home.h"

#include <QJsonObject>
#include <memory>
#include <optional>

// A temporary home, the fake server with one user, an in-memory secret protector and an
// ApiManager configured for that server.
struct ApiFixture {
    // The home is a new temporary one, or `homeFolder` (one an earlier fixture used).
    explicit ApiFixture(const QString& homeFolder = QString());

    // A new client over the same home, server and protector (as after a restart); the config
    // defaults to the server's own.
    std::unique_ptr<ApiManager> makeApi(std::optional<QJsonObject> config = std::nullopt);
    QString tokenFile() const;
    QByteArray tokenFileText() const;

    TestHome home;
    FakeServer server;
    std::shared_ptr<FakeSecretProtector> protector = std::make_shared<FakeSecretProtector>();
    std::unique_ptr<ApiManager> api;

    static inline const QString kUser = QStringLiteral("alice");
    static inline const QString kEmail = QStringLiteral("alice@example.test");
    static inline const QString kPassword = QStringLiteral("s3cret-Pa55word!");
};
