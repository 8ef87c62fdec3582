#include "core/richtext/pdf_export.h"

#include "core/utils/html_resources.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace {
class DataOnlyDocument final : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        const std::optional<QByteArray> payload = HtmlResources::decodeDataUrl(name);
        if (!payload)
            return QVariant();
        if (type == QTextDocument::ImageResource) {
            const QImage image = QImage::fromData(*payload);
            return image.isNull() ? QVariant() : QVariant(image);
        }
        return QVariant(*payload);
    }
};
} // namespace

QByteArray htmlToPdf(const QString& html, const QString& title) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                         QPageLayout::Millimeter));
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tolvane"));

        DataOnlyDocument document;
        document.setHtml(html);
        // A document with a page size of its own is printed as laid out, without the page
        // numbers QTextDocument adds otherwise. Its size is the printable area in 96-dpi pixels,
        // so a 16 px font prints at 16/96 inch.
        const QRectF area = writer.pageLayout().paintRect(QPageLayout::Point);
        document.setPageSize(QSizeF(area.width() * 96.0 / 72.0, area.height() * 96.0 / 72.0));
        document.print(&writer);
    }
    return bytes;
}
