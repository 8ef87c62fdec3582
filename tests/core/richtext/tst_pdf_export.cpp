#include "core/richtext/pdf_export.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

namespace {
QByteArray pngBytes() {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool hasImage(const QByteArray& pdf) {
    return pdf.contains("/Subtype /Image") || pdf.contains("/Subtype/Image");
}
} // namespace

class PdfExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A note's page may show inline images but must never make the export read a local file.
    void onlyInlineImagesAreLoaded() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("secret.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes());
        file.close();

        const QString inlineImage = QStringLiteral("<p><img src=\"data:image/png;base64,") +
                                    QString::fromLatin1(pngBytes().toBase64()) + QStringLiteral("\"></p>");
        QVERIFY(hasImage(htmlToPdf(inlineImage)));
        QVERIFY(
            !hasImage(htmlToPdf(QStringLiteral("<p><img src=\"file://") + path + QStringLiteral("\"></p>"))));
        QVERIFY(!hasImage(htmlToPdf(QStringLiteral("<p><img src=\"") + path + QStringLiteral("\"></p>"))));
        QVERIFY(!hasImage(htmlToPdf(QStringLiteral("<p><img src=\"secret.png\"></p>"))));
    }

    // Inline pictures are decoded only as the raster format they declare: an SVG (whose renderer
    // follows references of its own) or bytes that are not the declared format print nothing.
    void onlyRasterDataImagesAreDecoded_data() {
        QTest::addColumn<QString>("src");
        const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
                               "<rect width='40' height='40' fill='red'/></svg>";
        QTest::newRow("svg") << QStringLiteral("data:image/svg+xml;base64,") +
                                    QString::fromLatin1(svg.toBase64());
        QTest::newRow("svg claiming png")
            << QStringLiteral("data:image/png;base64,") + QString::fromLatin1(svg.toBase64());
        QTest::newRow("png claiming gif")
            << QStringLiteral("data:image/gif;base64,") + QString::fromLatin1(pngBytes().toBase64());
    }
    void onlyRasterDataImagesAreDecoded() {
        QFETCH(QString, src);
        QVERIFY(!hasImage(htmlToPdf(QStringLiteral("<p>x<img src=\"") + src + QStringLiteral("\"></p>"))));
    }

    void thePageIsA4() {
        const QByteArray pdf = htmlToPdf(QStringLiteral("<p>hello</p>"), QStringLiteral("t"));
        QVERIFY(pdf.startsWith("%PDF-"));
        // 595.28 x 841.89 points, which the writer rounds to whole points.
        QVERIFY(pdf.contains("/MediaBox [0 0 595") && (pdf.contains(" 841") || pdf.contains(" 842")));
    }
};

TOLVANE_TEST_MAIN(PdfExportTest)
#include "tst_pdf_export.moc"
