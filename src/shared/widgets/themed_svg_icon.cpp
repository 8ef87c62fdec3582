#include "shared/widgets/themed_svg_icon.h"

#include "core/providers/theme_provider.h"
#include "core/utils/spawn.h"

#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>

ThemedSvgIcon::ThemedSvgIcon(Registry& registry, const QString& assetPath, std::optional<qreal> size,
                             std::optional<ColorOverrides> colorOverrides, std::optional<QString> styleName,
                             QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_manager(registry.read(iconStyleManagerProvider))
    , m_assetPath(assetPath)
    , m_size(size)
    , m_overrides(std::move(colorOverrides))
    , m_styleName(std::move(styleName))
    , m_renderer(new QSvgRenderer(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(registry.read(currentPaletteHexProvider), &HolderBase::changed, this, &ThemedSvgIcon::rebuild);
    rebuild();
}

void ThemedSvgIcon::setAssetPath(const QString& path) {
    m_assetPath = path;
    rebuild();
}

void ThemedSvgIcon::setSize(std::optional<qreal> size) {
    m_size = size;
    updateGeometry();
    update();
}

void ThemedSvgIcon::setColorOverrides(std::optional<ColorOverrides> overrides) {
    m_overrides = std::move(overrides);
    rebuild();
}

void ThemedSvgIcon::setStyleName(std::optional<QString> styleName) {
    m_styleName = std::move(styleName);
    rebuild();
}

qreal ThemedSvgIcon::iconSize() const {
    return m_size.value_or(m_manager->sizeFor(m_styleName));
}

QSize ThemedSvgIcon::sizeHint() const {
    if (!m_svg)
        return QSize(0, 0);
    const int side = qRound(iconSize());
    return QSize(side, side);
}

void ThemedSvgIcon::rebuild() {
    const PaletteHex& hex = m_registry.read(currentPaletteHexProvider)->state();
    const bool needed = !m_svg || !m_started || !(hex == m_lastHex) || m_styleName != m_lastStyle ||
                        m_assetPath != m_lastAsset || m_overrides != m_lastOverrides;
    if (!needed)
        return;
    m_started = true;
    m_lastHex = hex;
    m_lastStyle = m_styleName;
    m_lastAsset = m_assetPath;
    m_lastOverrides = m_overrides;
    ++m_loadCount;
    spawn(load(m_assetPath, hex, m_overrides, m_styleName), QStringLiteral("ThemedSvgIcon.load"));
}

QCoro::Task<> ThemedSvgIcon::load(QString assetPath, PaletteHex hex, std::optional<ColorOverrides> overrides,
                                  std::optional<QString> styleName) {
    QPointer<ThemedSvgIcon> self(this);
    IconStyleManager* manager = m_manager;
    const std::optional<QString> svg = co_await manager->getColoredSvg(assetPath, hex, overrides, styleName);
    if (!self || !svg)
        co_return;
    const bool first = !m_svg;
    m_svg = svg;
    m_renderer->load(svg->toUtf8());
    if (first)
        updateGeometry();
    update();
    Q_EMIT loaded();
}

void ThemedSvgIcon::paintEvent(QPaintEvent*) {
    if (!m_svg || !m_renderer->isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = iconSize();
    const QRectF target((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    m_renderer->render(&painter, target);
}
