#pragma once

#include "core/providers/registry.h"
#include "core/providers/theme_palette.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>
#include <qcorotask.h>

class AssetLoader;

// An icon style of config/icon_styles.json: its size and the binding of the icon's colour
// variables to palette tokens.
struct IconStyle {
    qreal size = 24;
    OrderedMap<QString> normalMap;
};

using ColorOverrides = OrderedMap<QString>;

// The colours of a two-tone icon (lines in color-text-primary over a half-strength fill of
// color-primary-700) drawn as a chosen mark in one colour on `ground`: its lines in `colour`, as
// far as they read (3:1) on the ground, over a softer fill of it that they read on too.
ColorOverrides chosenMarkColors(const QColor& ground, const QColor& colour);

// Recolours SVG icon assets for the current palette. An icon names its colours as CSS variables
// (var(--color-primary-500)) in fill, stroke and style attributes, or as currentColor; the
// variables become the palette's hex colours, the icon style's aliases and the caller's
// overrides. Results are cached until the palette changes.
class IconStyleManager final : public QObject {
    Q_OBJECT

public:
    explicit IconStyleManager(const AssetLoader& assets, QObject* parent = nullptr);

    QCoro::Task<> _loadConfig();

    // The style's size; 24 for no or an unknown style (also while the file is loading).
    qreal sizeFor(const std::optional<QString>& styleName) const;
    // The recoloured SVG text of an asset ("assets/icons/..."); nullopt when it cannot be read.
    QCoro::Task<std::optional<QString>> getColoredSvg(QString assetPath, PaletteHex paletteHex,
                                                      std::optional<ColorOverrides> overrides,
                                                      std::optional<QString> styleName);
    static QString _safeReplace(QString svg, const OrderedMap<QString>& colors);

    void onPaletteChanged();
    int version() const { return _version; }
    qsizetype cacheSize() const { return _cache.size(); }

private:
    const AssetLoader& _assets;
    QHash<QString, IconStyle> _styles;
    QHash<QString, QString> _cache;
    int _version = 0;
};

// Built on first read; follows every change of the palette hex map.
extern const Provider<IconStyleManager> iconStyleManagerProvider;
