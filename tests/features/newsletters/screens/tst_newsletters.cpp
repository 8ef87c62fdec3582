/*
 * Checks the newsletter model, the list and viewer screens and the cover loader against a fake
 * server. The fixture signs in, fills a registry with the holders, and builds a screen only when a
 * test asks for it, so answers can be queued first. Requests run through the event loop, so screen
 * states are polled with the QTRY macros, and tasks a test holds are driven to their end with run.
 * What was or was not fetched is judged from the requests the server recorded. The model, date and
 * colour tests call their functions directly and need no fixture.
 */
#include "../../settings/screens/screenshot.h"
#include "core/platform/url_opener.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/session/account_client.h"
#include "core/utils/css_rgba.h"
#include "core/utils/material_scheme.h"
#include "features/newsletters/models/newsletter_model.h"
#include "features/newsletters/providers/cover_image_loader.h"
#include "features/newsletters/providers/newsletter_provider.h"
#include "features/newsletters/screens/newsletter_list_screen.h"
#include "features/newsletters/screens/newsletter_viewer_screen.h"
#include "shared/widgets/plain_text_label.h"
#include "shared/widgets/safe_html_view.h"
#include "support/api_fixture.h"
#include "support/fake_platform.h"
#include "support/test_main.h"
#include "support/time_zone.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QVBoxLayout>

using TestSupport::run;

namespace {
// One newsletter as the server sends it. The id is a QJsonValue because tests use numbers (7) as
// well as texts ("a/b"). published_at has a default because NewsletterModel::fromJson refuses an
// object without it.
QJsonObject newsletter(const QJsonValue& id, const QString& title, bool read,
                       const QString& publishedAt = QStringLiteral("2024-03-05T09:07:00Z")) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("excerpt"), QStringLiteral("Short text")},
            {QStringLiteral("html_body"), QStringLiteral("<p>Body</p>")},
            {QStringLiteral("published_at"), publishedAt},
            {QStringLiteral("is_read"), read}};
}

