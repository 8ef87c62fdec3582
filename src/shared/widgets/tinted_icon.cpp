/*
 * Renders an SVG asset at device-pixel size, recolours it through its own coverage and keeps the
 * pixmap in a cache shared by all calls. A failed load leaves the image transparent, and that
 * blank pixmap is cached too.
 */
#include "shared/widgets/tinted_icon.h"

#include "core/utils/asset_loader.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

QPixmap tintedIcon(const QString& assetPath, const QColor& color, int size, qreal devicePixelRatio) {
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(assetPath, color.name(QColor::HexArgb))
                            .arg(size)
                            .arg(devicePixelRatio);
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return found.value();
    // A size of 16 at ratio 1.25 becomes 20 pixels; the minimum of 1 keeps the image paintable
    // when the size is zero.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bool ok = false;
    const QByteArray svg = AssetLoader::forDrawing().load(assetPath, &ok);
    if (ok) {
        QSvgRenderer renderer(svg);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // Tested before the insert, so the cache peaks at 513 pixmaps and is then emptied whole.
    if (cache.size() > 512)
        cache.clear();
    cache.insert(key, pixmap);
    return pixmap;
}
