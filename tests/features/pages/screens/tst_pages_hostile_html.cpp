// HTML written by others, shown by every view of this area: the page preview, a page card's
// thumbnail and the two public viewers. None may reach the network, read a local file, run a
// script or open a link other than a web or mail address.
#include "../page_view_fixture.h"
#include "core/managers/user_activity_logger.h"
#include "features/community/providers/public_content_provider.h"
#include "features/community/screens/public_note_viewer.h"
#include "features/community/screens/public_page_viewer.h"
#include "features/pages/screens/page_preview_screen.h"
#include "features/pages/widgets/page_card.h"
#include "shared/widgets/safe_html_view.h"
#include "support/api_fixture.h"
#include "support/memory_activity_log_store.h"

#include <QBuffer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBlock>

namespace {
// The log that this test's holders are given.
UserActivityLogger& testLog() {
    // Created on the first call and never deleted, so it outlives whatever still refers to it when
    // the test ends.
    static auto* log = new UserActivityLogger;
    return *log;
}
} // namespace

namespace {
// The bait picture is solid pure red, the colour hasRed() looks for, so a view that reads the file
// gives itself away in its pixels.
QByteArray redPng() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool hasRed(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            // The margins let the bait's red through even if painting shifts it slightly, while
            // white, black and grey cannot match. One such pixel is enough.
            if (c.red() > 240 && c.green() < 30 && c.blue() < 30)
                return true;
        }
    }
    return false;
}

// Reads the links from the document rather than the source, so only those that survived the view's
// parsing are returned. A link split over several fragments is listed once, which keeps the number
// of clicks predictable.
QStringList anchors(QTextDocument* document) {
    QStringList out;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString href = it.fragment().charFormat().anchorHref();
            if (!href.isEmpty() && !out.contains(href))
                out << href;
        }
    }
    return out;
}
} // namespace

// Each way out leaves its own trace: script output as the word PWNED, a local file as red pixels,
// a fetch as a connection to _server, and a followed link as an entry in the opener. One test runs
// every kind of HTML through all the views and looks for all of these.
class PagesHostileHtmlTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _dir;
    QTcpServer _server;
    // Counts connections to the bait server. The test object is shared by all data rows, so the
    // test sets it back to 0 at the start of each.
    int _connections = 0;

    QString hostile(const QString& kind) const {
        const QString file = _dir.filePath(QStringLiteral("bait.png"));
        // The port is known only once the server listens, so initTestCase() has to run before this
        // is called.
        const QString remote = QStringLiteral("http://127.0.0.1:%1/bait").arg(_server.serverPort());
        // The picture is stretched to 64 by 64, so a loaded one covers a clear area between the
        // letters.
        const QString img = QStringLiteral("<p>a<img src=\"%1\" width=\"64\" height=\"64\">b</p>");
        if (kind == QLatin1String("script"))
            return QStringLiteral(
                "<p>safe</p><script>document.write('PWNED')</script><img src=x onerror=\"alert(1)\">");
        if (kind == QLatin1String("file image"))
            return img.arg(QUrl::fromLocalFile(file).toString());
        if (kind == QLatin1String("absolute path image"))
            return img.arg(file);
        if (kind == QLatin1String("UNC image"))
            return img.arg(QStringLiteral("\\\\127.0.0.1\\share\\bait.png"));
        if (kind == QLatin1String("UNC url image"))
            return img.arg(QStringLiteral("file://127.0.0.1/share/bait.png"));
        if (kind == QLatin1String("remote image"))
            return img.arg(remote + QStringLiteral(".png"));
        if (kind == QLatin1String("css url"))
            return QStringLiteral(
                       "<style>p { background-image: url(%1.png); } h1 { background: url('%2'); }</style>"
                       "<link rel=\"stylesheet\" href=\"%1.css\"><h1>x</h1><p style=\"background-image: "
                       "url(%1-inline.png)\">y</p>"
                       "<table background=\"%2\"><tr><td>z</td></tr></table>")
                .arg(remote, QUrl::fromLocalFile(file).toString());
        if (kind == QLatin1String("links"))
            return QStringLiteral(
                       "<p><a href=\"javascript:alert(1)\">js</a> <a href=\"tolvane-evil://run\">custom</a> "
                       "<a href=\"file:///etc/passwd\">file</a> <a href=\"\\\\127.0.0.1\\share\">unc</a> "
                       "<a href=\"%1.html\">remote</a> <a href=\"https://example.org/ok\">ok</a></p>")
                .arg(remote);
        // An unknown kind gives an empty string, which the test rejects before it builds any view.
        return QString();
    }

    // Clicks every link the view shows; only web and mail addresses may be opened.
    void clickAll(SafeHtmlView* view) {
        // Emitting the signal takes the place of a mouse click, so links that are clipped or
        // scrolled out of sight are tried as well.
        for (const QString& href : anchors(view->document()))
            Q_EMIT view->anchorClicked(QUrl(href));
    }

    // A fetch would show as a connection on a real socket; nothing else shows that none was
    // made, so this gives one the time to.
    void settle() { QTest::qWait(150); }

