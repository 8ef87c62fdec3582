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
    // All the events or none; by default one upsert after the other.
    virtual QCoro::Task<> upsertAll(QList<ActivityLogEntry> entries);
    // Deletes unsent events that belong to nobody (logged while signed out, never uploaded)
    // when older than `olderThan` or beyond the `keepNewest` newest of them.
    virtual QCoro::Task<> pruneUnowned(QDateTime olderThan, int keepNewest);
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
    // One store job: a flush started at quit, when only queued jobs still run, writes them all.
    QCoro::Task<> upsertAll(QList<ActivityLogEntry> entries) override;
    QCoro::Task<> pruneUnowned(QDateTime olderThan, int keepNewest) override;
    QCoro::Task<QList<ActivityLogEntry>> unsent() override;
    QCoro::Task<> markSent(QString id) override;

private:
    AppDatabase* _db;
};