// A square PNG whose size in bytes can be planned. Noise takes about three bytes a pixel, so
// png(64) is near 12 KB and png(600) above 1 MB, on either side of the 200 * 1024 byte cap the
// tests use.
QByteArray png(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    // Noise, so the file does not compress to nothing.
    QRandomGenerator noise(42);
    // The fixed seed gives the same pixels on each call, so a picture's size against the cap does
    // not change between runs. The top byte of each number is ignored, as Format_RGB32 has no
    // alpha.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, noise.generate());
    // The buffer writes straight into bytes, so the encoded file is there as soon as save returns.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The signed-in client against the fake server and the newsletter holders in a registry.
struct NewsletterFixture : ApiFixture {
    // Does what both screens need and leaves their holders to list() and viewer(). The sign-in
    // uses the same api that those holders get, and it leaves auth/ requests in the server's
    // record, which requests() drops.
    NewsletterFixture() {
        QVERIFY(run(AccountClient(*api).login(kUser, kPassword)).success);
        registry.override(coverImageLoaderProvider, new CoverImageLoader);
        registry.override<UrlOpener>(urlOpenerProvider, opener);
        window.resize(560, 700);
        // The palette is copied once. A test that switches the theme has to set it on the window
        // again before a screenshot.
        window.setPalette(registry.read(themeDataProvider)->state().palette);
        window.setAutoFillBackground(true);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Adding the screen to the layout makes it a child of the window, which deletes it. The window
    // is shown here so that the screen has its real geometry when a test clicks at a row's
    // position.
    template <typename W> W* show(W* screen) {
        layout->addWidget(screen);
        window.show();
        return screen;
    }
    // The holder is made here and not in the constructor, so that a test can queue the server's
    // answers before a list request can start. It goes into the registry before the screen that is
    // built on that registry.
    NewsletterListScreen* list() {
        registry.override(newslettersProvider, new NewslettersHolder(api.get()));
        return show(new NewsletterListScreen(registry, &window));
    }
    // viewNewsletterProvider is keyed by id, so the override, the holder and the screen must be
    // given the same one. An override for "5" would not serve a screen opened for "6".
    NewsletterViewerScreen* viewer(const QString& id) {
        registry.override(viewNewsletterProvider(id), new NewsletterHolder(api.get(), id));
        return show(new NewsletterViewerScreen(registry, id, &window));
    }
    // The requests of the newsletter screens (the sign-in before them left out).
    QStringList requests() const {
        // Entries keep the order of arrival and read like "GET newsletters/9/", with no leading
        // slash, so a comparison checks count and order together.
        QStringList out;
        for (const RecordedRequest& r : server.requests())
            if (!r.path.startsWith(QLatin1String("auth/")))
                out << r.method + QLatin1Char(' ') + r.path;
        return out;
    }

    // Members are destroyed in reverse order: the window with its screens goes before the registry
    // those screens were built on, and the base's api and server go last. Moving registry below
    // window would turn that round.
    Registry registry;
    // The same object is handed to the registry, so opened lists the links that the screens passed
    // on.
    FakeUrlOpener* opener = new FakeUrlOpener;
    QWidget window;
    QVBoxLayout* layout = nullptr;
};
} // namespace

// Qt Test runs each private slot as a test. A slot named like a test with _data added supplies its
// rows, and the test then runs once for each row. Tests that need a server build their own
// fixture, so requests and answers do not carry over.
class NewslettersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Shows how loosely fields are read: a numeric id becomes text, an absent excerpt becomes an
    // empty string, a null expires_at is accepted and an absent is_read means unread.
    void readsANewsletter() {
        const NewsletterModel n = NewsletterModel::fromJson(
            QJsonObject{{QStringLiteral("id"), 42},
                        {QStringLiteral("title"), QStringLiteral("T")},
                        {QStringLiteral("cover_image"), QStringLiteral("https://cdn.example.test/c.png")},
                        {QStringLiteral("published_at"), QStringLiteral("2024-03-05T09:07:00Z")},
                        {QStringLiteral("expires_at"), QJsonValue()},
                        {QStringLiteral("is_global"), false}});
        QCOMPARE(n.id, QStringLiteral("42"));
        QCOMPARE(n.excerpt, QString());
        QCOMPARE(n.coverImage, std::optional<QString>(QStringLiteral("https://cdn.example.test/c.png")));
        QCOMPARE(n.publishedAt, QDateTime(QDate(2024, 3, 5), QTime(9, 7), Qt::UTC));
        QVERIFY(!n.isRead);
        // An absent id is not refused. It reads as the text "null", while an absent published_at
        // throws.
        QCOMPARE(NewsletterModel::fromJson(
                     QJsonObject{{QStringLiteral("published_at"), QStringLiteral("2024-03-05T09:07:00Z")}})
                     .id,
                 QStringLiteral("null"));
    }

    // Where another field is at fault, the row carries a valid published_at, so the exception can
    // come only from the field that the row names. The first two rows spoil published_at itself.
    void refusesABadNewsletter_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no published_at") << QByteArray(R"({"id": 1})");
        QTest::newRow("published_at not a date") << QByteArray(R"({"id": 1, "published_at": "soon"})");
        QTest::newRow("title a number")
            << QByteArray(R"({"title": 3, "published_at": "2024-03-05T09:07:00Z"})");
        QTest::newRow("is_read a text")
            << QByteArray(R"({"is_read": "no", "published_at": "2024-03-05T09:07:00Z"})");
        QTest::newRow("is_global a text")
            << QByteArray(R"({"is_global": "yes", "published_at": "2024-03-05T09:07:00Z"})");
        QTest::newRow("read_at not a date")
            << QByteArray(R"({"read_at": 5, "published_at": "2024-03-05T09:07:00Z"})");
    }
    void refusesABadNewsletter() {
        QFETCH(QByteArray, json);
        // A row must be valid JSON. Text that does not parse gives an empty object, which is
        // refused for its missing published_at, so the row would pass without testing its own
        // field.
        QVERIFY_THROWS_EXCEPTION(NewsletterFormatError,
                                 NewsletterModel::fromJson(QJsonDocument::fromJson(json).object()));
    }

    void previewsTheExcerptOrTheBodyText_data() {
        QTest::addColumn<QString>("excerpt");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("preview");
        QTest::newRow("excerpt") << "Short"
                                 << "<p>Body</p>"
                                 << "Short";
        QTest::newRow("body without tags") << ""
                                           << "<p>A <b>bold</b> word</p>"
                                           << "A bold word";
        // The limit counts the text left after the tags are removed: of 150 letters inside a
        // paragraph exactly 100 remain, the tags take none of them, and no ellipsis is added.
        const QString longText(150, QLatin1Char('x'));
        QTest::newRow("first 100 characters") << ""
                                              << "<p>" + longText + "</p>" << QString(100, QLatin1Char('x'));
    }
    void previewsTheExcerptOrTheBodyText() {
        QFETCH(QString, excerpt);
        QFETCH(QString, body);
        QFETCH(QString, preview);
        // The model is filled by hand, since preview() needs nothing but these two fields. An
        // empty excerpt is what makes it turn to the body.
        NewsletterModel n;
        n.excerpt = excerpt;
        n.htmlBody = body;
        QCOMPARE(n.preview(), preview);
    }

    // Server times are shown in the user's time zone.
    void datesAreShownInLocalTime_data() {
        // Each row formats the same instant, 09:07 UTC on 5 March 2024. The day comes first, day
        // and month have no leading zeros, and the hour has two digits.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("dayAndTime");
        QTest::newRow("UTC") << QByteArray("UTC") << "5/3/2024"
                             << "5/3/2024 at 09:07";
        // Kolkata is 5 hours 30 minutes ahead, so 09:07 becomes 14:37 on the same day.
        QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata") << "5/3/2024"
                                 << "5/3/2024 at 14:37";
        // Honolulu is 10 hours behind, so 09:07 becomes 23:07 of the day before. This row fails if
        // the day is taken from the UTC date.
        QTest::newRow("Honolulu") << QByteArray("Pacific/Honolulu") << "4/3/2024"
                                  << "4/3/2024 at 23:07";
    }
    void datesAreShownInLocalTime() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, day);
        QFETCH(QString, dayAndTime);
        // The zone holds while tz lives, so it has to be declared before the dates are formatted.
        ScopedTimeZone tz(zone.constData());
        // The trailing Z makes this a UTC time in each zone, so the shift seen below comes from
        // the two functions and not from the parsing.
        const QDateTime moment =
            QDateTime::fromString(QStringLiteral("2024-03-05T09:07:00Z"), Qt::ISODateWithMs);
        QCOMPARE(newsletterDay(moment), day);
        QCOMPARE(newsletterDayAndTime(moment), dayAndTime);
    }

    void styleSheetColour() {
        QCOMPARE(cssRgba(Qt::white), QStringLiteral("rgba(255, 255, 255, 1.00)"));
        // Qt keeps alpha as 0 to 255 while the style sheet wants a fraction: 128 / 255 is 0.502,
        // written as 0.50.
        QCOMPARE(cssRgba(QColor(10, 20, 30, 128)), QStringLiteral("rgba(10, 20, 30, 0.50)"));
        // The links' blue on a page where it reads, and deepened as far as it must on white.
        QVERIFY(NewsletterViewerScreen::styleSheetFor(Qt::white, Qt::black)
                    .contains(QStringLiteral("a { color: #2196F3; text-decoration: none; }")));
        // The text colour is the first argument and the page the second. By the WCAG formula
        // #2196F3 has about 6.7 to 1 on black but about 3.1 to 1 on white, under the 4.5 asked for
        // below, so here the blue has to change.
        const QString onWhite = NewsletterViewerScreen::styleSheetFor(Qt::black, Qt::white);
        // section cuts off everything up to the link rule's colour, and the next seven characters
        // are the #rrggbb value.
        const QColor link(onWhite.section(QStringLiteral("a { color: "), 1).left(7));
        QVERIFY2(contrastRatio(link, Qt::white) >= 4.5, qPrintable(onWhite));
    }

    // Unread ones first in the server's order, a tap opens the newsletter; a refused list shows
    // the error, and Retry asks again.
    void theListShowsTheServersNewsletters() {
        // Fixes the dates in the screenshots, which would otherwise depend on the machine's zone.
        ScopedTimeZone tz("UTC");
        NewsletterFixture f;
        // The closing 1 limits the refusal to a single answer, so the first load fails and the one
        // after Retry gets the newsletters set below.
        f.server.answer(QStringLiteral("GET"), QStringLiteral("newsletters/"), 500, QByteArray("{}"), 1);
        f.server.setNewsletters(
            QJsonArray{newsletter(7, QStringLiteral("Unread <i>news</i>"), false),
                       newsletter(QStringLiteral("a/b"), QStringLiteral("Read news"), true)});
        NewsletterListScreen* screen = f.list();
        QTRY_COMPARE(screen->shownState(), screen->errorState());
        // The error state has to be reached before the click, or the failed answer could still
        // arrive after it.
        screen->retryButton()->click();
        QTRY_COMPARE(screen->shownState(), static_cast<QWidget*>(screen->list()));
        // One request from opening the screen and one from Retry. A third would mean that the
        // screen asks again by itself.
        QCOMPARE(f.requests(),
                 (QStringList{QStringLiteral("GET newsletters/"), QStringLiteral("GET newsletters/")}));
        QCOMPARE(screen->model()->rowCount(), 2);
        // The markup is still in the model's title, so removing or escaping it is not the model's
        // work.
        QCOMPARE(screen->model()->newsletters().at(0).title, QStringLiteral("Unread <i>news</i>"));
        QCOMPARE(screen->model()->index(1).data(NewsletterListModel::ReadRole).toBool(), true);
        saveScreenshot(&f.window, QStringLiteral("newsletters"));
        // The palette id changes the theme's state, but nothing carries that to the window, so its
        // palette is set again for the light screenshot.
        f.registry.read(currentPaletteIdProvider)->set(QStringLiteral("azure"));
        f.window.setPalette(f.registry.read(themeDataProvider)->state().palette);
        saveScreenshot(&f.window, QStringLiteral("newsletters_light"));

        QStringList opened;
        screen->setOpener([&opened](const QString& id) { opened << id; });
        QListView* list = screen->list();
        // Item views take mouse events on their viewport, and visualRect uses the viewport's
        // coordinates. Keys go to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(screen->model()->index(1)).center());
        // Return acts on the current row, so row 0 is made current first. The click above left row
        // 1 current.
        list->setCurrentIndex(screen->model()->index(0));
        QTest::keyClick(list, Qt::Key_Return);
        // The click comes first and the key second. The numeric id 7 reaches the opener as text.
        QCOMPARE(opened, (QStringList{QStringLiteral("a/b"), QStringLiteral("7")}));
        // The slash is encoded as %2F, so that an id holding one stays a single segment of the
        // route.
        QCOMPARE(NewsletterListScreen::routeOf(QStringLiteral("a/b")), QStringLiteral("/newsletter/a%2Fb"));
    }

    void anEmptyListSaysSo() {
        // The server is given no newsletters here. An empty answer counts as a success with its
        // own label and must not end in the error state.
        NewsletterFixture f;
        NewsletterListScreen* screen = f.list();
        QTRY_COMPARE(screen->shownState(), static_cast<QWidget*>(screen->emptyLabel()));
        QCOMPARE(screen->emptyLabel()->text(), QStringLiteral("No newsletters available"));
    }

    void oneMalformedNewsletterFailsTheList() {
        NewsletterFixture f;
        // The second entry has no published_at, which fromJson refuses. One such entry costs the
        // whole list, so the valid first one is not shown either.
        f.server.setNewsletters(
            QJsonArray{newsletter(1, QStringLiteral("ok"), false), QJsonObject{{QStringLiteral("id"), 2}}});
        NewsletterListScreen* screen = f.list();
        QTRY_COMPARE(screen->shownState(), screen->errorState());
    }

    void aMissingNewsletterShowsTheErrorAndRetryAsksAgain() {
        NewsletterFixture f;
        // The server has no newsletter 9 yet, so the first request fails. Adding it before the
        // click is what lets Retry succeed.
        NewsletterViewerScreen* screen = f.viewer(QStringLiteral("9"));
        QTRY_COMPARE(screen->shownState(), screen->errorState());
        f.server.setNewsletters(QJsonArray{newsletter(9, QStringLiteral("Back"), false)});
        screen->retryButton()->click();
        QTRY_COMPARE(screen->titleLabel()->text(), QStringLiteral("Back"));
        QCOMPARE(f.requests(),
                 (QStringList{QStringLiteral("GET newsletters/9/"), QStringLiteral("GET newsletters/9/")}));
        // The bar gets the fixed word "Newsletter", not the title "Back" that the screen itself
        // shows.
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Newsletter"));
    }

    // Hostile HTML and a cover outside https reach nothing: no request but the newsletter's
    // own, no file read, no link opened; markup in the title stays text.
    void aHostileNewsletterMakesNoRequestAndOpensNothing() {
        ScopedTimeZone tz("UTC");
        NewsletterFixture f;
        // The remote addresses below point at the fake server on purpose: a request for one of
        // them would land in its record, where requests() finds it.
        const QString local = f.server.baseUrl().toString();
        QJsonObject hostile = newsletter(5, QStringLiteral("<img src=x onerror=alert(1)>Title"), false);
        // This cover is a plain http address, which the fixture's loader, built with its default
        // options, does not accept.
        hostile.insert(QStringLiteral("cover_image"), local + QStringLiteral("cover.png"));
        hostile.insert(QStringLiteral("html_body"),
                       QStringLiteral("<script>alert('x')</script><p>Safe text</p>"
                                      "<img src=\"file:///etc/passwd\"><img src=\"%1remote.png\">"
                                      "<img src=\"\\\\\\\\evil-host\\\\share\\\\a.png\">"
                                      "<img src=\"//evil-host/share/b.png\">"
                                      "<a href=\"javascript:alert(1)\">click</a>"
                                      "<a href=\"file:///etc/passwd\">file</a>")
                           .arg(local));
        f.server.setNewsletters(QJsonArray{hostile});
        NewsletterViewerScreen* screen = f.viewer(QStringLiteral("5"));
        // Hidden covers and absent requests would also hold while the newsletter is still loading,
        // so the content must be shown before anything is checked.
        QTRY_COMPARE(screen->shownState(), screen->contentState());
        // With Qt's automatic format a label could take this title for rich text. Plain text shows
        // the tag letter by letter.
        QCOMPARE(screen->titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(screen->titleLabel()->text(), QStringLiteral("<img src=x onerror=alert(1)>Title"));
        QCOMPARE(screen->dateLabel()->text(), QStringLiteral("5/3/2024 at 09:07"));
        // The script is dropped together with its content, not just its tags, while the paragraph
        // next to it stays.
        const QString shown = screen->body()->toPlainText();
        QVERIFY(shown.contains(QStringLiteral("Safe text")));
        QVERIFY(!shown.contains(QStringLiteral("alert('x')")));
        // Asks the view for each picture directly, as its document does during layout.
        for (const QString& address :
             {QStringLiteral("file:///etc/passwd"), local + QStringLiteral("remote.png"),
              QStringLiteral("//evil-host/share/b.png")})
            // Only the blank stand-in of a picture that is not loaded.
            QCOMPARE(screen->body()
                         ->loadResource(QTextDocument::ImageResource, QUrl(address))
                         .value<QImage>()
                         .size(),
                     QSize(1, 1));
        // Emitting the signal by hand tests the screen's own link handler, whatever the view did
        // with such links while cleaning the HTML.
        emit screen->body()->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
        emit screen->body()->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
        // A request would reach the fake server over a real socket; nothing else shows that none
        // went out, so the wait gives one the time to.
        QTest::qWait(200);
        QVERIFY(f.opener->opened.isEmpty());
        QVERIFY(screen->cover()->isHidden());
        QCOMPARE(f.requests(), QStringList{QStringLiteral("GET newsletters/5/")});
        saveScreenshot(&f.window, QStringLiteral("newsletter_hostile"));
    }

    // Pictures inside the text come through the cover's loader: without the token, within its
    // cap, raster pictures only; file, UNC and SVG pictures are never fetched or decoded.
    void picturesInTheTextComeThroughTheCoverLoader() {
        NewsletterFixture f;
        // The tests' server speaks plain http on the loopback address, which only this loader
        // option accepts; the application's loader takes https alone.
        f.registry.override(coverImageLoaderProvider,
                            new CoverImageLoader(CoverImageLoader::Options{200 * 1024, true}));
        const QString local = f.server.baseUrl().toString();
        // The first picture is far below the 204,800 byte cap and the second far above it.
        f.server.answer(QStringLiteral("GET"), QStringLiteral("pic.png"), 200, png(64));
        f.server.answer(QStringLiteral("GET"), QStringLiteral("large.png"), 200, png(600));
        f.server.answer(QStringLiteral("GET"), QStringLiteral("drawing.svg"), 200,
                        QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>"));
        const QString svgData =
            QStringLiteral("data:image/svg+xml;base64,") +
            QString::fromLatin1(QByteArray("<svg xmlns='http://www.w3.org/2000/svg'/>").toBase64());
        QJsonObject item = newsletter(6, QStringLiteral("Pictures"), false);
        // The arg call with two values fills %1, used three times, and %2 in one pass, so text
        // inserted for one is not searched for the other.
        item.insert(QStringLiteral("html_body"),
                    QStringLiteral("<p>Before</p><img src=\"%1pic.png\" alt=\"pic\"><img src=\"%1large.png\">"
                                   "<img src=\"%1drawing.svg\"><img src=\"file:///etc/passwd\" alt=\"file\">"
                                   "<img src=\"%2\" alt=\"svg\"><p>After</p>")
                        .arg(local, svgData));
        f.server.setNewsletters(QJsonArray{item});
        // Built only now, so that the screen finds the loader that was overridden above.
        NewsletterViewerScreen* screen = f.viewer(QStringLiteral("6"));
        QTRY_COMPARE(screen->shownState(), screen->contentState());
        // Maps the address that stands in the document to the remote one it replaces. Three of the
        // five pictures are in it; the file and the data picture get no place.
        const QHash<QUrl, QUrl> places = screen->body()->remoteImages();
        QCOMPARE(places.size(), 3);
        // Looks up the map from value to key: from the remote address back to the one in the
        // document, which is what loadResource has to be asked for.
        const auto shownFor = [&](const QString& file) {
            return screen->body()
                ->loadResource(QTextDocument::ImageResource, places.key(QUrl(local + file)))
                .value<QImage>();
        };
        QTRY_COMPARE(shownFor(QStringLiteral("pic.png")).size(), QSize(64, 64));
        // The remote drawing is requested, since its address is of an accepted kind. It is the SVG
        // content that is not decoded, so its place keeps the 1 by 1 blank, as the oversized
        // picture's does.
        QTRY_COMPARE(f.server.count(QStringLiteral("GET"), QStringLiteral("drawing.svg")), 1);
        QTRY_COMPARE(f.server.count(QStringLiteral("GET"), QStringLiteral("large.png")), 1);
        QCOMPARE(shownFor(QStringLiteral("large.png")).size(), QSize(1, 1));
        QCOMPARE(shownFor(QStringLiteral("drawing.svg")).size(), QSize(1, 1));
        const QString text = screen->body()->toPlainText();
        QVERIFY(text.contains(QStringLiteral("Before")) && text.contains(QStringLiteral("After")));
        // The file and the SVG data picture are left out, their words stand in their place.
        QVERIFY(text.contains(QStringLiteral("file")) && text.contains(QStringLiteral("svg")));
        // Whatever lies outside newsletters/ and auth/ is a picture request. Those carry neither
        // the token nor a cookie, though the fixture has signed in.
        for (const RecordedRequest& r : f.server.requests()) {
            if (!r.path.startsWith(QLatin1String("newsletters/")) &&
                !r.path.startsWith(QLatin1String("auth/")))
                QVERIFY2(r.header("authorization").isEmpty() && r.header("cookie").isEmpty(),
                         qPrintable(r.path));
        }
        saveScreenshot(&f.window, QStringLiteral("newsletter_pictures"));
    }

    void theCoverLoaderOnlyUsesHttps_data() {
        // The scheme decides first, and https is the one accepted. Even then an address with a
        // user name and password in it is refused.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://cdn.example.test/c.png" << true;
        QTest::newRow("http") << "http://cdn.example.test/c.png" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("UNC") << "\\\\host\\share\\c.png" << false;
        QTest::newRow("data") << "data:image/png;base64,AAAA" << false;
        QTest::newRow("credentials") << "https://user:pw@cdn.example.test/c.png" << false;
        QTest::newRow("ftp") << "ftp://cdn.example.test/c.png" << false;
    }
    void theCoverLoaderOnlyUsesHttps() {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        // Default options on purpose: the second option, set to true in other tests, would let
        // plain http through.
        CoverImageLoader loader;
        QCOMPARE(loader.allowed(QUrl(address)), allowed);
        // fromUserInput is lenient and may read an address differently from the strict
        // constructor, a UNC path for instance. No such reading may make a refused address
        // acceptable.
        QCOMPARE(loader.allowed(QUrl::fromUserInput(address)),
                 allowed && address.startsWith(QLatin1String("https")));
    }

    // A viewer closed (or a registry torn down) while a picture is still coming: the loader's
    // end ends the load too, instead of leaving it waiting on a request that is gone.
    void aLoadUnderWayEndsWithItsLoader() {
        // Accepts connections at the socket level but sends nothing, so a load from it cannot
        // finish by itself. No port is given, so the system picks a free one.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // Created with new because the test has to end the loader's life in the middle of a load.
        auto* loader = new CoverImageLoader(CoverImageLoader::Options{200 * 1024, true});
        QCoro::Task<std::optional<QImage>> load =
            loader->load(QUrl(QStringLiteral("http://127.0.0.1:%1/slow.png").arg(silent.serverPort())));
        // A pending connection proves that the request has left, so the delete below meets a load
        // that is really under way.
        QTRY_VERIFY(silent.hasPendingConnections());
        QVERIFY(!load.isReady());
        delete loader;
        // No event loop runs between the delete and this check, so the destructor itself must
        // finish the task.
        QVERIFY(load.isReady());
        // The ended load gives an empty optional, the same result as a picture that was refused.
        QVERIFY(!run(std::move(load)));
    }

    // The cover's client carries no token, stops at the size cap and decodes only pictures.
    void theCoverIsFetchedWithoutTheTokenWithinTheCap() {
        NewsletterFixture f;
        CoverImageLoader loader(CoverImageLoader::Options{200 * 1024, true});
        const QByteArray small = png(64);
        const QByteArray large = png(600);
        // Guards the test's own premise: if the noise fitted the cap, the refusal below would say
        // nothing about it.
        QVERIFY(large.size() > 200 * 1024);
        f.server.answer(QStringLiteral("GET"), QStringLiteral("small.png"), 200, small);
        f.server.answer(QStringLiteral("GET"), QStringLiteral("large.png"), 200, large);
        // An SVG under a .png name: the name does not help it, because the content decides whether
        // it is decoded.
        f.server.answer(QStringLiteral("GET"), QStringLiteral("page.png"), 200,
                        QByteArray("<svg xmlns='http://www.w3.org/2000/svg'/>"));
        const QUrl base = f.server.baseUrl();
        const std::optional<QImage> image =
            run(loader.load(base.resolved(QUrl(QStringLiteral("small.png")))));
        // Checked first, because the next line dereferences the optional.
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(64, 64));
        QVERIFY(!run(loader.load(base.resolved(QUrl(QStringLiteral("large.png"))))));
        QVERIFY(!run(loader.load(base.resolved(QUrl(QStringLiteral("page.png"))))));
        // The sign-in requests are passed over. As the fixture signed in first, the missing header
        // is not for want of a session.
        for (const RecordedRequest& r : f.server.requests()) {
            if (r.path.endsWith(QLatin1String(".png")))
                QVERIFY(r.header("authorization").isEmpty());
        }
    }
};

// Generates main. The include after it is needed because a Q_OBJECT class defined in a .cpp file
// has its meta-object code in the .moc file.
TOLVANE_TEST_MAIN(NewslettersTest)
#include "tst_newsletters.moc"
