#include "core/managers/icon_style_manager.h"

#include "core/managers/style_config.h"
#include "core/providers/theme_provider.h"
#include "core/utils/asset_loader.h"
#include "core/utils/spawn.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>

namespace {
// Icons are named by their path in the application's tree ("assets/icons/...").
QString assetRelative(const QString& path) {
    static const QString prefix = QStringLiteral("assets/");
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

QString colorMapDigest(const OrderedMap<QString>& colors) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const auto& [name, value] : colors) {
        hash.addData(name.toUtf8());
        hash.addData(QByteArrayView("\x1f", 1));
        hash.addData(value.toUtf8());
        hash.addData(QByteArrayView("\x1e", 1));
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Replaces V in each matching attribute's value; one occurrence per attribute (the last one).
QString replaceInAttributes(const QString& svg, const QString& attributes, const QString& variable,
                            const QString& colour) {
    // Compiling a pattern costs far more than matching it against an icon, and the same few
    // colour variables come back for every icon: each pattern is compiled once per thread.
    thread_local QHash<QString, QRegularExpression> compiled;
    const QString source = QStringLiteral("\\b(%1)=\"([^\"]*)%2([^\"]*)\"")
                               .arg(attributes, QRegularExpression::escape(variable));
    auto found = compiled.constFind(source);
    if (found == compiled.constEnd())
        found = compiled.insert(source, QRegularExpression(source));
    const QRegularExpression& pattern = found.value();
    QString out;
    qsizetype last = 0;
    auto it = pattern.globalMatch(svg);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(svg).mid(last, m.capturedStart() - last);
        out +=
            m.captured(1) + QStringLiteral("=\"") + m.captured(2) + colour + m.captured(3) + QLatin1Char('"');
        last = m.capturedEnd();
    }
    out += QStringView(svg).mid(last);
    return out;
}
} // namespace

IconStyleManager::IconStyleManager(const AssetLoader& assets, QObject* parent)
    : QObject(parent)
    , _assets(assets) {
    spawn(_loadConfig(), QStringLiteral("IconStyleManager._loadConfig"));
}

QCoro::Task<> IconStyleManager::_loadConfig() {
    StyleConfig::walk(_assets, QStringLiteral("config/icon_styles.json"),
                      [this](const QString& name, const StyleConfig::Entry& e) {
                          if (e.has("size") && !e.isNumber("size"))
                              return false;
                          if ((e.has("normal_map") && !e.isObject("normal_map")) ||
                              (e.has("hover_map") && !e.isObject("hover_map")))
                              return false;
                          IconStyle style;
                          style.size = StyleConfig::number(e, "size", 24);
                          for (const auto& [variable, token] : e.members("normal_map"))
                              style.normalMap.insert(variable, token);
                          _styles.insert(name, style);
                          return true;
                      });
    co_return;
}

qreal IconStyleManager::sizeFor(const std::optional<QString>& styleName) const {
    if (!styleName)
        return 24;
    return _styles.value(*styleName, IconStyle{}).size;
}

QCoro::Task<std::optional<QString>> IconStyleManager::getColoredSvg(QString assetPath, PaletteHex paletteHex,
                                                                    std::optional<ColorOverrides> overrides,
                                                                    std::optional<QString> styleName) {
    OrderedMap<QString> colors = paletteHex;
    if (styleName && _styles.contains(*styleName)) {
        for (const auto& [variable, token] : _styles.value(*styleName).normalMap) {
            if (const auto hex = paletteHex.value(token))
                colors.insert(variable, *hex);
        }
    }
    if (overrides) {
        for (const auto& [name, value] : *overrides)
            colors.insert(name, value);
    }

    const QString key =
        assetPath + QLatin1Char('-') + colorMapDigest(colors) + QLatin1Char('-') + QString::number(_version);
    if (auto it = _cache.constFind(key); it != _cache.constEnd())
        co_return it.value();

    bool read = false;
    const QByteArray data = _assets.load(assetRelative(assetPath), &read);
    if (!read)
        co_return std::nullopt;
    QString svg = QString::fromUtf8(data);

    if (svg.contains(QLatin1String("currentColor"))) {
        const QString text =
            paletteHex.value(QStringLiteral("color-text-primary"), QStringLiteral("#000000"));
        svg.replace(QLatin1String("fill=\"currentColor\""), QStringLiteral("fill=\"%1\"").arg(text));
        svg.replace(QLatin1String("stroke=\"currentColor\""), QStringLiteral("stroke=\"%1\"").arg(text));
    }
    svg = _safeReplace(svg, colors);
    _cache.insert(key, svg);
    co_return svg;
}

QString IconStyleManager::_safeReplace(QString svg, const OrderedMap<QString>& colors) {
    for (const auto& [name, colour] : colors) {
        const QString variable = QStringLiteral("var(--") + name + QLatin1Char(')');
        if (!svg.contains(variable))
            continue;
        svg = replaceInAttributes(svg, QStringLiteral("fill|stroke"), variable, colour);
        svg = replaceInAttributes(svg, QStringLiteral("style"), variable, colour);
    }
    return svg;
}

void IconStyleManager::onPaletteChanged() {
    ++_version;
    _cache.clear();
}

const Provider<IconStyleManager>
    iconStyleManagerProvider(QStringLiteral("iconStyleManagerProvider"), [](Registry& registry) {
        auto* manager = new IconStyleManager(*registry.read(assetLoaderProvider));
        auto* hex = registry.read(currentPaletteHexProvider);
        QObject::connect(hex, &HolderBase::changed, manager, &IconStyleManager::onPaletteChanged);
        return manager;
    });
