#pragma once

#include "core/managers/activity_log_store.h"
#include "core/providers/registry.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcorotask.h>

class ApiManager;

// The log of what the user did and of the failures the application met. Events are
// buffered, written to the store at 20 events and at every flush, and uploaded in batches of 50
// with up to 4 attempts. Each event belongs to the user signed in when it happened and is
// uploaded only while that user is signed in.
class UserActivityLogger final : public QObject {
    Q_OBJECT

public:
    static constexpr int kBufferLimit = 20;
    static constexpr int kBatchSize = 50;
    static constexpr int kAttempts = 4;
    static constexpr int kFailuresBeforePause = 5;
    static constexpr double kPauseSeconds = 300;
    static constexpr double kBetweenBatchesMs = 500;
    // Events of nobody (failed sign-ins, sign-up and reset attempts) are never uploaded; the
    // store keeps the newest of them for a while, for the record of what happened on the device.
    static constexpr int kUnownedKeepDays = 30;
    static constexpr int kUnownedKeepCount = 500;

    explicit UserActivityLogger(QObject* parent = nullptr);
    ~UserActivityLogger() override;

    // First call only: keeps the store and becomes the sink of errors that escape spawned tasks.
    void init(std::shared_ptr<ActivityLogStore> store);
    bool isInitialised() const { return _initialised; }
    // The upload client (start-up sets the one ApiManager).
    void setApi(ApiManager* api) { _api = api; }
    ApiManager* api() const { return _api; }
    // The signed-in user's id: owner of the events logged from now on; uploads run only for it.
    void setCurrentUser(std::optional<QString> userId) { _currentUser = std::move(userId); }
    std::optional<QString> currentUser() const { return _currentUser; }

    QCoro::Task<> log(QString action, QString feature, QJsonObject metadata = {},
                      std::optional<QString> screen = std::nullopt,
                      std::optional<QString> workspaceId = std::nullopt);
    QCoro::Task<> logError(QString message, std::optional<QString> stack,
                           std::optional<QString> screen = std::nullopt);
    QCoro::Task<> flushNow();
    QCoro::Task<> sendToServer();

    QList<ActivityLogEntry> buffer() const { return _buffer; }
    bool isSending() const { return _sending; }

    // The upload form of one stored event (owner mark removed from the metadata).
    static QJsonObject uploadItem(const ActivityLogEntry& entry);
    // The owner recorded with an event, if any.
    static std::optional<QString> ownerOf(const ActivityLogEntry& entry);

private:
    enum class BatchOutcome { Sent, Failed, Unauthorized };
    QCoro::Task<> _flush();
    QCoro::Task<BatchOutcome> _sendBatchWithRetry(QList<ActivityLogEntry> rows, QString owner);
    QCoro::Task<bool> _postBatch(QList<ActivityLogEntry> rows, bool* unauthorized);

    std::shared_ptr<ActivityLogStore> _store;
    bool _initialised = false;
    ApiManager* _api = nullptr;
    QList<ActivityLogEntry> _buffer;
    bool _sending = false;
    // Set when the application quits: an upload could no longer finish.
    bool _quitting = false;
    std::optional<QString> _currentUser;
};

// The application's logger, passed to whatever logs (start-up initialises it with the store).
extern const Provider<UserActivityLogger> activityLoggerProvider;
