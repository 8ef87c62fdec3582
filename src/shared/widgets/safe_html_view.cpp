#include "shared/widgets/safe_html_view.h"

#include "core/platform/url_opener.h"
#include "core/providers/registry.h"
#include "core/utils/asset_loader.h"
#include "core/utils/html_resources.h"
#include "core/utils/html_sanitizer.h"

#include <QImage>

SafeHtmlView::SafeHtmlView(UrlOpener* opener, QWidget* parent)
    : QTextBrowser(parent)
    , m_opener(opener) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // A word of thousands of letters wraps instead of widening the layout without end.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    connect(this, &QTextBrowser::anchorClicked, this, &SafeHtmlView::onAnchorClicked);
}

SafeHtmlView::SafeHtmlView(Registry& registry, QWidget* parent)
    : SafeHtmlView(registry.read(urlOpenerProvider), parent) {
}

void SafeHtmlView::setStyledHtml(const QString& html, const QString& styleSheet) {
    document()->setDefaultStyleSheet(styleSheet);
    setHtml(html);
}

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

void SafeHtmlView::setHtml(const QString& html) {
    const SafeHtml safe = HtmlSanitizer::sanitize(html);
    m_images.clear();
    for (auto it = safe.images.constBegin(); it != safe.images.constEnd(); ++it)
        m_images.insert(it.key().path(), it.value());
    QTextBrowser::setHtml(safe.html);
}

QVariant SafeHtmlView::loadResource(int type, const QUrl& name) {
    const QString internal = internalPath(name);
    if (type == QTextDocument::ImageResource) {
        if (const auto found = m_images.constFind(internal); found != m_images.constEnd())
            return found.value();
    }
    std::optional<QByteArray> bytes;
    // The application's own assets, under their internal name or their own.
    QUrl asset = name;
    if (internal.startsWith(HtmlSanitizer::kAssetPathPrefix))
        asset = QUrl(QStringLiteral("asset:") + internal.mid(HtmlSanitizer::kAssetPathPrefix.size()));
    if (const std::optional<QString> path = HtmlResources::assetPath(asset)) {
        bool ok = false;
        const QByteArray loaded = AssetLoader::instance().load(*path, &ok);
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

void SafeHtmlView::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
    // The view shows only the HTML it is given; an address never replaces it.
    Q_UNUSED(name)
    Q_UNUSED(type)
}

void SafeHtmlView::onAnchorClicked(const QUrl& url) {
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment()) {
        scrollToAnchor(url.fragment());
        return;
    }
    if (m_opener)
        m_opener->open(url);
}
