/*
 * Loads an SVG as recoloured text, without blocking the interface, and paints it as a centred
 * square. Palette changes and the setters for asset, overrides and style meet in rebuild, which
 * starts a load only if something differs from the last one started or nothing has arrived yet.
 * The load coroutine waits for the icon style manager, hands the text to the renderer, asks for a
 * repaint and emits loaded. A size change needs no load, because the vector image is scaled while
 * painting. The button helper wraps such an icon in a flat, accessible button.
 */
#include "shared/widgets/themed_svg_icon.h"

#include "core/providers/theme_provider.h"
#include "core/utils/spawn.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSvgRenderer>

ThemedSvgIcon::ThemedSvgIcon(Registry& registry, const QString& assetPath, std::optional<qreal> size,
                             std::optional<ColorOverrides> colorOverrides, std::optional<QString> styleName,
                             QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _manager(registry.read(iconStyleManagerProvider))
    , _assetPath(assetPath)
    , _size(size)
    , _overrides(std::move(colorOverrides))
    , _styleName(std::move(styleName))
    , _renderer(new QSvgRenderer(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(registry.read(currentPaletteHexProvider), &HolderBase::changed, this, &ThemedSvgIcon::rebuild);
    rebuild();
}

void ThemedSvgIcon::setAssetPath(const QString& path) {
    _assetPath = path;
    rebuild();
}

void ThemedSvgIcon::setSize(std::optional<qreal> size) {
    _size = size;
    updateGeometry();
    update();
}

void ThemedSvgIcon::setColorOverrides(std::optional<ColorOverrides> overrides) {
    _overrides = std::move(overrides);
    rebuild();
}

void ThemedSvgIcon::setStyleName(std::optional<QString> styleName) {
    _styleName = std::move(styleName);
    rebuild();
}

// A size given by the caller wins; otherwise the icon style decides.
qreal ThemedSvgIcon::iconSize() const {
    return _size.value_or(_manager->sizeFor(_styleName));
}

QSize ThemedSvgIcon::sizeHint() const {
    if (!_svg)
        return QSize(0, 0);
    const int side = qRound(iconSize());
    return QSize(side, side);
}

// While no SVG has arrived, every call starts a load, so an icon whose load gave nothing is tried
// again at the next change. The last inputs are those of the load started, not of the one shown.
void ThemedSvgIcon::rebuild() {
    const PaletteHex& hex = _registry.read(currentPaletteHexProvider)->state();
    const bool needed = !_svg || !_started || !(hex == _lastHex) || _styleName != _lastStyle ||
                        _assetPath != _lastAsset || _overrides != _lastOverrides;
    if (!needed)
        return;
    _started = true;
    _lastHex = hex;
    _lastStyle = _styleName;
    _lastAsset = _assetPath;
    _lastOverrides = _overrides;
    ++_loadCount;
    // The arguments are copied into the coroutine, since hex refers to the provider's state, which
    // may change while the load waits.
    spawn(load(_assetPath, hex, _overrides, _styleName), QStringLiteral("ThemedSvgIcon.load"));
}

QCoro::Task<> ThemedSvgIcon::load(QString assetPath, PaletteHex hex, std::optional<ColorOverrides> overrides,
                                  std::optional<QString> styleName) {
    // The widget can be destroyed during the wait, so after it no member may be touched before
    // self is checked.
    QPointer<ThemedSvgIcon> self(this);
    IconStyleManager* manager = _manager;
    const std::optional<QString> svg = co_await manager->getColoredSvg(assetPath, hex, overrides, styleName);
    // With no result the icon on screen stays as it was, and loaded is not emitted.
    if (!self || !svg)
        co_return;
    const bool first = !_svg;
    _svg = svg;
    _renderer->load(svg->toUtf8());
    // The first load turns the size hint from 0x0 into the icon's side, so the layout has to ask
    // again.
    if (first)
        updateGeometry();
    update();
    Q_EMIT loaded();
}

void ThemedSvgIcon::paintEvent(QPaintEvent*) {
    if (!_svg || !_renderer->isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = iconSize();
    // In a widget of 56 with an icon of 48 the offset is (56 - 48) / 2 = 4 on each side.
    const QRectF target((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    _renderer->render(&painter, target);
}

QPushButton* makeIconButton(Registry& registry, const QString& assetPath, const QString& styleName,
                            const QString& accessibleName, qreal size, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    // The extra 8 are the layout's margins of 4 on both sides: size 48 gives a button of 56. A
    // fraction is dropped, so 24.5 gives 32.
    button->setFixedSize(int(size) + 8, int(size) + 8);
    // The first rule takes the border away, so the second has to draw a mark for keyboard focus.
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; }"
                       "QPushButton:focus { border: 1px dashed palette(highlight); border-radius: 8px; }"));
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* icon = new ThemedSvgIcon(registry, assetPath, size, std::nullopt, styleName, button);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon, 0, Qt::AlignCenter);
    return button;
}
