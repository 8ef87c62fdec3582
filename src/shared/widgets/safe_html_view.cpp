#include "shared/widgets/safe_html_view.h"

#include "core/platform/url_opener.h"
#include "core/providers/registry.h"
#include "core/utils/html_sanitizer.h"
#include "shared/widgets/safe_html_document.h"

#include <QImage>

SafeHtmlView::SafeHtmlView(UrlOpener* opener, QWidget* parent)
    : QTextBrowser(parent)
    , _opener(opener) {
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

void SafeHtmlView::setTextColor(const QColor& color) {
    QPalette colours = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Text, color);
        colours.setColor(group, QPalette::WindowText, color);
    }
    setPalette(colours);
}

void SafeHtmlView::setHtml(const QString& html) {
    HtmlSanitizer::Limits limits;
    limits.keepRemoteImages = _keepRemoteImages;
    const SafeHtml safe = HtmlSanitizer::sanitize(html, limits);
    _images.clear();
    for (auto it = safe.images.constBegin(); it != safe.images.constEnd(); ++it)
        _images.insert(it.key().path(), it.value());
    _remoteImages = safe.remoteImages;
    QTextBrowser::setHtml(safe.html);
}

void SafeHtmlView::setRemoteImage(const QUrl& name, const QImage& image) {
    if (!_remoteImages.contains(name) || image.isNull())
        return;
    _images.insert(name.path(), image);
    // The document keeps what it was given first (an empty picture): it takes the new one and
    // lays its text out again around it.
    document()->addResource(QTextDocument::ImageResource, name, image);
    document()->markContentsDirty(0, document()->characterCount());
    viewport()->update();
}

QVariant SafeHtmlView::loadResource(int type, const QUrl& name) {
    return SafeHtmlResources::load(type, name, _images);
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
    if (_opener)
        _opener->open(url);
}
