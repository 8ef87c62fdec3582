#include "shared/widgets/safe_html_view.h"
#include "support/fake_platform.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

namespace {
QByteArray pngBytes() {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The name of the first image in the document, empty when it holds none.
QString firstImageName(QTextDocument* document) {
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                return format.toImageFormat().name();
        }
    }
    return QString();
}

// The image the document shows for an address after showing it, null when nothing was loaded.
QImage shownImage(SafeHtmlView& view, const QString& address) {
    view.setHtml(QStringLiteral("<p>x<img src=\"%1\" width=\"4\" height=\"4\"></p>").arg(address));
    view.resize(200, 100);
    view.grab(); // lays the document out, which asks for the image
    const QString name = firstImageName(view.document());
    if (name.isEmpty())
        return QImage();
    // The address never reaches the document: images go by internal names only.
    if (name == address)
        return QImage(QSize(4, 4), QImage::Format_ARGB32);
    const QVariant resource = view.document()->resource(QTextDocument::ImageResource, QUrl(name));
    if (resource.userType() == QMetaType::QImage)
        return resource.value<QImage>();
    if (resource.userType() == QMetaType::QPixmap)
        return resource.value<QPixmap>().toImage();
    return QImage::fromData(resource.toByteArray());
}

// The centre of the first character of the text in the view's viewport.
QPoint positionOf(SafeHtmlView& view, const QString& text) {
    const int at = view.document()->toPlainText().indexOf(text);
    QTextCursor cursor(view.document());
    cursor.setPosition(at + 1);
    return view.cursorRect(cursor).center();
}
} // namespace

class SafeHtmlViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsInlineDataAndOwnAssets() {
        FakeUrlOpener opener;
        SafeHtmlView view(&opener);
        const QString data =
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes().toBase64());
        QCOMPARE(shownImage(view, data).size(), QSize(4, 4));
        const QVariant asset = view.loadResource(QTextDocument::ImageResource,
                                                 QUrl(QStringLiteral("asset:icons/ui/icon-zap.svg")));
        QVERIFY(asset.value<QImage>().width() > 1);
    }

    void refusesLocalFilesAndRelativeAndUncPaths_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("file address") << QStringLiteral("file://%1/secret.png");
        QTest::newRow("absolute path") << QStringLiteral("%1/secret.png");
        QTest::newRow("relative path") << QStringLiteral("secret.png");
        QTest::newRow("dot-relative path") << QStringLiteral("./secret.png");
        QTest::newRow("UNC path") << QStringLiteral("//localhost%1/secret.png");
        QTest::newRow("UNC file address") << QStringLiteral("file://localhost%1/secret.png");
        QTest::newRow("asset escaping its folder")
            << QStringLiteral("asset:../../../../../../..%1/secret.png");
    }

    void refusesLocalFilesAndRelativeAndUncPaths() {
        QFETCH(QString, address);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("secret.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes());
        file.close();
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        FakeUrlOpener opener;
        SafeHtmlView view(&opener);
        // Even with the document's own address pointing into the folder, nothing is read.
        view.document()->setMetaInformation(
            QTextDocument::DocumentUrl,
            QUrl::fromLocalFile(dir.filePath(QStringLiteral("page.html"))).toString());
        const QString filled = address.contains(QLatin1String("%1")) ? address.arg(dir.path()) : address;
        const QImage image = shownImage(view, filled);
        QDir::setCurrent(previous);
        QVERIFY2(image.size() != QSize(4, 4), qPrintable(filled));
        QVERIFY(view.loadResource(QTextDocument::StyleSheetResource, QUrl(filled)).toByteArray().isEmpty());
    }

    void neverReachesTheNetwork() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&server, &QTcpServer::newConnection, this, [&] { ++connections; });
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
        FakeUrlOpener opener;
        SafeHtmlView view(&opener);
        view.setHtml(QStringLiteral("<link rel=\"stylesheet\" href=\"%1style.css\">"
                                    "<p style=\"background-image: url(%1bg.png)\">x<img src=\"%1a.png\">"
                                    "<img src=\"//127.0.0.1:%2/b.png\"></p>")
                         .arg(base)
                         .arg(server.serverPort()));
        view.resize(300, 200);
        view.show();
        view.grab();
        view.setSource(QUrl(base + QStringLiteral("page.html")));
        // A fetch would show as a connection on a real socket; nothing else shows that none was
        // made, so the wait gives one the time to.
        QTest::qWait(200);
        QCOMPARE(connections, 0);
        QVERIFY(opener.opened.isEmpty());
    }

    void linkClicksGoToTheUrlOpener_data() {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << QStringLiteral("https://example.org/notes") << true;
        QTest::newRow("mailto") << QStringLiteral("mailto:team@example.org") << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("relative") << QStringLiteral("other.html") << false;
    }

    void linkClicksGoToTheUrlOpener() {
        QFETCH(QString, href);
        QFETCH(bool, opens);
        FakeUrlOpener opener;
        SafeHtmlView view(&opener);
        QVERIFY(!view.openLinks());
        QVERIFY(!view.openExternalLinks());
        view.setHtml(QStringLiteral("<p>before <a href=\"%1\">LINKTEXT</a> after</p>").arg(href));
        view.resize(400, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // A link that may not be opened either lost its address when the HTML was rebuilt or is
        // refused by the opener (with a warning); both leave nothing opened.
        if (!opens)
            QVERIFY(!view.toHtml().contains(href));
        const QString before = view.toHtml();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, positionOf(view, QStringLiteral("LINKTEXT")));
        QCOMPARE(opener.opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(opener.opened.constFirst(), QUrl(href));
        QCOMPARE(view.toHtml(), before);
    }
};

TOLVANE_TEST_MAIN(SafeHtmlViewTest)
#include "tst_safe_html_view.moc"
