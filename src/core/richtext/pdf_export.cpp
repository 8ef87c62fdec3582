#include "core/richtext/pdf_export.h"

#include "core/utils/html_resources.h"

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
    // anything refused here still answers with an image: an empty one.
    QVariant loadResource(int type, const QUrl& name) override {
        const std::optional<QByteArray> payload = HtmlResources::decodeDataUrl(name);
        if (type == QTextDocument::ImageResource) {
            const QImage image = payload ? QImage::fromData(*payload) : QImage();
            return image.isNull() ? QVariant(placeholder()) : QVariant(image);
        }
        return payload ? QVariant(*payload) : QVariant();
    }

private:
    static QImage placeholder() {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    }
};

// Images whose address is not inline data are taken out before printing: they could not be
// shown anyway, and their empty stand-ins would only add blank objects to the file.
void removeOutsideImages(QTextDocument& document) {
    QList<int> positions;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat() &&
                !HtmlResources::decodeDataUrl(QUrl(fragment.charFormat().toImageFormat().name()))) {
                for (int i = 0; i < fragment.length(); ++i)
                    positions.prepend(fragment.position() + i);
            }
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
