/*
 * Keeps two records of a holder: the hash finds it by key, the vector owns it and remembers
 * creation order, and adopt and drop change both.
 */
#include "core/providers/registry.h"

#include "core/providers/work_in_flight.h"

#include <algorithm>

Registry::Registry(QObject* parent)
    : QObject(parent) {
}

Registry::~Registry() {
    // By index: a continuation that runs here may still read a holder into being.
    for (std::size_t i = 0; i < _order.size(); ++i) {
        if (auto* work = dynamic_cast<WorkInFlight*>(_order[i].get()))
            work->finishWorkInFlight();
    }
    // The standard leaves open the order in which a vector destroys its elements, so they are
    // popped one by one.
    while (!_order.empty())
        _order.pop_back();
}

void Registry::adopt(const QString& key, QObject* holder) {
    holder->setParent(nullptr);
    _holders.insert(key, holder);
    _order.emplace_back(holder);
}

void Registry::drop(const QString& key) {
    QObject* holder = _holders.take(key);
    if (!holder)
        return;
    auto it =
        std::find_if(_order.begin(), _order.end(), [holder](const auto& p) { return p.get() == holder; });
    if (it != _order.end())
        _order.erase(it);
}
