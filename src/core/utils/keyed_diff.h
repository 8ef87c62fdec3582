#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// How a view of a list meets a new version of it: rows are matched by the items' `id`. What
// every list view keeps is the row of each id still listed with an unchanged item; only the
// rows of the ids below are made again, and rows of new ids are made.
namespace KeyedDiff {

// The ids `before` lists that `after` no longer lists, or lists with another item.
template <typename Item> QSet<QString> stale(const QList<Item>& before, const QList<Item>& after) {
    QHash<QString, const Item*> now;
    now.reserve(after.size());
    for (const Item& item : after)
        now.insert(item.id, &item);
    QSet<QString> out;
    for (const Item& item : before) {
        const Item* next = now.value(item.id);
        if (!next || !(*next == item))
            out.insert(item.id);
    }
    return out;
}

// Whether the ids both lists share come in the same order in both (rows may come and go
// around them without any row moving).
template <typename Item> bool sameOrder(const QList<Item>& before, const QList<Item>& after) {
    QHash<QString, qsizetype> was;
    was.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        was.insert(before.at(i).id, i);
    qsizetype last = -1;
    for (const Item& item : after) {
        const auto it = was.constFind(item.id);
        if (it == was.constEnd())
            continue;
        if (*it < last)
            return false;
        last = *it;
    }
    return true;
}

} // namespace KeyedDiff
