#pragma once

#include "core/providers/selected_user_provider.h"
#include "core/providers/state_holder.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

// What the holders of a workspace's records share: the order of their loads, how a load publishes
// its rows, and what follows every stored change.
namespace HolderSupport {

// The loads of one holder. One at a time: a load asked for while another runs is dropped, not
// queued. Each reads under the member filter, and the last one runs again whenever the filter
// changes (unless a load runs then).
class LoadGate final {
public:
    // Held for the length of one load; the gate opens again when it goes, however the load ends
    // (a failed read must not leave every later load dropped).
    class Pass final {
    public:
        explicit Pass(bool* busy)
            : m_busy(busy) {}
        Pass(Pass&& other) noexcept
            : m_busy(std::exchange(other.m_busy, nullptr)) {}
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        Pass& operator=(Pass&&) = delete;
        ~Pass() {
            if (m_busy)
                *m_busy = false;
        }

    private:
        bool* m_busy;
    };

    explicit LoadGate(SelectedUserIdHolder* memberFilter)
        : m_memberFilter(memberFilter) {}

    // Calls reload with the last loaded key whenever the member filter changes, while no load
    // runs; nothing before the first load.
    void reloadOnFilterChange(QObject* context, std::function<void(const QString&)> reload);
    // A pass for a load of key, which becomes the last loaded key; none while another load runs.
    std::optional<Pass> enter(const QString& key);
    bool isBusy() const { return m_busy; }
    const std::optional<QString>& lastKey() const { return m_lastKey; }
    // The member whose records a load reads, or none for every member.
    std::optional<QString> member() const { return m_memberFilter ? m_memberFilter->state() : std::nullopt; }

private:
    SelectedUserIdHolder* m_memberFilter;
    std::optional<QString> m_lastKey;
    bool m_busy = false;
};

// The rows read as the holder's models, in the order read.
template <typename Row, typename Convert>
auto toModels(const QList<Row>& rows, Convert convert) -> QList<decltype(convert(rows.first()))> {
    QList<decltype(convert(rows.first()))> models;
    models.reserve(rows.size());
    for (const Row& row : rows)
        models << convert(row);
    return models;
}

// Publishes the list under key, keeping the other keys' lists.
template <typename Map>
void publish(StateHolder<Map>& holder, const QString& key, typename Map::mapped_type list) {
    Map next = holder.state();
    next.insert(key, std::move(list));
    holder.set(std::move(next));
}

// Logs a holder's action under its feature, without waiting.
void logAction(const QString& feature, const QString& action, const QString& screen,
               const std::optional<QString>& workspaceId, const QJsonObject& metadata);
// Whether the row has reached the server, so that deleting it must delete it there too.
inline bool onServer(const std::optional<QString>& serverId) {
    return serverId && !serverId->isEmpty();
}
} // namespace HolderSupport
