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
        auto it = _index.constFind(key);
        if (it != _index.constEnd()) {
            _entries[it.value()].second = value;
            return;
        }
        _index.insert(key, _entries.size());
        _entries.append({key, value});
    }

    bool contains(const QString& key) const { return _index.contains(key); }
    std::optional<V> value(const QString& key) const {
        auto it = _index.constFind(key);
        if (it == _index.constEnd())
            return std::nullopt;
        return _entries.at(it.value()).second;
    }
    V value(const QString& key, const V& fallback) const { return value(key).value_or(fallback); }

    qsizetype size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }
    const QList<Entry>& entries() const { return _entries; }
    QStringList keys() const {
        QStringList out;
        for (const auto& e : _entries)
            out << e.first;
        return out;
    }

    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a._entries == b._entries; }

private:
    QList<Entry> _entries;
    QHash<QString, qsizetype> _index;
};
