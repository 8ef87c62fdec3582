#pragma once

#include <QPointer>
#include <QTextBrowser>

class Registry;
class UrlOpener;

// The one view for HTML that users or the server wrote (notes, pages, newsletters, release
// notes, public content). It loads nothing but inline data: addresses and the application's own
// assets: no local files, no relative or UNC paths, no network. Links never navigate inside the
// view; a click hands the address to the URL opener, which opens only web and mail addresses.
class SafeHtmlView : public QTextBrowser {
    Q_OBJECT

public:
    SafeHtmlView(UrlOpener* opener, QWidget* parent = nullptr);
    explicit SafeHtmlView(Registry& registry, QWidget* parent = nullptr);

    // Shows the HTML with a style sheet for its elements.
    void setStyledHtml(const QString& html, const QString& styleSheet);

    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    void onAnchorClicked(const QUrl& url);

    QPointer<UrlOpener> m_opener;
};
