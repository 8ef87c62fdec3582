#include "core/richtext/pdf_export.h"

#include "core/utils/html_resources.h"
#include "core/utils/html_sanitizer.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
class DataOnlyDocument final : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    // Qt's image handler reads a file path by itself when a resource comes back empty, so
    // anything refused here still answers with an image: an empty one. Pictures are decoded
    // only as raster data: images with their declared format forced and their size capped (an
    // SVG, or a PNG that is really something else, is never decoded).
    QVariant loadResource(int type, const QUrl& name) override {
        if (type == QTextDocument::ImageResource) {
            const std::optional<QImage> image = HtmlSanitizer::decodeRasterDataImage(name.toString());
            return image ? QVariant(*image) : QVariant(placeholder());
        }
        const std::optional<QByteArray> payload = HtmlResources::decodeDataUrl(name);
        return payload ? QVariant(*payload) : QVariant();
    }

private:
    static QImage placeholder() {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    }
};

// Images that are not inline raster data are taken out before printing: they could not be
// shown anyway, and their empty stand-ins would only add blank objects to the file. The pictures
// that stay are decoded once here and handed to the document.
void removeOutsideImages(QTextDocument& document) {
    QList<int> positions;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            const QString name = fragment.charFormat().toImageFormat().name();
            if (const std::optional<QImage> image = HtmlSanitizer::decodeRasterDataImage(name)) {
                document.addResource(QTextDocument::ImageResource, QUrl(name), *image);
                continue;
            }
            for (int i = 0; i < fragment.length(); ++i)
                positions.prepend(fragment.position() + i);
        }
    }
    QTextCursor cursor(&document);
    for (const int position : positions) {
        cursor.setPosition(position);
        cursor.deleteChar();
    }
}

} // namespace

QByteArray htmlToPdf(const QString& html, const QString& title) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tolvane"));

        DataOnlyDocument document;
        // Body text at the 16 px a browser would use, whatever the application font is.
        QFont font = document.defaultFont();
        font.setPixelSize(16);
        document.setDefaultFont(font);
        document.setHtml(html);
        removeOutsideImages(document);
        // A document with a page size of its own is printed as laid out, without the page
        // numbers QTextDocument adds otherwise. Its size is the printable area in 96-dpi pixels,
        // so a 16 px font prints at 16/96 inch.
        const QRectF area = writer.pageLayout().paintRect(QPageLayout::Point);
        document.setPageSize(QSizeF(area.width() * 96.0 / 72.0, area.height() * 96.0 / 72.0));
        document.print(&writer);
    }
    return bytes;
}
