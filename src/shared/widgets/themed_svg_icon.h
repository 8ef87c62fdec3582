#pragma once

#include "core/managers/icon_style_manager.h"
#include "core/providers/registry.h"
#include "core/providers/theme_palette.h"

#include <QWidget>
#include <optional>

class QPushButton;
class QSvgRenderer;

// An SVG icon asset drawn in the colours of the current palette (see IconStyleManager for how
// its colour variables are bound). Reloads whenever the palette, its style, its overrides or
// its asset change; takes no space until its first load has arrived.
class ThemedSvgIcon : public QWidget {
    Q_OBJECT

public:
    ThemedSvgIcon(Registry& registry, const QString& assetPath, std::optional<qreal> size = std::nullopt,
                  std::optional<ColorOverrides> colorOverrides = std::nullopt,
                  std::optional<QString> styleName = std::nullopt, QWidget* parent = nullptr);

    QString assetPath() const { return _assetPath; }
    void setAssetPath(const QString& path);
    void setSize(std::optional<qreal> size);
    void setColorOverrides(std::optional<ColorOverrides> overrides);
    void setStyleName(std::optional<QString> styleName);

    // The recoloured SVG text on screen; empty until the first load arrives.
    QString svgText() const { return _svg.value_or(QString()); }
    // How many loads this icon has started (a rebuild with unchanged inputs starts none).
    int loadCount() const { return _loadCount; }
    qreal iconSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void loaded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QCoro::Task<> load(QString assetPath, PaletteHex hex, std::optional<ColorOverrides> overrides,
                       std::optional<QString> styleName);

    Registry& _registry;
    IconStyleManager* _manager;
    QString _assetPath;
    std::optional<qreal> _size;
    std::optional<ColorOverrides> _overrides;
    std::optional<QString> _styleName;

    std::optional<QString> _svg;
    QSvgRenderer* _renderer;
    int _loadCount = 0;
    // Inputs of the last load started.
    bool _started = false;
    PaletteHex _lastHex;
    std::optional<QString> _lastStyle;
    QString _lastAsset;
    std::optional<ColorOverrides> _lastOverrides;
};

// A flat button that shows one themed SVG icon of the icon styles.
QPushButton* makeIconButton(Registry& registry, const QString& assetPath, const QString& styleName,
                            const QString& accessibleName, qreal size = 48, QWidget* parent = nullptr);
