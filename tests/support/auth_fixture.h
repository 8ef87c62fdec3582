#pragma once

#include "core/managers/user_activity_logger.h"
#include "core/services/device_service.h"
#include "core/session/auth_provider.h"
#include "support/api_fixture.h"
#include "support/fake_device.h"
#include "support/memory_activity_log_store.h"
#include "support/test_main.h"

#include <QList>
#include <QStringList>
#include <memory>
#include <stdexcept>

// The account side of the store in memory: counts what the sign-in and sign-out steps ask of it.
class MemoryAccountStore final : public AccountStore {
public:
    QCoro::Task<> clearAllData() override {
        ++clears;
        unsynced = false;
        co_return;
    }
    QCoro::Task<> resetSyncMeta() override {
        ++cursorResets;
        co_return;
    }
    QCoro::Task<bool> hasUnsyncedChanges() override {
        if (unsyncedCheckFails)
            throw std::runtime_error("database is locked");
        co_return unsynced;
    }
    QCoro::Task<bool> createdNewFile() override { co_return createdNew; }
    QCoro::Task<> dropUntouchedDefaultWorkspace() override {
        ++defaultDrops;
        co_return;
    }

    int clears = 0;
    int cursorResets = 0;
    int defaultDrops = 0;
    bool unsynced = false;
    bool unsyncedCheckFails = false;
    bool createdNew = false;
};

// The holder over the fake server, an in-memory store and log; restart() builds a new client
// and holder over the same home, as after closing and opening the application.
struct AuthFixture : ApiFixture {
    AuthFixture() {
        logger.init(logStore);
        logger.setApi(api.get());
        build();
        server.addUser(QStringLiteral("bob"), QStringLiteral("bob@example.test"),
                       QStringLiteral("bob-Pa55!"));
    }
    // As the application closes: the client ends its requests while their holders live.
    ~AuthFixture() {
        if (api)
            api->finishWorkInFlight();
    }
    void build() {
        devices = std::make_unique<DeviceService>(info, api.get(), kv, QStringLiteral("1.0.0"));
        auth = std::make_unique<AuthNotifier>(api.get(), devices.get(), store, &logger);
    }
    void restart() {
        api->finishWorkInFlight();
        auth.reset();
        devices.reset();
        api = makeApi();
        logger.setApi(api.get());
        build();
        TestSupport::run(auth->init());
    }
    const AuthState& state() const { return auth->state(); }
    // Every event recorded so far, written or still buffered.
    QList<ActivityLogEntry> events() {
        TestSupport::run(logger.flushNow());
        return logStore->all();
    }
    QStringList actions() {
        QStringList out;
        for (const ActivityLogEntry& e : events())
            out << e.action;
        return out;
    }
    QJsonObject metadataOf(const QString& action) {
        for (const ActivityLogEntry& e : events()) {
            if (e.action == action)
                return QJsonDocument::fromJson(e.metadata->toUtf8()).object();
        }
        return QJsonObject();
    }

    std::shared_ptr<FixedDeviceInfo> info = std::make_shared<FixedDeviceInfo>();
    std::shared_ptr<MemoryKeyValueStore> kv = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<MemoryAccountStore> store = std::make_shared<MemoryAccountStore>();
    std::shared_ptr<MemoryActivityLogStore> logStore = std::make_shared<MemoryActivityLogStore>();
    UserActivityLogger logger;
    std::unique_ptr<DeviceService> devices;
    std::unique_ptr<AuthNotifier> auth;
};
