#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <qcorotask.h>

// One logged event as the activity log keeps it.
struct ActivityLogEntry {
    QString id;
    QDateTime timestamp;
    QString feature;
    QString action;
    std::optional<QString> screen;
    std::optional<QString> workspaceId;
    std::optional<QString> metadata; // JSON text
    bool sent = false;

    bool operator==(const ActivityLogEntry&) const = default;
};

// Where the activity log keeps its events: the store's activity_logs table in the application.
class ActivityLogStore {
public:
    virtual ~ActivityLogStore() = default;
    // Inserts the event, or replaces the stored one with the same id.
    virtual QCoro::Task<> upsert(ActivityLogEntry entry) = 0;
    virtual QCoro::Task<QList<ActivityLogEntry>> unsent() = 0;
    virtual QCoro::Task<> markSent(QString id) = 0;
};

class AppDatabase;

// The store's activity_logs table.
class DatabaseActivityLogStore final : public ActivityLogStore {
public:
    explicit DatabaseActivityLogStore(AppDatabase* db)
        : _db(db) {}
    QCoro::Task<> upsert(ActivityLogEntry entry) override;
    QCoro::Task<QList<ActivityLogEntry>> unsent() override;
    QCoro::Task<> markSent(QString id) override;

private:
    AppDatabase* _db;
};
