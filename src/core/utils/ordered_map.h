#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// A small map from text keys that remembers insertion order: palettes, icon colour maps and
// configuration entries are applied in the order their file lists them. Inserting an existing
// key replaces its value in place.
template <typename V> class OrderedMap {
public:
    using Entry = std::pair<QString, V>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries) {
        for (const auto& [k, v] : entries)
            insert(k, v);
    }

    void insert(const QString& key, const V& value) {
        auto it = m_index.constFind(key);
        if (it != m_index.constEnd()) {
            m_entries[it.value()].second = value;
            return;
        }
        m_index.insert(key, m_entries.size());
        m_entries.append({key, value});
    }

    bool contains(const QString& key) const { return m_index.contains(key); }
    std::optional<V> value(const QString& key) const {
        auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return std::nullopt;
        return m_entries.at(it.value()).second;
    }
    V value(const QString& key, const V& fallback) const { return value(key).value_or(fallback); }

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<Entry>& entries() const { return m_entries; }
    QStringList keys() const {
        QStringList out;
        for (const auto& e : m_entries)
            out << e.first;
        return out;
    }

    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.m_entries == b.m_entries; }

private:
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};