private Q_SLOTS:
    void initTestCase() {
        testLog().init(std::make_shared<MemoryActivityLogStore>());
        // The bait has to be a real, readable picture; if the file were missing, the views would
        // show no red whatever they tried to load.
        QFile png(_dir.filePath(QStringLiteral("bait.png")));
        QVERIFY(png.open(QIODevice::WriteOnly));
        png.write(redPng());
        png.close();
        QVERIFY(_server.listen(QHostAddress::LocalHost));
        // No answer is ever sent, because the connection alone is the evidence. The count rises
        // only while the event loop runs.
        connect(&_server, &QTcpServer::newConnection, this, [this] { ++_connections; });
    }

    void everyViewStaysInside_data() {
        QTest::addColumn<QString>("kind");
        // These names are both the row titles and the strings hostile() compares, so a new kind
        // has to be added in both places.
        for (const char* kind : {"script", "file image", "absolute path image", "UNC image", "UNC url image",
                                 "remote image", "css url", "links"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void everyViewStaysInside() {
        QFETCH(QString, kind);
        const QString html = hostile(kind);
        QVERIFY(!html.isEmpty());
        _connections = 0;
        // Declared before the view fixture and so destroyed after it: the notifiers in that
        // fixture's registry are given a plain pointer to this API.
        ApiFixture api;
        PageViewFixture f;
        const QString token = QStringLiteral("tok");
        api.server.setPublicContent(QStringLiteral("note"), token,
                                    QJsonObject{{QStringLiteral("html"), html}});
        api.server.setPublicContent(QStringLiteral("page"), token,
                                    QJsonObject{{QStringLiteral("html"), html}});
        // The overrides have to be in place before the viewers are built from the registry. Both
        // use the same token, and the last argument tells note from page.
        f.registry.override(publicNoteProvider(token),
                            new PublicContentNotifier(api.api.get(), token, QStringLiteral("note")));
        f.registry.override(publicPageProvider(token),
                            new PublicContentNotifier(api.api.get(), token, QStringLiteral("page")));

        // The editor's preview of the typed source.
        auto* preview =
            new PagePreviewScreen(f.registry, QStringLiteral("ws_1"), std::nullopt, html, &f.window);
        f.layout->addWidget(preview);
        f.window.show();
        QCOMPARE(preview->shown(), PagePreviewScreen::Shown::Content);
        // The public viewers, loaded from the server.
        auto* note = new PublicNoteViewer(f.registry, token, &f.window);
        auto* page = new PublicPageViewer(f.registry, token, &f.window);
        f.layout->addWidget(note);
        f.layout->addWidget(page);
        QTRY_COMPARE(note->shown(), PublicContentViewer::Shown::Content);
        QTRY_COMPARE(page->shown(), PublicContentViewer::Shown::Content);
        // Taken once both viewers show their content, so any later request, from painting or from
        // a click, changes the number.
        const int serverRequests = int(api.server.requests().size());
        // A card's thumbnail.
        const QPixmap thumbnail = PageThumbnails::render(html, QSize(400, 180), Qt::white, 1.0);

        // Grabbing makes each view lay out and paint its document, so pictures and backgrounds
        // have had their chance to load before the pixels are read. The clicks come last.
        for (SafeHtmlView* view : {preview->view(), note->view(), page->view()}) {
            QVERIFY(!view->toPlainText().contains(QStringLiteral("PWNED")));
            QVERIFY(!hasRed(view->grab().toImage()));
            clickAll(view);
        }
        // A thumbnail is only a picture with no links to click, so its pixels are what can be
        // checked. It was drawn on white, so red could come only from the HTML.
        QVERIFY(!hasRed(thumbnail.toImage()));
        // Has to come before the count is read, because a connection made by the views is reported
        // only through the event loop.
        settle();
        QCOMPARE(_connections, 0);
        // Only the two content requests reached the application's own server.
        QCOMPARE(int(api.server.requests().size()), serverRequests);
        // Web addresses go to the browser; script, file, UNC and custom-scheme links go nowhere.
        for (const QUrl& opened : std::as_const(f.opener->opened))
            QVERIFY2(opened.scheme() == QLatin1String("https") || opened.scheme() == QLatin1String("http"),
                     qPrintable(opened.toString()));
        // Of the six links in the source only the http and the https one may be opened: 2 links ×
        // 3 views = 6. The http link points to the bait server, so the count of 0 above also shows
        // that the address was handed on and not fetched.
        if (kind == QLatin1String("links"))
            QCOMPARE(f.opener->opened.size(), 6);
    }
};

TOLVANE_TEST_MAIN(PagesHostileHtmlTest)
#include "tst_pages_hostile_html.moc"
