#include "shared/widgets/safe_html_view.h"

#include "core/platform/url_opener.h"
#include "core/providers/registry.h"
#include "core/utils/asset_loader.h"
#include "core/utils/html_resources.h"

#include <QImage>

SafeHtmlView::SafeHtmlView(UrlOpener* opener, QWidget* parent)
    : QTextBrowser(parent)
    , m_opener(opener) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &SafeHtmlView::onAnchorClicked);
}

SafeHtmlView::SafeHtmlView(Registry& registry, QWidget* parent)
    : SafeHtmlView(registry.read(urlOpenerProvider), parent) {
}

void SafeHtmlView::setStyledHtml(const QString& html, const QString& styleSheet) {
    document()->setDefaultStyleSheet(styleSheet);
    setHtml(html);
}

QVariant SafeHtmlView::loadResource(int type, const QUrl& name) {
    std::optional<QByteArray> bytes = HtmlResources::decodeDataUrl(name);
    if (!bytes) {
        if (const std::optional<QString> asset = HtmlResources::assetPath(name)) {
            bool ok = false;
            const QByteArray loaded = AssetLoader::instance().load(*asset, &ok);
            if (ok)
                bytes = loaded;
        }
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
