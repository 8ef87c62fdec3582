#include "core/providers/registry.h"

#include <algorithm>

Registry::Registry(QObject* parent)
    : QObject(parent) {
}

Registry::~Registry() {
    while (!m_order.empty())
        m_order.pop_back();
}

void Registry::adopt(const QString& key, QObject* holder) {
    holder->setParent(nullptr);
    m_holders.insert(key, holder);
    m_order.emplace_back(holder);
}

void Registry::drop(const QString& key) {
    QObject* holder = m_holders.take(key);
    if (!holder)
        return;
    auto it =
        std::find_if(m_order.begin(), m_order.end(), [holder](const auto& p) { return p.get() == holder; });
    if (it != m_order.end())
        m_order.erase(it);
}
