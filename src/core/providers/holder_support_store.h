#pragma once

// The parts of HolderSupport that reach the store, for the holders' sources (the holders' headers
// need only holder_support.h).

#include "core/database/app_database.h"
#include "core/providers/holder_support.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"

#include <type_traits>

namespace HolderSupport {
// The records of a workspace (with a member, only that member's), in store order, turned into the
// holder's models by the store's worker while it reads them: the UI thread receives only the
// models, and never builds nor frees the full rows (for thousands of records that is tens of
// milliseconds of a frozen window). `convert` runs on the worker and must touch nothing else.
template <typename Record, typename Convert>
QCoro::Task<QList<std::invoke_result_t<Convert, const Record&>>>
readModels(AppDatabase* store, QString workspaceId, std::optional<QString> member, Convert convert) {
    using Model = std::invoke_result_t<Convert, const Record&>;
    const TableInfo& table = Record::tableInfo();
    Query<Record> query;
    query.where(Column<QString>{int(table.id), table.indexOfSql("workspace_id")}, workspaceId);
    if (member)
        query.where(Column<QString>{int(table.id), table.indexOfSql("user_id")}, *member);
    // The store's one job that runs code of ours on its worker; it reads and writes nothing else.
    std::function<QList<Model>(Transaction&)> read = [query, convert](Transaction& tx) {
        SqliteConnection& db = tx.connection();
        QList<Model> models;
        db.forEachRow(
            db.cached(query.selectSql()), query.selectArguments(),
            [&](const QList<SqlValue>& values) { models.append(convert(mapValues<Record>(values))); });
        return models;
    };
    QCoro::Task<QList<Model>> pending = store->inTransaction(std::move(read));
    co_return co_await std::move(pending);
}

template <typename Companion>
QCoro::Task<> RecordChanges::create(Companion row, Reload reload, Action action) {
    row.needsPush = true;
    row.createdAt = DbDateTime(Clock::current().now());
    co_await _store->insertRow(std::move(row));
    co_await committed(std::move(reload), std::move(action));
}

template <typename Companion, typename Record>
QCoro::Task<> RecordChanges::write(Companion row, Record stored) {
    row.id = stored.id;
    row.userId = stored.userId;
    row.serverId = stored.serverId;
    row.createdAt = stored.createdAt;
    row.needsPush = true;
    row.updatedAt = DbDateTime(Clock::current().now());
    co_await _store->replaceRow(std::move(row));
}

template <typename Companion, typename Record>
QCoro::Task<> RecordChanges::rewrite(Companion row, Record stored, Reload reload,
                                     std::optional<Action> action) {
    co_await write(std::move(row), std::move(stored));
    co_await committed(std::move(reload), std::move(action));
}

template <typename Record>
QCoro::Task<> RecordChanges::remove(QString id, std::optional<QString> serverId, QString entity,
                                    Reload reload, Action action) {
    if (onServer(serverId))
        co_await _sync->deleteFromServer(entity, *serverId);
    co_await _store->deleteById<Record>(id);
    co_await committed(std::move(reload), std::move(action));
}
} // namespace HolderSupport
