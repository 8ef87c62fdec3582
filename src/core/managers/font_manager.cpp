/*
 * Turns config/fonts.json into a table of text styles by role. load() fills _styles and sets
 * _loaded only at the end of a complete walk; styleFor() looks at the table only once that flag is
 * set.
 */
#include "core/managers/font_manager.h"

#include "core/managers/style_config.h"

QFont TextStyle::applyTo(QFont base) const {
    // QFont does not accept a pixel size below 1, so 0.3, which rounds to 0, becomes 1; 13.5
    // becomes 14.
    base.setPixelSize(qMax(1, qRound(size)));
    base.setWeight(static_cast<QFont::Weight>(weight));
    return base;
}

FontManager::FontManager(const AssetLoader& assets, QObject* parent)
    : QObject(parent)
    , _assets(assets) {
}

QCoro::Task<> FontManager::load() {
    if (_loaded)
        co_return;
    const bool complete =
        StyleConfig::walk(_assets, QStringLiteral("config/fonts.json"),
                          [this](const QString& role, const StyleConfig::Entry& e) {
                              if (e.has("weight") && !e.isString("weight"))
                                  return false;
                              static const QHash<QString, int> weights{{QStringLiteral("Light"), 300},
                                                                       {QStringLiteral("Regular"), 400},
                                                                       {QStringLiteral("Medium"), 500},
                                                                       {QStringLiteral("Bold"), 700}};
                              // A missing weight or a name outside the table counts as 400.
                              const int weight = weights.value(e.text("weight").value_or(QString()), 400);
                              _styles.insert(role, TextStyle{StyleConfig::number(e, "size", 14), weight});
                              return true;
                          });
    // After an incomplete walk the entries already inserted stay hidden, and a later load() walks
    // the file again.
    if (complete)
        _loaded = true;
}

std::optional<TextStyle> FontManager::styleFor(const QString& role) const {
    if (!_loaded)
        return std::nullopt;
    auto it = _styles.constFind(role);
    if (it == _styles.constEnd())
        return std::nullopt;
    return it.value();
}
