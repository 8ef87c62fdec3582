#pragma once

#include <QHash>
#include <QImage>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

// The one resource rule of every view of HTML written by others: an image decoded from an
// inline data: address (handed over by HtmlSanitizer under its internal name) or one of the
// application's own assets; nothing else is ever read, from disk or from the network.
namespace SafeHtmlResources {
QVariant load(int type, const QUrl& name, const QHash<QString, QImage>& images);
} // namespace SafeHtmlResources

// A text document that holds HTML written by others under the same rules as SafeHtmlView, for
// drawing it without a view (the thumbnails of the pages tab).
class SafeHtmlDocument final : public QTextDocument {
    Q_OBJECT

public:
    using QTextDocument::QTextDocument;

    // Shows the HTML rebuilt by HtmlSanitizer, with a style sheet for its elements.
    void setSafeHtml(const QString& html, const QString& styleSheet = QString());

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QHash<QString, QImage> _images;
};
