/*
 * Recolours SVG icons by plain text replacement and keeps the results. getColoredSvg() layers
 * palette, style aliases and caller overrides into one colour map, looks that map up in the cache
 * by digest, and on a miss reads the asset, settles currentColor and hands the rest to
 * _safeReplace(). The styles come from a configuration file whose loading the constructor starts.
 * The provider connects palette changes to onPaletteChanged(), which empties the cache.
 */
#include "core/managers/icon_style_manager.h"

#include "core/managers/style_config.h"
#include "core/providers/theme_provider.h"
#include "core/utils/asset_loader.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"

#include <QColor>
#include <QCryptographicHash>
#include <QHash>
#include <algorithm>
#include <initializer_list>

namespace {
// Icons are named by their path in the application's tree ("assets/icons/...").
QString assetRelative(const QString& path) {
    static const QString prefix = QStringLiteral("assets/");
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

// Condenses a colour map into a short cache key part. The separator bytes keep neighbouring texts
// apart: without them the pairs "ab", "c" and "a", "bc" would feed the same bytes to the hash. The
// entries are hashed in the map's own order.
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

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Replaces `variable` by `colour` in the value of each attribute named in `names` (name="value",
// the name a whole word); one occurrence per value, the last one. A plain scan: a pattern would
// have to be compiled first, which costs far more than the scan of an icon.
QString replaceInAttributes(const QString& svg, std::initializer_list<QLatin1String> names,
                            const QString& variable, const QString& colour) {
    const QStringView text(svg);
    QString out;
    qsizetype copied = 0;
    // Walks from one =" to the next and copies the text in pieces. For <path fill="var(--a)"/> and
    // the variable var(--a), equals is 10, value 12 and found 0: the first 12 characters are
    // copied, the colour follows, and copied moves to 20, the closing quote.
    for (qsizetype equals = svg.indexOf(u"=\""); equals >= 0; equals = svg.indexOf(u"=\"", equals + 1)) {
        const bool named = std::any_of(names.begin(), names.end(), [&](QLatin1String name) {
            // Compares the text that ends right before the equals sign. The character before it
            // must not belong to a word, so "backfill" does not pass for "fill".
            const qsizetype start = equals - name.size();
            return start >= 0 && text.sliced(start, name.size()) == name &&
                   (start == 0 || !isWordCharacter(text.at(start - 1)));
        });
        if (!named)
            continue;
        const qsizetype value = equals + 2;
        const qsizetype close = svg.indexOf(QLatin1Char('"'), value);
        // A value without a closing quote ends the scan; the rest is copied unchanged below.
        if (close < 0)
            break;
        const qsizetype found = text.sliced(value, close - value).lastIndexOf(variable);
        if (found < 0)
            continue;
        out += text.sliced(copied, value + found - copied);
        out += colour;
        copied = value + found + variable.size();
        // The next attribute starts after this value.
        equals = close;
    }
    // Adds what follows the last replacement, which is the whole text when nothing was replaced.
    out += text.sliced(copied);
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
                          // An entry with a size or map of the wrong type is refused before
                          // anything of it is stored.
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
    // An unknown name falls back to a default IconStyle, whose size is 24.
    return _styles.value(*styleName, IconStyle{}).size;
}

QCoro::Task<std::optional<QString>> IconStyleManager::getColoredSvg(QString assetPath, PaletteHex paletteHex,
                                                                    std::optional<ColorOverrides> overrides,
                                                                    std::optional<QString> styleName) {
    // The order of the layers matters: palette first, then the style's aliases, then the caller's
    // overrides.
    OrderedMap<QString> colors = paletteHex;
    if (styleName && _styles.contains(*styleName)) {
        for (const auto& [variable, token] : _styles.value(*styleName).normalMap) {
            // Aliases are resolved against the untouched palette, not the map being built, so an
            // alias cannot lead to another alias and an override of a token does not reach the
            // aliases bound to it. A token the palette lacks adds nothing.
            if (const auto hex = paletteHex.value(token))
                colors.insert(variable, *hex);
        }
    }
    if (overrides) {
        for (const auto& [name, value] : *overrides)
            colors.insert(name, value);
    }

    // The key covers the path, the merged colours and the palette version. Nothing in this
    // coroutine suspends, so no palette change can come between making the key and storing the
    // result under it.
    const QString key =
        assetPath + QLatin1Char('-') + colorMapDigest(colors) + QLatin1Char('-') + QString::number(_version);
    if (auto it = _cache.constFind(key); it != _cache.constEnd())
        co_return it.value();

    // The flag tells an unreadable asset from an empty one. A failure is not cached, so the next
    // call tries the file again.
    bool read = false;
    const QByteArray data = _assets.load(assetRelative(assetPath), &read);
    if (!read)
        co_return std::nullopt;
    QString svg = QString::fromUtf8(data);

    if (svg.contains(QLatin1String("currentColor"))) {
        const QString text =
            paletteHex.value(QStringLiteral("color-text-primary"), QStringLiteral("#000000"));
        // Only these exact attribute forms are replaced; currentColor inside a style value stays
        // as it is.
        svg.replace(QLatin1String("fill=\"currentColor\""), QStringLiteral("fill=\"%1\"").arg(text));
        svg.replace(QLatin1String("stroke=\"currentColor\""), QStringLiteral("stroke=\"%1\"").arg(text));
    }
    svg = _safeReplace(svg, colors);
    _cache.insert(key, svg);
    co_return svg;
}

QString IconStyleManager::_safeReplace(QString svg, const OrderedMap<QString>& colors) {
    for (const auto& [name, colour] : colors) {
        // The closing bracket is part of the search text, so color-primary-5 cannot match the
        // beginning of color-primary-50.
        const QString variable = QStringLiteral("var(--") + name + QLatin1Char(')');
        // Most icons name few of the palette's variables; this test spares the others a rebuild of
        // the text.
        if (!svg.contains(variable))
            continue;
        svg = replaceInAttributes(
            svg, {QLatin1String("fill"), QLatin1String("stroke"), QLatin1String("style")}, variable, colour);
    }
    return svg;
}

void IconStyleManager::onPaletteChanged() {
    // The version is part of each cache key, so results made before and after a change never share
    // one; clearing frees the old texts.
    ++_version;
    _cache.clear();
}

const Provider<IconStyleManager>
    iconStyleManagerProvider(QStringLiteral("iconStyleManagerProvider"), [](Registry& registry) {
        auto* manager = new IconStyleManager(*registry.read(assetLoaderProvider));
        auto* hex = registry.read(currentPaletteHexProvider);
        // With the manager as the receiver, the connection ends when it is destroyed.
        QObject::connect(hex, &HolderBase::changed, manager, &IconStyleManager::onPaletteChanged);
        return manager;
    });

ColorOverrides chosenMarkColors(const QColor& ground, const QColor& colour) {
    // The icons lay their fill at half strength.
    constexpr double fillOpacity = 0.5;
    // The line colour is settled first because the fill is worked out from it. Both primary tokens
    // get the same fill, so an icon may use either for its surface.
    const QColor line = readableOn(ground, colour, 3.0);
    const QString fill = ColorToHex::toHex(fillUnderLines(ground, line, line, fillOpacity));
    return {{QStringLiteral("color-primary-700"), fill},
            {QStringLiteral("color-primary-600"), fill},
            {QStringLiteral("color-text-primary"), ColorToHex::toHex(line)}};
}
