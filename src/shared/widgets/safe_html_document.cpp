#include "shared/widgets/safe_html_document.h"

#include "core/utils/asset_loader.h"
#include "core/utils/html_resources.h"
#include "core/utils/html_sanitizer.h"

namespace {
// The path of an internal image name as the text engine asks for it: as written ("qrc:/...") or
// as the resource path it made of it while looking for "@2x" variants (":/...").
QString internalPath(const QUrl& name) {
    if (name.scheme() == HtmlSanitizer::kImageScheme)
        return name.path();
    if (name.scheme().isEmpty() && name.path().startsWith(QLatin1String(":/")))
        return name.path().mid(1);
    return QString();
}
} // namespace

namespace SafeHtmlResources {
QVariant load(int type, const QUrl& name, const QHash<QString, QImage>& images) {
    const QString internal = internalPath(name);
    if (type == QTextDocument::ImageResource) {
        if (const auto found = images.constFind(internal); found != images.constEnd())
            return found.value();
    }
    std::optional<QByteArray> bytes;
    // The application's own assets, under their internal name or their own.
    QUrl asset = name;
    if (internal.startsWith(HtmlSanitizer::kAssetPathPrefix))
        asset = QUrl(QStringLiteral("asset:") + internal.mid(HtmlSanitizer::kAssetPathPrefix.size()));
    if (const std::optional<QString> path = HtmlResources::assetPath(asset)) {
        bool ok = false;
        const QByteArray loaded = AssetLoader::forDrawing().load(*path, &ok);
        if (ok)
            bytes = loaded;
    }
    if (type == QTextDocument::ImageResource) {
        // An image that cannot be shown must still be an image: for anything else the text
        // engine tries the address as a file name on disk by itself.
        const QImage image = bytes ? QImage::fromData(*bytes) : QImage();
        if (!image.isNull())
            return image;
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
    // Never a null value: the document would then read the address from disk by itself.
    return bytes.value_or(QByteArray());
}
} // namespace SafeHtmlResources

void SafeHtmlDocument::setSafeHtml(const QString& html, const QString& styleSheet) {
    const SafeHtml safe = HtmlSanitizer::sanitize(html);
    _images.clear();
    for (auto it = safe.images.constBegin(); it != safe.images.constEnd(); ++it)
        _images.insert(it.key().path(), it.value());
    setDefaultStyleSheet(styleSheet);
    QTextDocument::setHtml(safe.html);
}

QVariant SafeHtmlDocument::loadResource(int type, const QUrl& name) {
    return SafeHtmlResources::load(type, name, _images);
}
