#pragma once

// The parts of HolderSupport that reach the store, for the holders' sources (the holders' headers
// need only holder_support.h).

#include "core/database/app_database.h"
#include "core/providers/holder_support.h"
#include "core/providers/record_holder.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"

#include <QHash>
#include <memory>
#include <type_traits>

namespace HolderSupport {
// The records of a workspace (with a member, only that member's), in store order, as the holder's
// models. The store's worker converts them while it reads them (see AppDatabase::selectMapped):
// for thousands of records, building and freeing the full rows on the UI thread would freeze the
// window for tens of milliseconds. `convert` runs on the worker and must touch nothing else.
template <WithWorkspaceAndUser Record, typename Convert>
QCoro::Task<QList<std::invoke_result_t<Convert, const Record&>>>
readModels(AppDatabase* store, QString workspaceId, std::optional<QString> member, Convert convert) {
    Query<Record> query;
    query.where(TableOfRecord<Record>::workspaceId, workspaceId);
    if (member)
        query.where(TableOfRecord<Record>::userId, *member);
    // Named: GCC 12 destroys a temporary of a co_await expression twice.
    auto pending = store->selectMapped(std::move(query), std::move(convert));
    co_return co_await std::move(pending);
}

// `convert`, but for a row whose model is the same as the one shown under its id, the shown
// model itself: the list read then shares the data of every unchanged row with the list on
// screen, so that comparing the two and freeing the old one cost the UI thread next to nothing
// however long the list. Runs on the store's worker, which only reads the shown list (a shared
// copy, never changed in place).
template <typename Model, typename Convert> auto keepingShown(QList<Model> shown, Convert convert) {
    struct Shown {
        QList<Model> list;
        QHash<QString, qsizetype> at;
    };
    auto kept = std::make_shared<Shown>(Shown{std::move(shown), {}});
    return [kept, convert = std::move(convert)](const auto& row) -> Model {
        Model model = convert(row);
        if (kept->at.isEmpty()) {
            kept->at.reserve(kept->list.size());
            for (qsizetype i = 0; i < kept->list.size(); ++i)
                kept->at.insert(kept->list.at(i).id, i);
        }
        const auto it = kept->at.constFind(model.id);
        if (it != kept->at.constEnd() && kept->list.at(*it) == model)
            return kept->list.at(*it);
        return model;
    };
}

// The stored record of that id as the holder's model; none when none is stored.
template <typename Record, typename Convert>
QCoro::Task<std::optional<std::invoke_result_t<Convert, const Record&>>>
findModel(AppDatabase* store, QString id, Convert convert) {
    const std::optional<Record> stored = co_await store->getById<Record>(id);
    if (!stored)
        co_return std::nullopt;
    co_return convert(*stored);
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
template <typename Record, typename Companion>
QCoro::Task<bool> RecordChanges::update(QString id, Companion row, Reload reload, Action action) {
    const std::optional<Record> stored = co_await _store->getById<Record>(id);
    if (!stored)
        co_return false;
    co_await rewrite(std::move(row), *stored, std::move(reload), std::move(action));
    co_return true;
}

template <typename Record>
QCoro::Task<bool> RecordChanges::removeStored(QString id, QString entity, Reload reload, Action action,
                                              WhenMissing whenMissing) {
    const std::optional<Record> stored = co_await _store->getById<Record>(id);
    if (!stored && whenMissing == WhenMissing::DoNothing)
        co_return false;
    // Named: GCC 12 destroys a temporary of a co_await expression twice.
    const std::optional<QString> serverId = stored ? stored->serverId : std::nullopt;
    co_await remove<Record>(std::move(id), serverId, std::move(entity), std::move(reload), std::move(action));
    co_return stored.has_value();
}
} // namespace HolderSupport

template <typename State>
template <typename Record, typename Convert>
QCoro::Task<> RecordHolder<State>::loadRecords(QString workspaceId, Convert convert, QString failure,
                                               QString screen) {
    AppDatabase* store = _store;
    return loadRows(
        std::move(workspaceId),
        [this, store, convert = std::move(convert)](const QString& key, std::optional<QString> member) {
            return HolderSupport::readModels<Record>(
                store, key, std::move(member),
                HolderSupport::keepingShown(this->state().value(key), convert));
        },
        std::move(failure), std::move(screen));
}
