/*
 * Fills a table of roles from the spacing file and answers lookups from it; before load() has run,
 * each lookup gives zero.
 */
#include "core/managers/space_manager.h"

#include "core/managers/style_config.h"

SpaceManager::SpaceManager(const AssetLoader& assets, QObject* parent)
    : QObject(parent)
    , _assets(assets) {
}

QCoro::Task<> SpaceManager::load() {
    StyleConfig::walk(_assets, QStringLiteral("config/spacing.json"),
                      [this](const QString& role, const StyleConfig::Entry& e) {
                          // A missing or unreadable number becomes 0 and the walk goes on, so one
                          // bad value does not keep later roles from loading.
                          _roles.insert(role, SpaceRole{StyleConfig::number(e, "margin", 0),
                                                        StyleConfig::number(e, "spacing", 0)});
                          return true;
                      });
    co_return;
}

QMarginsF SpaceManager::margin(const QString& role) const {
    const qreal m = _roles.value(role).margin;
    return QMarginsF(m, m, m, m);
}

qreal SpaceManager::spacing(const QString& role) const {
    return _roles.value(role).spacing;
}
