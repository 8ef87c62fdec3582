/*
 * Tests the community screen and the public viewers as real widgets in a shown window, with the
 * server, the clock and the clipboard replaced by fakes. ScreenFixture wires these together
 * through a registry; a test prepares the server, creates the screen or viewer, and polls until
 * the answer has reached the widgets. Taps and shares are checked where they end up, in the list
 * of pushed locations or in the clipboard. Two of the tests also save a screenshot along the way.
 */
#include "../../settings/screens/screenshot.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/theme_provider.h"
#include "features/community/providers/community_provider.h"
#include "features/community/providers/public_content_provider.h"
#include "features/community/screens/community_screen.h"
#include "features/community/screens/public_note_viewer.h"
#include "features/community/screens/public_page_viewer.h"
#include "shared/widgets/snack_bar.h"
#include "support/api_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"
#include "support/memory_activity_log_store.h"
#include "support/test_main.h"
#include "support/ui/chip_actions.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The log that this test's holders are given.
UserActivityLogger& testLog() {
    static auto* log = new UserActivityLogger;
    return *log;
}
} // namespace

namespace {
// The index decides which special case a post covers: every third one is a page, odd ones have an
// excerpt, post 1 has an empty author and post 2 a null token.
QJsonArray posts(int count) {
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{
            {QStringLiteral("id"), i},
            {QStringLiteral("content_type"), i % 3 == 0 ? QStringLiteral("page") : QStringLiteral("note")},
            {QStringLiteral("title"), QStringLiteral("Post %1").arg(i)},
            {QStringLiteral("excerpt"), i % 2 ? QStringLiteral("An excerpt") : QString()},
            {QStringLiteral("author"), i == 1 ? QString() : QStringLiteral("ana")},
            {QStringLiteral("public_token"),
             i == 2 ? QJsonValue() : QJsonValue(QStringLiteral("t%1").arg(i))},
            {QStringLiteral("created_at"), QStringLiteral("2026-03-07T09:00:00")},
            {QStringLiteral("views"), i},
            {QStringLiteral("likes"), 1}});
    return list;
}

// The order of the members matters. They are destroyed in reverse, so the window and the widgets
// in it go before the registry and the API they were built on, and the clock is in place before
// anything else is created.
struct ScreenFixture {
    ScreenFixture() {
        // The overrides are registered before open() builds the screen, so that the screen and
        // feed() work with the same notifier, which talks to the fake server.
        registry.override(communityProvider, new CommunityNotifier(api.api.get()));
        registry.override<Clipboard>(clipboardProvider, clipboard);
        window.resize(800, 700);
        // Child widgets inherit the window's palette, so setting it here passes the theme's
        // colours on to the screen.
        window.setPalette(registry.read(themeDataProvider)->state().palette);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // The server has to be prepared before this call: the tests don't ask for the first load
    // themselves, they only wait for its result. Navigation is recorded in "pushed" instead of
    // going anywhere.
    CommunityScreen* open() {
        auto* screen = new CommunityScreen(registry, &window);
        screen->setNavigate([this](const QString& location) { pushed << location; });
        layout->addWidget(screen);
        window.show();
        return screen;
    }
    CommunityNotifier* feed() { return registry.read(communityProvider); }

    // One hour after the created_at of the posts, which is why their cards read "1h ago". That
    // timestamp has no zone, so it is local time like this one.
    FakeClock clock{QDateTime(QDate(2026, 3, 7), QTime(10, 0))};
    ApiFixture api;
    Registry registry;
    // The pointer is kept beside the override so that a test can read what was copied.
    FakeClipboard* clipboard = new FakeClipboard;
    QWidget window;
    QVBoxLayout* layout = nullptr;
    QStringList pushed;
};
} // namespace

class CommunityScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testLog().init(std::make_shared<MemoryActivityLogStore>()); }

    void listsPostsAndLoadsMoreNearTheEnd() {
        ScreenFixture f;
        // At 20 posts a request, 45 posts take three: 20, 20 and 5.
        f.api.server.setFeed(posts(45));
        CommunityScreen* screen = f.open();
        QTRY_COMPARE(screen->shown(), CommunityScreen::Shown::List);
        // "At least 20" allows for a second page that has already arrived.
        QTRY_VERIFY(screen->cards().size() >= 20);
        QVERIFY(screen->filterChip(QStringLiteral("all"))->isChecked());
        CommunityPostCard* first = screen->cards().first();
        QCOMPARE(first->badgeText(), QStringLiteral("📄 Pages"));
        QCOMPARE(first->dateText(), QStringLiteral("1h ago"));
        // Post 1 has an empty author, so its avatar falls back to a question mark.
        QCOMPARE(screen->cards().at(1)->avatarText(), QStringLiteral("?"));
        QCOMPARE(screen->cards().at(1)->badgeText(), QStringLiteral("📝 Notes"));
        saveScreenshot(&f.window, QStringLiteral("community_feed"));
        // Scrolling to the end asks for the rest, page by page.
        QScrollBar* bar = screen->scrollArea()->verticalScrollBar();
        // The maximum grows with each page that is added, so the bar is moved to the end again on
        // every poll. A single jump would stop at the end of the cards loaded so far.
        const auto scrolledToAll = [&] {
            bar->setValue(bar->maximum());
            return screen->cards().size() == 45;
        };
        QTRY_VERIFY(scrolledToAll());
        QTRY_VERIFY(!screen->showsMoreIndicator());
    }

    void tapsOpenTheViewerOfTheKind() {
        ScreenFixture f;
        // Post 0 is a page, post 1 a note and post 2 has no token, so three clicks leave two
        // locations, in the order of the clicks.
        f.api.server.setFeed(posts(3));
        CommunityScreen* screen = f.open();
        QTRY_COMPARE(screen->cards().size(), 3);
        QTest::mouseClick(screen->cards().at(0), Qt::LeftButton);
        QTest::mouseClick(screen->cards().at(1), Qt::LeftButton);
        // Without a public token a post cannot be opened.
        QTest::mouseClick(screen->cards().at(2), Qt::LeftButton);
        QCOMPARE(f.pushed,
                 (QStringList{QStringLiteral("/community/page/t0"), QStringLiteral("/community/note/t1")}));
    }

    // The test runs once for each row the shared chip helper adds, so each way of acting on a chip
    // listed there has to give the same result.
    void filtersReloadFromTheStart_data() { addChipActionRows(); }
    void filtersReloadFromTheStart() {
        QFETCH(ChipAction, action);
        ScreenFixture f;
        f.api.server.setFeed(posts(9));
        CommunityScreen* screen = f.open();
        QTRY_COMPARE(screen->cards().size(), 9);
        actOnChip(screen->filterChip(QStringLiteral("page")), action);
        // The filter changes as part of the action and is read without waiting. The cards have to
        // wait for the answer: of the nine posts, 0, 3 and 6 are pages.
        QCOMPARE(f.feed()->state().filter, QStringLiteral("page"));
        QTRY_COMPARE(screen->cards().size(), 3);
        QVERIFY(screen->filterChip(QStringLiteral("page"))->isChecked());
        QVERIFY(!screen->filterChip(QStringLiteral("all"))->isChecked());
        // The chosen filter stays chosen, and shown so, whatever is done to its chip.
        actOnChip(screen->filterChip(QStringLiteral("page")), action);
        QVERIFY(screen->filterChip(QStringLiteral("page"))->isChecked());
        QCOMPARE(f.feed()->state().filter, QStringLiteral("page"));
        QCOMPARE(screen->cards().size(), 3);
    }

    void anErrorReplacesTheListAndRetryStartsOver() {
        ScreenFixture f;
        f.api.server.setFeed(posts(3));
        // This answer goes before the feed for one request, so the first load fails and the retry
        // finds the three posts.
        f.api.server.answer(QStringLiteral("GET"), QStringLiteral("feed/"), 500, QByteArray("{}"), 1);
        CommunityScreen* screen = f.open();
        QTRY_COMPARE(screen->shown(), CommunityScreen::Shown::Error);
        QCOMPARE(screen->errorText()->text(), QStringLiteral("Failed to load community feed (500)"));
        screen->retryButton()->click();
        QTRY_COMPARE(screen->shown(), CommunityScreen::Shown::List);
        QCOMPARE(screen->cards().size(), 3);
    }

    void anEmptyFeedSaysSo() {
        ScreenFixture f;
        // No feed has been set, so the fake server has no posts to give.
        CommunityScreen* screen = f.open();
        QTRY_COMPARE(screen->shown(), CommunityScreen::Shown::Empty);
    }

    void viewersShowTheLoaderState() {
        ScreenFixture f;
        f.api.server.setPublicContent(
            QStringLiteral("note"), QStringLiteral("n1"),
            QJsonObject{{QStringLiteral("title"), QStringLiteral("Weekly")},
                        {QStringLiteral("html"), QStringLiteral("<h2>Monday</h2><p>Pick three.</p>")}});
        f.api.server.setPublicContent(QStringLiteral("page"), QStringLiteral("empty"),
                                      QJsonObject{{QStringLiteral("html"), QString()}});
        // The overrides are made per token, and each token has to match the one its viewer is
        // given below. Nothing is registered on the server for "missing", so that one ends in a
        // 404.
        f.registry.override(
            publicNoteProvider(QStringLiteral("n1")),
            new PublicContentNotifier(f.api.api.get(), QStringLiteral("n1"), QStringLiteral("note")));
        f.registry.override(
            publicNoteProvider(QStringLiteral("missing")),
            new PublicContentNotifier(f.api.api.get(), QStringLiteral("missing"), QStringLiteral("note")));
        f.registry.override(
            publicPageProvider(QStringLiteral("empty")),
            new PublicContentNotifier(f.api.api.get(), QStringLiteral("empty"), QStringLiteral("page")));

        auto* note = new PublicNoteViewer(f.registry, QStringLiteral("n1"), &f.window);
        f.layout->addWidget(note);
        f.window.show();
        // Checked before the event loop has had a chance to deliver the answer. Until it arrives,
        // a fixed title stands in for the real one.
        QCOMPARE(note->shown(), PublicContentViewer::Shown::Loading);
        QCOMPARE(note->titleText(), QStringLiteral("Public Note"));
        QTRY_COMPARE(note->shown(), PublicContentViewer::Shown::Content);
        QCOMPARE(note->titleText(), QStringLiteral("Weekly"));
        // isVisible is true only if the window is shown as well, so this relies on the show()
        // above.
        QVERIFY(note->shareButton()->isVisible());
        // The link is put together from the server's origin, the kind of content and the token.
        note->share();
        // The origin of the configured server.
        QCOMPARE(f.clipboard->text(), QStringLiteral("http://127.0.0.1:8765/community/note/n1"));
        QCOMPARE(SnackBar::current(&f.window)->text(), QStringLiteral("Link copied to clipboard!"));
        saveScreenshot(&f.window, QStringLiteral("public_note_viewer"));
        // Deleting a widget also takes it out of its layout, which leaves the place to the next
        // viewer.
        delete note;

        auto* missing = new PublicNoteViewer(f.registry, QStringLiteral("missing"), &f.window);
        f.layout->addWidget(missing);
        QTRY_COMPARE(missing->shown(), PublicContentViewer::Shown::Error);
        // The heading names the kind of content, while the text below it is the message from the
        // notifier.
        QCOMPARE(missing->errorHeading(), QStringLiteral("Error loading note"));
        QCOMPARE(missing->errorText(), QStringLiteral("Failed to load content (404)"));
        delete missing;

        auto* page = new PublicPageViewer(f.registry, QStringLiteral("empty"), &f.window);
        f.layout->addWidget(page);
        // Content with empty html counts as empty, not as an error. No title was sent either, so
        // the fixed one stays.
        QTRY_COMPARE(page->shown(), PublicContentViewer::Shown::Empty);
        QCOMPARE(page->emptyLabel()->text(), QStringLiteral("This page has no content."));
        // isHidden asks about the button itself, whereas a false isVisible could also come from a
        // hidden parent.
        QVERIFY(page->shareButton()->isHidden());
        QCOMPARE(page->titleText(), QStringLiteral("Public Page"));
    }
};

TOLVANE_TEST_MAIN(CommunityScreenTest)
#include "tst_community_screen.moc"
