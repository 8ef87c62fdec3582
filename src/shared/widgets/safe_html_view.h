#pragma once

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QTextBrowser>

class Registry;
class UrlOpener;

// The one view for HTML that users or the server wrote (notes, pages, newsletters, release
// notes, public content). The HTML is rebuilt by HtmlSanitizer before the text engine sees it,
// so hostile documents (deep nesting, huge sizes, SVG or remote images) can neither crash nor
// freeze the view. It loads nothing but the images decoded from inline data: addresses and the
// application's own assets: no local files, no relative or UNC paths, no network, not even a
// probe for "@2x" variants on disk. Links never navigate inside the view; a click hands the
// address to the URL opener, which opens only web and mail addresses.
class SafeHtmlView : public QTextBrowser {
    Q_OBJECT

public:
    SafeHtmlView(UrlOpener* opener, QWidget* parent = nullptr);
    explicit SafeHtmlView(Registry& registry, QWidget* parent = nullptr);

    // Shows the HTML (rebuilt safely) with a style sheet for its elements.
    void setStyledHtml(const QString& html, const QString& styleSheet);
    // The colour of the text that the HTML does not colour itself. A document's style sheet
    // cannot give it: a "body { color }" rule colours no paragraph, which keeps the view's own
    // text colour. This sets that one.
    void setTextColor(const QColor& color);
    // Hides QTextEdit::setHtml, so that no caller hands the engine unchecked HTML.
    void setHtml(const QString& html);

    QVariant loadResource(int type, const QUrl& name) override;

    // Off by default. On, pictures at web addresses are kept as empty places (remoteImages())
    // that the owner may fill with pictures it fetched through a safe loader.
    void setKeepsRemoteImages(bool keep) { _keepRemoteImages = keep; }
    // The web addresses of the pictures of the HTML shown, by internal name.
    const QHash<QUrl, QUrl>& remoteImages() const { return _remoteImages; }
    // Shows the picture in the place of a remote image of the HTML shown.
    void setRemoteImage(const QUrl& name, const QImage& image);

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    void onAnchorClicked(const QUrl& url);

    QPointer<UrlOpener> _opener;
    // The pictures of the HTML shown, by the path of their internal names.
    QHash<QString, QImage> _images;
    QHash<QUrl, QUrl> _remoteImages;
    bool _keepRemoteImages = false;
};
