/*
 * Opens real ChatScreen widgets in a window and uses them as a person would, by typing, pressing
 * keys and clicking, then checks the screen's model, the layout of the bubbles, the fake server's
 * requests and the stored rows. ChatViewFixture signs in first and builds the registry, store,
 * notifier and window in mount(), which open() calls if the test has not. What has to be in place
 * before a screen exists, such as a restart, a locale or stored messages, therefore goes before
 * open(). Changes reach the screen through the store and the event loop, so most checks of the
 * model wait for their value.
 */
#include "../../settings/screens/screenshot.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/providers/theme_provider.h"
#include "core/utils/delay_scale.h"
#include "core/utils/text_caps.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/screens/chat_screen.h"
#include "features/chat/widgets/chat_input.h"
#include "features/chat/widgets/message_tile.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/translations.h"
#include "shared/widgets/snack_bar.h"
#include "support/auth_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using TestSupport::run;

namespace {
const QString ws1 = QStringLiteral("ws_1");
const QString ws2 = QStringLiteral("ws_2");
// Addresses ws_1 by the server id that mount() gives it.
const QString sendPath = QStringLiteral("workspaces/srv_1/chat/send/");

QJsonObject message(const QString& id, const QString& sender, const QString& name, const QString& content,
                    const QString& sentAt) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("sender_id"), sender},
            {QStringLiteral("sender_name"), name},
            {QStringLiteral("content"), content},
            {QStringLiteral("sent_at"), sentAt}};
}

// A signed-in user, the store with two workspaces known to the server and one that is not, and
// the chat holders in a registry as the application builds them.
struct ChatViewFixture : AuthFixture {
    explicit ChatViewFixture(const QString& identifier = ApiFixture::kUser) {
        // Only signs in. The registry is built later, so that a test can still restart the session
        // or change the locale.
        run(auth->login(identifier, ApiFixture::kPassword, true));
    }
    ~ChatViewFixture() {
        // The order matters. The list only forgets its pointers; deleting the window deletes the
        // screens still open, while the registry they refer to is alive. Work in flight then ends
        // before the registry goes, with the notifier and the store that this work may use.
        screens.clear();
        window.reset();
        api->finishWorkInFlight();
        registry.reset();
    }
    // Builds the registry over the current client and user state (after any restart()).
    void mount() {
        registry = std::make_unique<Registry>();
        // Ownership passes from the fixture to the registry. auth is empty afterwards, so mount()
        // can run only once for each fixture.
        AuthNotifier* user = auth.release();
        registry->override(authProvider, user);
        registry->override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                 home.path() + QStringLiteral("/chat.sqlite"))));
        AppDatabase* db = registry->read(databaseProvider);
        // Rows with an id that is already there are left as they are. ws_3 has no server id and is
        // the workspace that cannot be sent to.
        run(db->customStatement(QStringLiteral(
            "INSERT OR IGNORE INTO workspaces (id, server_id, name, icon, color) VALUES "
            "('ws_1', 'srv_1', 'A', 'home', '#5B4EE8'), ('ws_2', 'srv_2', 'B', 'home', '#5B4EE8'), "
            "('ws_3', NULL, 'C', 'home', '#5B4EE8')")));
        // The callback reads the name at each call, so the notifier sees the user's current state
        // and not a copy from the time of mounting.
        registry->override(chatNotifierProvider,
                           new ChatNotifier(*db, *api, [user] { return user->state().username; }));
        window = std::make_unique<QWidget>();
        window->resize(520, 640);
        // Taken over once, here; a test that changes the palette later has to set it on the window
        // again.
        window->setPalette(registry->read(themeDataProvider)->state().palette);
        window->setAutoFillBackground(true);
        layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
    }
    ChatScreen* open(const QString& workspaceId) {
        // A test that needs the store or the palette before the screen exists calls mount()
        // itself, and this step is then skipped.
        if (!registry)
            mount();
        // The window owns the screen. The list keeps QPointers, which turn null when a test
        // deletes a screen itself.
        auto* screen = new ChatScreen(*registry, workspaceId, window.get());
        layout->addWidget(screen);
        screens.append(screen);
        window->show();
        return screen;
    }
    ChatNotifier* notifier() { return registry->read(chatNotifierProvider); }
    ChatMessagesHolder* messages(const QString& workspaceId) {
        // One holder for each workspace id, taken from the registry and not built by the test.
        return registry->read(chatMessagesStreamProvider(workspaceId));
    }
    int storedRows() {
        return int(run(registry->read(databaseProvider)
                           ->customSelect(QStringLiteral("SELECT id FROM chat_messages")))
                       .size());
    }
    // Where a row's bubble lies: true when right of the row's middle.
    static bool onTheRight(ChatScreen* screen, int row) {
        const QModelIndex index = screen->model()->index(row);
        const QRect rect = screen->messageList()->visualRect(index);
        // The tile is asked for the same layout that it would use for this row's rectangle and the
        // list's direction, so no pixels need to be examined.
        const MessageTile::Geometry g = screen->tile()->geometry(screen->model()->messages().at(row), rect,
                                                                 screen->messageList()->layoutDirection());
        // Comparing the middles lets a wide bubble that crosses the row's centre still count for
        // the side it leans to.
        return g.bubble.center().x() > rect.center().x();
    }

    std::unique_ptr<Registry> registry;
    std::unique_ptr<QWidget> window;
    QVBoxLayout* layout = nullptr;
    QList<QPointer<ChatScreen>> screens;
};
} // namespace

class ChatScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Real limits for each test function, whatever the one before left behind.
    void init() { DelayScale::setMsPerSecond(1000); }
    // The locale is shared by the whole process, and the right-to-left case changes it to Arabic.
    void cleanup() { run(LocaleSettings::current().setLocale(AppLocale::en)); }

    // The empty text gives way to the list with the first message, which is listed at once as
    // "Sending..." and then replaced by the server's copy.
    void theFirstMessageReplacesTheEmptyText() {
        ChatViewFixture f;
        ChatScreen* screen = f.open(ws1);
        QTRY_COMPARE(screen->shownState(), static_cast<QWidget*>(screen->emptyLabel()));
        QCOMPARE(screen->emptyLabel()->text(), QStringLiteral("No messages yet.\nStart the conversation!"));
        QTRY_COMPARE(f.notifier()->polledWorkspace(), std::optional<QString>(ws1));
        saveScreenshot(f.window.get(), QStringLiteral("chat_empty"));

        // Held before anything is typed, so the placeholder stays long enough to be checked and to
        // be seen on its side.
        f.server.hold(QStringLiteral("POST"), sendPath);
        QLineEdit* field = screen->input()->field();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("  hello there  "));
        QTest::keyClick(field, Qt::Key_Return);
        // The field empties on Return itself, while the server has not answered yet.
        QCOMPARE(field->text(), QString());
        QTRY_COMPARE(screen->shownState(), static_cast<QWidget*>(screen->messageList()));
        QTRY_COMPARE(screen->model()->rowCount(), 1);
        // A copy, because the model's messages change when the server's answer comes.
        ChatMessageModel pending = screen->model()->messages().first();
        QVERIFY(pending.isLocal && !pending.failed);
        QCOMPARE(pending.content, QStringLiteral("hello there"));
        // The placeholder already counts as the user's own message, so it does not change sides
        // when the server's copy arrives.
        QVERIFY(ChatViewFixture::onTheRight(screen, 0));

        QTRY_COMPARE(f.server.heldCount(), 1);
        QVERIFY(f.server.releaseHeld());
        // Both conditions belong in one check: a single row that is still the placeholder must not
        // pass, nor the server's copy beside it.
        QTRY_VERIFY(screen->model()->rowCount() == 1 && !screen->model()->messages().first().isLocal);
        QCOMPARE(f.server.requests(QStringLiteral("POST"), sendPath)
                     .first()
                     .object()
                     .value(QStringLiteral("content")),
                 QJsonValue(QStringLiteral("hello there")));
    }

    // A paste longer than a message may be keeps what fits, says so, and what is sent is what the
    // field kept.
    void aLongPasteIsHeldAtTheCapAndSaysSo() {
        ChatViewFixture f;
        ChatScreen* screen = f.open(ws1);
        QLineEdit* field = screen->input()->field();
        field->setFocus();
        const qsizetype cap = TextCaps::kText.made;
        // Inserts 40,000 characters in one step, as a paste does; typed keys would reach the limit
        // one at a time.
        field->insert(QString(40'000, QLatin1Char('x')));
        QCOMPARE(field->text().size(), cap);
        // Looked up without waiting, so the notice has to appear during the insert itself.
        SnackBar* told = SnackBar::current(f.window.get());
        QVERIFY(told);
        QCOMPARE(told->text(), t().fieldTooLong(cap));
        saveScreenshot(f.window.get(), QStringLiteral("chat_paste_held"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(f.server.count(QStringLiteral("POST"), sendPath), 1);
        // The length of the sent text is compared with the cap, so nothing may be cut or added
        // between the field and the request.
        QCOMPARE(f.server.requests(QStringLiteral("POST"), sendPath)
                     .first()
                     .object()
                     .value(QStringLiteral("content"))
                     .toString()
                     .size(),
                 cap);
    }

    void blankTextSendsNothing() {
        ChatViewFixture f;
        ChatScreen* screen = f.open(ws1);
        QLineEdit* field = screen->input()->field();
        QTest::keyClicks(field, QStringLiteral("   "));
        // Return and the button are both tried, since each is a way to send.
        QTest::keyClick(field, Qt::Key_Return);
        screen->input()->sendButton()->click();
        TestSupport::settle(*f.registry->read(databaseProvider));
        // A message would reach the fake server over a real socket; nothing else shows that none
        // went out, so the wait gives one the time to.
        QTest::qWait(50);
        // Blank text stays as typed, whereas text that is sent leaves the field empty.
        QCOMPARE(field->text(), QStringLiteral("   "));
        QCOMPARE(f.server.count(QStringLiteral("POST"), sendPath), 0);
        QCOMPARE(f.storedRows(), 0);
    }

    // A message of a workspace that the server does not know yet cannot go out; its text goes
    // back into the field rather than being lost.
    void aMessageThatCannotGoOutStaysInTheField() {
        ChatViewFixture f;
        // ws_3 has no server id, so the message is refused and no failed row is stored; the field
        // is the only place left for the text.
        ChatScreen* screen = f.open(QStringLiteral("ws_3"));
        QTest::keyClicks(screen->input()->field(), QStringLiteral("draft"));
        screen->input()->sendButton()->click();
        QTRY_COMPARE(screen->input()->field()->text(), QStringLiteral("draft"));
        QCOMPARE(f.storedRows(), 0);
    }

    // One's own messages are known by the name saved at sign-in, also after a restart, so they
    // stay on the right; other people's are on the left, with their name's first letter.
    void ownMessagesStayOnTheRightAfterARestart_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("rightToLeft");
        // The user's own message below carries kUser as its sender in each case, so a sign-in by
        // e-mail must still lead to that name.
        QTest::newRow("user name") << ApiFixture::kUser << false;
        QTest::newRow("e-mail") << ApiFixture::kEmail << false;
        QTest::newRow("e-mail, right to left") << ApiFixture::kEmail << true;
    }
    void ownMessagesStayOnTheRightAfterARestart() {
        QFETCH(QString, identifier);
        QFETCH(bool, rightToLeft);
        // Sign-in and restart on the suite's usual time scale (the token save has its own limit).
        DelayScale::setMsPerSecond(1);
        ChatViewFixture f(identifier);
        // Kept from before the restart, to show that the restored session gives the same name.
        const std::optional<QString> live = f.state().username;
        f.restart();
        DelayScale::setMsPerSecond(1000);
        QCOMPARE(f.state().username, live);
        // Set before the screen opens, so the messages reach it by a fetch from the server. The
        // third has an empty sender name, and the first holds markup that is meant as plain text.
        f.server.setChatMessages(
            QStringLiteral("srv_1"),
            QJsonArray{
                message(QStringLiteral("1"), QStringLiteral("bob"), QStringLiteral("bob"),
                        rightToLeft ? QStringLiteral("صباح الخير! <b>not bold</b>")
                                    : QStringLiteral("Morning! <b>not bold</b>"),
                        QStringLiteral("2026-03-05T09:00:00Z")),
                message(QStringLiteral("2"), ApiFixture::kUser, ApiFixture::kUser,
                        QStringLiteral("Morning, Bob. A longer answer that has to wrap over more than one "
                                       "line in a bubble of this width."),
                        QStringLiteral("2026-03-05T09:01:00Z")),
                message(QStringLiteral("3"), QStringLiteral("x9"), QString(), QStringLiteral("?"),
                        QStringLiteral("2026-03-05T09:02:00Z"))});
        // Set before mount() and open(), so the widgets are built under the Arabic locale.
        if (rightToLeft)
            run(LocaleSettings::current().setLocale(AppLocale::ar));
        f.mount();
        if (rightToLeft) {
            // Set on the window before the screen is made; a child widget takes over its parent's
            // direction.
            f.window->setLayoutDirection(Qt::RightToLeft);
        } else {
            // A light palette for a look at the colours on both kinds of background.
            f.registry->read(currentPaletteIdProvider)->set(QStringLiteral("azure"));
            // mount() gave the window the earlier palette, so the new one is set by hand.
            f.window->setPalette(f.registry->read(themeDataProvider)->state().palette);
        }
        ChatScreen* screen = f.open(ws1);
        QTRY_COMPARE(screen->model()->rowCount(), 3);
        // Right to left swaps the sides. Rows 0 and 2 are from others and row 1 is the user's own,
        // so "on the right" reads false, true, false normally and true, false, true when mirrored.
        const bool mirrored = rightToLeft;
        QCOMPARE(ChatViewFixture::onTheRight(screen, 0), mirrored);
        QCOMPARE(ChatViewFixture::onTheRight(screen, 1), !mirrored);
        QCOMPARE(ChatViewFixture::onTheRight(screen, 2), mirrored);
        // The letter is put in upper case; an empty name and no name at all both give a question
        // mark.
        QCOMPARE(MessageTile::avatarLetter(QStringLiteral("bob")), QStringLiteral("B"));
        QCOMPARE(MessageTile::avatarLetter(QString()), QStringLiteral("?"));
        QCOMPARE(MessageTile::avatarLetter(std::nullopt), QStringLiteral("?"));
        // Own text stays readable on a light palette's bubble.
        QCOMPARE(MessageTile::textOn(QColor(0x5B, 0x4E, 0xE8), Qt::black), QColor(Qt::white));
        // The second argument is black in both calls, so the background alone decides: the dark
        // violet gives white text, the light blue gives black.
        QCOMPARE(MessageTile::textOn(QColor(0xBF, 0xE0, 0xF8), Qt::black), QColor(Qt::black));
        saveScreenshot(f.window.get(), rightToLeft ? QStringLiteral("chat_rtl") : QStringLiteral("chat_ltr"));
    }

    // A failed send stays listed, marked; a tap on it sends it again.
    void aFailedMessageIsMarkedAndSentAgainByATap() {
        ChatViewFixture f;
        // The answer stays a 500 until the scripts are cleared, so the message is sure to fail.
        f.server.answer(QStringLiteral("POST"), sendPath, 500, QByteArray("{}"));
        ChatScreen* screen = f.open(ws1);
        QTest::keyClicks(screen->input()->field(), QStringLiteral("keep me"));
        QTest::keyClick(screen->input()->field(), Qt::Key_Return);
        // The check for an empty list comes first, because first() may not be called on one.
        QTRY_VERIFY(!screen->model()->messages().isEmpty() && screen->model()->messages().first().failed);
        QCOMPARE(screen->model()->messages().first().content, QStringLiteral("keep me"));
        saveScreenshot(f.window.get(), QStringLiteral("chat_failed"));

        // Without this the tap would meet the same refusal and the message would stay marked.
        f.server.clearScripts();
        QListView* list = screen->messageList();
        const QRect rect = list->visualRect(screen->model()->index(0));
        // visualRect() gives viewport coordinates, so the click goes to the viewport and not to
        // the list around it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTRY_VERIFY(screen->model()->rowCount() == 1 && !screen->model()->messages().first().isLocal);
        // One request is the refused send and the other comes from the tap.
        QCOMPARE(f.server.count(QStringLiteral("POST"), sendPath), 2);
    }

    // A message that was not sent can also be removed; nothing is sent for it.
    void aFailedMessageCanBeDeleted() {
        ChatViewFixture f;
        f.server.answer(QStringLiteral("POST"), sendPath, 500, QByteArray("{}"));
        ChatScreen* screen = f.open(ws1);
        QTest::keyClicks(screen->input()->field(), QStringLiteral("never mind"));
        QTest::keyClick(screen->input()->field(), Qt::Key_Return);
        QTRY_VERIFY(!screen->model()->messages().isEmpty() && screen->model()->messages().first().failed);
        f.server.clearScripts();
        QListView* list = screen->messageList();
        // The Delete key acts on the current row, so the failed message is made current first.
        list->setCurrentIndex(screen->model()->index(0));
        QTest::keyClick(list, Qt::Key_Delete);
        QTRY_COMPARE(screen->model()->rowCount(), 0);
        // Still the one refused request: removing the message asks nothing of the server.
        QCOMPARE(f.server.count(QStringLiteral("POST"), sendPath), 1);
    }

    // Closing a chat ends only the poll it started.
    void closingAChatStopsOnlyItsOwnPoll() {
        ChatViewFixture f;
        ChatScreen* first = f.open(ws1);
        QTRY_COMPARE(f.notifier()->polledWorkspace(), std::optional<QString>(ws1));
        ChatScreen* second = f.open(ws2);
        // Opening the second chat takes the poll over from the first, which stays open beside it.
        QTRY_COMPARE(f.notifier()->polledWorkspace(), std::optional<QString>(ws2));
        // The first screen's poll has been replaced already, so its closing must leave the poll of
        // ws_2 running.
        delete first;
        QCOMPARE(f.notifier()->polledWorkspace(), std::optional<QString>(ws2));
        delete second;
        // The second screen started the current poll, so this time closing ends it.
        QVERIFY(!f.notifier()->isPolling());
    }

    // The list follows the store: the newest 100 of thousands, the newest one shown.
    void aLongChatShowsItsNewestMessages() {
        ChatViewFixture f;
        // Mounted by hand so that the rows are stored before the screen opens.
        f.mount();
        run(f.registry->read(databaseProvider)->batch([](Batch& b) {
            for (int i = 1; i <= 3000; ++i) {
                ChatMessagesCompanion c;
                c.id = QString::number(i);
                c.workspaceId = ws1;
                c.senderId = c.senderName = QStringLiteral("bob");
                c.content = QStringLiteral("message %1").arg(i);
                // Each message is one second later than the last, so the newest 100 are messages
                // 2901 to 3000.
                c.sentAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000 + i);
                b.insert(c);
            }
        }));
        ChatScreen* screen = f.open(ws1);
        QTRY_COMPARE(screen->model()->rowCount(), 100);
        QCOMPARE(screen->model()->messages().last().content, QStringLiteral("message 3000"));
        QListView* list = screen->messageList();
        // The view has to end at the bottom by itself; the test never scrolls.
        QTRY_COMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
        // If everything fitted, value and maximum would both be 0 and the comparison above would
        // prove nothing.
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
    }
};

TOLVANE_TEST_MAIN(ChatScreenTest)
#include "tst_chat_screen.moc"
