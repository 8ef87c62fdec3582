/*
 * Keeps activity log entries in a map by id, with a separate list of ids for their order, since a
 * QMap iterates by key. The coroutines never suspend, so each has finished its work when the call
 * returns.
 */
#pragma once

#include "core/managers/activity_log_store.h"

#include <QMap>
#include <stdexcept>

// The activity log's table in memory, in insertion order, with failures on demand.
class MemoryActivityLogStore final : public ActivityLogStore {
public:
    QCoro::Task<> upsert(ActivityLogEntry entry) override {
        // With 2, two upserts succeed and later ones throw; 0 fails from the first. It throws
        // before anything changes, and the caller meets the exception on awaiting the task.
        if (failUpsertsAfter >= 0 && upserts >= failUpsertsAfter)
            throw std::runtime_error("disk full");
        ++upserts;
        // An update keeps the entry's first place, but replaces the whole row, its sent flag
        // included.
        if (!rows.contains(entry.id))
            order << entry.id;
        rows.insert(entry.id, entry);
        co_return;
    }
    QCoro::Task<QList<ActivityLogEntry>> unsent() override {
        QList<ActivityLogEntry> out;
        for (const QString& id : order) {
            if (!rows[id].sent)
                out << rows[id];
        }
        co_return out;
    }
    QCoro::Task<> markSent(QString id) override {
        // Without the check, operator[] would create a row for an unknown id, which sentCount()
        // would count but all() would not list.
        if (rows.contains(id))
            rows[id].sent = true;
        co_return;
    }

    QList<ActivityLogEntry> all() const {
        QList<ActivityLogEntry> out;
        for (const QString& id : order)
            out << rows[id];
        return out;
    }
    int sentCount() const {
        int n = 0;
        for (const ActivityLogEntry& e : rows)
            n += e.sent ? 1 : 0;
        return n;
    }

    QMap<QString, ActivityLogEntry> rows;
    QStringList order;
    // Successful upserts, updates included; refused ones are not counted.
    int upserts = 0;
    int failUpsertsAfter = -1; // -1: never
};
