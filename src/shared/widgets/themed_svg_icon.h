#pragma once

#include "core/managers/icon_style_manager.h"
#include "core/providers/registry.h"
#include "core/providers/theme_palette.h"

#include <QWidget>
#include <optional>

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

    QString assetPath() const { return m_assetPath; }
    void setAssetPath(const QString& path);
    void setSize(std::optional<qreal> size);
    void setColorOverrides(std::optional<ColorOverrides> overrides);
    void setStyleName(std::optional<QString> styleName);

    // The recoloured SVG text on screen; empty until the first load arrives.
    QString svgText() const { return m_svg.value_or(QString()); }
    // How many loads this icon has started (a rebuild with unchanged inputs starts none).
    int loadCount() const { return m_loadCount; }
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

    Registry& m_registry;
    IconStyleManager* m_manager;
    QString m_assetPath;
    std::optional<qreal> m_size;
    std::optional<ColorOverrides> m_overrides;
    std::optional<QString> m_styleName;

    std::optional<QString> m_svg;
    QSvgRenderer* m_renderer;
    int m_loadCount = 0;
    // Inputs of the last load started.
    bool m_started = false;
    PaletteHex m_lastHex;
    std::optional<QString> m_lastStyle;
    QString m_lastAsset;
    std::optional<ColorOverrides> m_lastOverrides;
};
