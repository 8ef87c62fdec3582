/*
 * Drives the workspace list, workspace, editor, members and invitation views as a user would, and
 * checks what they show, store and send. A test usually builds a Fixture, writes rows with raw
 * SQL, makes the holders read them with reload() or a load of members, and hands a new view to
 * show(). Views, holders and test then share the fixture's registry, so a change made through a
 * view is checked on the holder's state or on the test server's record of requests.
 * TestSupport::run finishes a task before it returns, while the QTRY_ macros run the event loop
 * until a result appears. A plain QCOMPARE right after a click therefore checks what must be true
 * before any queued work has run.
 */
#include "../../settings/screens/screenshot.h"
#include "app/route_screens.h"
#include "core/database/database_provider.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/selected_user_provider.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/route_table.h"
#include "core/router/router_notifier.h"
#include "core/router/ui/root_navigator.h"
#include "core/session/account_client.h"
#include "core/session/auth_state.h"
#include "core/utils/text_caps.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/workspaces/providers/members_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/invite_dialog.h"
#include "features/workspaces/screens/members_screen.h"
#include "features/workspaces/screens/workspace_add_edit_page.h"
#include "features/workspaces/screens/workspace_list_screen.h"
#include "features/workspaces/screens/workspace_screen.h"
#include "features/workspaces/widgets/member_filter_row.h"
#include "features/workspaces/widgets/member_tile.h"
#include "features/workspaces/widgets/workspace_tile.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/emoji_plate.h"
#include "shared/widgets/pro_color_picker.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_svg_icon.h"
#include "shared/widgets/themed_text_field.h"
#include "shared/widgets/tinted_menu.h"
#include "shared/widgets/toggle_switch.h"
#include "support/api_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/test_main.h"
#include "support/test_store.h"
#include "support/ui/chip_actions.h"
#include "support/ui/question_keys.h"
#include "support/ui/screenshot_looks.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcorosignal.h>

namespace {
// The id of the signed-in user. A member row stored with this id is the viewer's own row, so its
// role decides whether the members screen shows the owner's actions, and its tile is the one with
// the "You" badge.
const QString kMe = QStringLiteral("user-me");

// Members are built in the order of their declaration and destroyed in the reverse one, and the
// tests depend on that. The window goes first and takes the shown views with it, then the
// registry, and only then the auth state, the test server and the store that the holders were
// given pointers or references to. Moving a member changes what is still alive during teardown.
struct Fixture {
    Fixture() {
        // The screens' store, which they read from the registry as the application's do.
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".view"))));
        // Empties the table so that a test counts only the workspaces it stored itself: a later
        // check for a size of 2 means the two rows it added.
        TestSupport::run(db()->customStatement(QStringLiteral("DELETE FROM workspaces")));
        // Signed in before the members notifier is given the address of auth, so that holder finds
        // a user from its beginning. Tests about a signed-out or different viewer set auth again
        // later.
        AuthState me;
        me.status = AuthStatus::authenticated;
        me.userId = kMe;
        me.username = QStringLiteral("Me");
        auth.set(me);
        // The template argument names the interface, because the pointer's own type is the fake's.
        // The fixture keeps the same pointer in sync, so a test can read syncCalls on the very
        // object the views use.
        registry.override<SyncService>(syncServiceProvider, sync);
        registry.override(workspaceMembersProvider, new MembersNotifier(db(), api.api.get(), sync, &auth));
        // The chat tab talks to the test server only.
        registry.override(chatNotifierProvider,
                          new ChatNotifier(*db(), *api.api, [this] { return auth.state().username; }));
        // Wide enough that the workspace screen hides its back arrow; the test of that arrow
        // narrows the window to 700 itself.
        window.resize(1000, 760);
        window.setPalette(registry.read(themeDataProvider)->state().palette);
        window.setAutoFillBackground(true);
        // The layout belongs to the window and must exist before show(), which adds each view to
        // it. Without margins the view fills the whole window, which is also what the screenshots
        // capture.
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
    }
    // As the application does before it closes: what the store still runs ends while the
    // holders and views that wait for it are there.
    ~Fixture() { db()->finishPendingWork(); }
    AppDatabase* db() { return registry.read(databaseProvider); }
    // Writes the row directly, past the workspace holder, so a holder that has already loaded
    // knows nothing of it until reload(). An empty serverId is stored as NULL, the state of a
    // workspace that was never synced. A description of nullopt is stored as NULL too and is shown
    // differently from an empty text. createdAt is in seconds.
    void addWorkspace(const QString& id, const QString& name, bool pinned, qint64 createdAt,
                      const QString& serverId = QString(),
                      std::optional<QString> description = std::nullopt) {
        TestSupport::run(db()->customStatement(
            QStringLiteral(
                "INSERT INTO workspaces (id, server_id, name, icon, color, description, is_pinned, "
                "created_at) VALUES (?, ?, ?, '🚀', '#E53935', ?, ?, ?)"),
            {SqlValue(id), serverId.isEmpty() ? SqlValue() : SqlValue(serverId), SqlValue(name),
             description ? SqlValue(*description) : SqlValue(), SqlValue(qint64(pinned)),
             SqlValue(createdAt)}));
    }
    // Writes the row directly, so members must be loaded afterwards, or the table reported as
    // changed, before a holder shows it. The joining time is 3 * 86400 = 259200 seconds before the
    // fake clock's now, which is where the "3d ago" in the expected subtitles comes from. An empty
    // name is allowed and gives a tile with "?" as its avatar.
    void addMember(const QString& ws, const QString& id, const QString& userId, const QString& name,
                   const QString& role, bool banned = false) {
        TestSupport::run(db()->customStatement(
            QStringLiteral(
                "INSERT INTO workspace_members (id, workspace_id, user_id, user_name, role, is_banned, "
                "joined_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {SqlValue(id), SqlValue(ws), SqlValue(userId), SqlValue(name), SqlValue(role),
             SqlValue(qint64(banned)), SqlValue(clock.nowSecs() - 3 * 86400)}));
    }
    // Runs a whole load before returning, so the state can be compared at once. If this is the
    // first use, it also makes the holder, which is why tests store their workspaces before
    // calling it.
    void reload() { TestSupport::run(workspaces()->loadWorkspaces()); }
    // Made on first use, after the test has stored its workspaces: its first load would otherwise
    // find an empty store and make the default workspace.
    WorkspaceNotifier* workspaces() {
        // Only the first call makes and registers a holder; later calls return that same one, so
        // every view and every check of a test looks at one list. A test that needs another holder
        // registers its own before anything calls this.
        if (!registry.contains(workspaceListProvider)) {
            auto* holder = new WorkspaceNotifier(db(), sync);
            holder->follow(&auth);
            registry.override(workspaceListProvider, holder);
        }
        return registry.read(workspaceListProvider);
    }
    // Registered by the constructor, unlike the workspace holder, but it holds no members of a
    // workspace until loadMembers() is run or a members screen loads them.
    MembersNotifier* members() { return registry.read(workspaceMembersProvider); }
    template <typename W> W* show(W* view) {
        // Adding the view to the layout makes it a child of the window, which then deletes it. The
        // view is returned with its own type, so a test can build and keep it in one expression. A
        // view shown earlier stays in the layout, so a test that changes pages hides the old one
        // first.
        window.layout()->addWidget(view);
        window.show();
        return view;
    }
    QString snack() const {
        // The lookup wants a non-const widget although this method changes nothing, hence the
        // cast. No bar gives an empty text, so a test can wait for a message or check that none
        // appeared without testing for null.
        SnackBar* bar = SnackBar::current(const_cast<QWidget*>(&window));
        return bar ? bar->text() : QString();
    }
    bool asking(const QString& dialogName) const {
        // The search goes through all descendants of the window, so a question opened by a view
        // inside it is found. A dialog that was closed can still be a child until it is deleted,
        // so being visible, not merely existing, is what counts as asking.
        for (QDialog* dialog : window.findChildren<QDialog*>(dialogName)) {
            if (dialog->isVisible())
                return true;
        }
        return false;
    }
    // Answers the open question dialog with the button of that object name.
    bool answer(const QString& dialogName, const QString& button) {
        for (QDialog* dialog : window.findChildren<QDialog*>(dialogName)) {
            // Skips questions that were already answered but not yet deleted; otherwise a second
            // question of the same name could be answered on the old dialog. False means that no
            // open dialog had such a button, which one test uses to prove that nothing was asked.
            if (!dialog->isVisible())
                continue;
            if (auto* b = dialog->findChild<QAbstractButton*>(button)) {
                b->click();
                return true;
            }
        }
        return false;
    }

    // Friday morning, 7 March 2025, at 09:30. Test rows are dated relative to it, so ages such as
    // "1d" or "3d ago" do not depend on the day the tests run. As the first member it is in place
    // before the store and the holders are built.
    FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 30))};
    TestStore store;
    ApiFixture api;
    // The pointer is kept beside the registration so that tests can read its count of sync calls.
    // A test that needs a sync that brings data replaces the registration with a ServerSync; this
    // pointer then no longer shows what the views call.
    FakeSyncService* sync = new FakeSyncService;
    // The notifiers hold its address, so it is declared before the registry and outlives what the
    // registry holds.
    StateHolder<AuthState> auth;
    Registry registry;
    // Declared last so that it is destroyed first: the views in it use the registry and must go
    // while that is still whole.
    QWidget window;
};

// A sync engine whose cycle writes what the server would bring, at once or, while held, only
// at release(), as a server that does not answer.
class ServerSync final : public SyncService {
    Q_OBJECT

public:
    // What the server's answer writes to the store. It runs once for each cycle, after any hold
    // has ended; left empty, a cycle succeeds without changing anything.
    std::function<void()> pull;
    // Looked at once, at the start of a cycle. Clearing it later does not wake a cycle that
    // already waits; only release() does.
    bool held = false;
    // Counts cycles begun, not cycles finished, so a click that starts a sync can be checked at
    // once even while the cycle is held.
    int cycles = 0;
    void release() { Q_EMIT released(); }

    // Counts the call, waits for release() if held, applies pull and reports a default outcome.
    // Since the pull comes after the wait, a held cycle leaves the store as it was, which is how
    // the silent server test can first see the old list and then the new one.
    QCoro::Task<SyncOutcome> syncNow() override {
        ++cycles;
        // Suspends only this coroutine, so the event loop and the screen's own time limit go on.
        // The signal is not remembered: a release() sent before a cycle reaches this line does not
        // let that cycle through.
        if (held)
            co_await qCoro(this, &ServerSync::released);
        if (pull)
            pull();
        co_return SyncOutcome{};
    }
    QCoro::Task<> deleteFromServer(QString, QString) override { co_return; }

Q_SIGNALS:
    void released();
};

// The ids in the order the screen gives its tiles, which runs over both sections. With ws_a pinned
// and ws_b and ws_c not, the result is ws_a, ws_b, ws_c.
QStringList tileIds(WorkspaceListScreen* screen) {
    QStringList out;
    for (WorkspaceTile* tile : screen->tiles())
        out << tile->workspaceId();
    return out;
}

// The chips as they read: the emoji, drawn as the chip's icon where a colour font has it, then
// the label.
QStringList chipTexts(const QList<QPushButton*>& chips, const QStringList& emoji = {}) {
    QStringList out;
    for (int i = 0; i < chips.size(); ++i) {
        QPushButton* chip = chips.at(i);
        // The expected picture is drawn with the chip's own font, pixel ratio and direction, since
        // a difference in any of these would change its pixels. Without a list of emoji there is
        // nothing to look for, and every chip gives its plain text.
        const QPixmap icon = emoji.isEmpty()
                                 ? QPixmap()
                                 : emojiLabelIcon(emoji.value(i), chip->font(), chip->devicePixelRatioF(),
                                                  chip->layoutDirection());
        // The chip's icon must match the expected picture pixel by pixel, so a chip with the wrong
        // emoji loses the emoji in the result and the comparison fails. For "💬" and a chip
        // labelled "Chat" with that icon the entry is "💬 Chat". Where the font gives no picture,
        // the chip's text is taken as it stands.
        if (!icon.isNull() && !chip->icon().isNull() &&
            chip->icon().pixmap(chip->iconSize(), chip->devicePixelRatioF()).toImage() == icon.toImage())
            out << emoji.value(i) + QLatin1Char(' ') + chip->text();
        else
            out << chip->text();
    }
    return out;
}
} // namespace

// Each private slot is a test that QtTest runs on its own, once for every row of the slot with the
// same name and "_data" if there is one. Fixtures are local to a slot, so stores, holders and
// windows are not shared between tests. The chosen language is not part of a Fixture, so a test
// that changes it has to set English again.
class WorkspaceScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listShowsProgressUntilTheFirstLoad() {
        Fixture f;
        // This holder is given no store, so it has nothing to load and the screen stays in the
        // state before a first load. Registering it here also keeps the fixture's own holder from
        // being made.
        f.registry.override(workspaceListProvider, new WorkspaceNotifier);
        auto* screen = f.show(new WorkspaceListScreen(f.registry));
        // With a search text typed, an empty list could be mistaken for a search without results.
        // The ring has to stay until rows are known.
        screen->searchBox()->setText(QStringLiteral("per"));
        QTRY_VERIFY(screen->isShowingProgress());
        QVERIFY(screen->tiles().isEmpty());
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Workspaces"));
    }

    // The list's search and the invitation's address hold a paste at the cap of a line, as every
    // editor's title does.
    void textFieldsHoldAPasteAtTheCapOfALine_data() {
        QTest::addColumn<bool>("invite");
        QTest::newRow("search") << false;
        QTest::newRow("invitation's address") << true;
    }
    void textFieldsHoldAPasteAtTheCapOfALine() {
        QFETCH(bool, invite);
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1, QStringLiteral("srv"));
        f.reload();
        QLineEdit* field = nullptr;
        if (invite) {
            auto* dialog = new InviteDialog(f.registry, QStringLiteral("ws_a"), &f.window);
            f.window.show();
            dialog->show();
            field = dialog->addressField();
        } else {
            field = f.show(new WorkspaceListScreen(f.registry))->searchBox();
        }
        field->setFocus();
        // insert() is subject to the field's length limit, as a paste is: of the 20,000 characters
        // only those up to the cap remain. The expected number is taken from TextCaps and not
        // written here, so the test follows a change of the cap.
        field->insert(QString(20'000, QLatin1Char('x')));
        QCOMPARE(field->text().size(), TextCaps::madeCap(u"title"));
    }

    // Rows already loaded are built into tiles once, not built again from the queue.
    void listBuildsLoadedRowsOnce() {
        Fixture f;
        const qint64 now = f.clock.nowSecs();
        // Ten of the thirty rows, those whose number divides by three, are pinned, so both
        // sections are filled. Thirty tiles are also more than the window can show, which the
        // scroll bar checks below need.
        for (int i = 0; i < 30; ++i)
            f.addWorkspace(QStringLiteral("ws_%1").arg(i), QStringLiteral("Space %1").arg(i), i % 3 == 0,
                           now - i);
        f.reload();
        auto* screen = f.show(new WorkspaceListScreen(f.registry));
        // Compared without running the event loop after show(), so the tiles must have been built
        // at once from the rows already loaded.
        QCOMPARE(screen->tiles().size(), 30);
        // A QPointer becomes null when its tile is deleted. If queued work built the list again
        // during the wait below, this would be noticed even though the new list also had thirty
        // tiles.
        const QPointer<WorkspaceTile> first = screen->tiles().first();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTest::qWait(50);
        QVERIFY(first);
        QCOMPARE(screen->tiles().first(), first.data());

        // The list's scroll bar looks as a plain one does, drawn again or scrolled.
        QScrollBar* bar = screen->findChild<QScrollArea*>()->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible() && bar->maximum() > 0);
        // Builds an ordinary scroll bar with the same size, range, page step and value under the
        // same parent, so it takes the same palette and style, and returns its picture as the
        // reference. It is made anew for each comparison because the value changes in between.
        const auto plainLook = [bar] {
            QScrollBar plain(Qt::Vertical, bar->parentWidget());
            plain.resize(bar->size());
            plain.setRange(bar->minimum(), bar->maximum());
            plain.setPageStep(bar->pageStep());
            plain.setValue(bar->value());
            // Both pictures are turned into one format, so that a difference in how they are
            // stored does not count as a difference in look.
            return plain.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        const auto look = [bar] {
            return bar->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        QCOMPARE(look(), plainLook());
        // The same comparison again on purpose: the second drawing of an unchanged bar must look
        // like the first.
        QCOMPARE(look(), plainLook());
        bar->setValue(bar->maximum());
        QCOMPARE(look(), plainLook());
    }

    void listSectionsSearchAndTiles() {
        Fixture f;
        const qint64 now = f.clock.nowSecs();
        // Created 36 hours ago, which is one whole day and a half and must read "1d"; the ten
        // seconds of ws_b read "0d". The description "Mine" is there for the search below, which
        // must not find it.
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Personal"), true, now - 36 * 3600, QString(),
                       QStringLiteral("Mine"));
        f.addWorkspace(QStringLiteral("ws_b"), QStringLiteral("Work"), false, now - 10);
        // Stores an empty description where ws_b has none at all. The tile of ws_b then offers
        // "Click to open", while this one shows an empty line.
        f.addWorkspace(QStringLiteral("ws_c"), QStringLiteral("Garden"), false, now - 5, QString(),
                       QString());
        f.reload();
        auto* screen = f.show(new WorkspaceListScreen(f.registry));
        QTRY_COMPARE(tileIds(screen), (QStringList{"ws_a", "ws_b", "ws_c"}));
        QCOMPARE(screen->sectionHeaders(), (QStringList{"PINNED", "WORKSPACES"}));
        const QList<WorkspaceTile*> tiles = screen->tiles();
        QCOMPARE(tiles.at(0)->ageText(), QStringLiteral("1d"));
        QCOMPARE(tiles.at(1)->ageText(), QStringLiteral("0d"));
        QCOMPARE(tiles.at(1)->descriptionText(), QStringLiteral("Click to open"));
        QCOMPARE(tiles.at(2)->descriptionText(), QString());
        // The add button is drawn in the palette's colours, without the toolkit's own frame.
        auto* add = qobject_cast<QPushButton*>(screen->addButton());
        QVERIFY(add && add->isFlat());
        QCOMPARE(add->accessibleName(), QStringLiteral("New Workspace"));
        // The icon's drawing arrives after the button is made, so the test waits for its text; the
        // screenshot that follows would otherwise lack the plus sign.
        QTRY_VERIFY(add->findChild<ThemedSvgIcon*>() &&
                    !add->findChild<ThemedSvgIcon*>()->svgText().isEmpty());
        saveScreenshot(&f.window, QStringLiteral("workspace_list"));

        // Names only, in any case; a section without entries has no header.
        screen->searchBox()->setText(QStringLiteral("PER"));
        QTRY_COMPARE(tileIds(screen), QStringList{"ws_a"});
        QCOMPARE(screen->sectionHeaders(), QStringList{"PINNED"});
        screen->searchBox()->setText(QStringLiteral("mine"));
        // "mine" appears only in the description of ws_a, so no tile is left. An empty result of a
        // loaded list must not bring the progress ring back, which the next line checks.
        QTRY_VERIFY(tileIds(screen).isEmpty());
        QVERIFY(!screen->isShowingProgress());
        screen->searchBox()->setText(QStringLiteral("r"));
        // Personal, Work and Garden all contain an "r", so both sections and their headers return.
        QTRY_COMPARE(screen->sectionHeaders(), (QStringList{"PINNED", "WORKSPACES"}));

        // The clear button, set up with the first text, shows and empties the search.
        auto* clear = screen->searchBox()->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"));
        // The action is found by the internal object name Qt gives it in a line edit with a clear
        // button. If a Qt version names it differently, this check fails rather than the search
        // itself.
        QVERIFY(clear);
        QToolButton* button = nullptr;
        for (QToolButton* b : screen->searchBox()->findChildren<QToolButton*>())
            button = b->defaultAction() == clear ? b : button;
        QVERIFY(button);
        // Qt fades the button in after the first text, so the click waits until it is fully shown.
        QTRY_COMPARE(button->property("opacity").toReal(), 1.0);
        button->click();
        QCOMPARE(screen->searchBox()->text(), QString());
        QTRY_COMPARE(tileIds(screen), (QStringList{"ws_a", "ws_b", "ws_c"}));

        // The magnifier is named like its field for a screen reader, and a press puts the caret
        // in the field.
        QToolButton* glass = nullptr;
        // The field has two tool buttons with an action; the one whose action is not the clear
        // action is the magnifier.
        for (QToolButton* b : screen->searchBox()->findChildren<QToolButton*>())
            glass = b->defaultAction() && b->defaultAction() != clear ? b : glass;
        QVERIFY(glass);
        QCOMPARE(QAccessible::queryAccessibleInterface(glass)->text(QAccessible::Name),
                 QStringLiteral("Search workspaces"));
        // Takes the focus away from the search field first. Without this the last check could pass
        // because the field had the focus all along.
        add->setFocus();
        glass->click();
        QVERIFY(screen->searchBox()->hasFocus());
    }

    // The tile paints its own texts: its icon box sits where the interface's lines start, in
    // either direction.
    void aTileStartsOnTheInterfacesSide_data() {
        QTest::addColumn<int>("direction");
        QTest::newRow("left to right") << int(Qt::LeftToRight);
        QTest::newRow("right to left") << int(Qt::RightToLeft);
    }

    void aTileStartsOnTheInterfacesSide() {
        QFETCH(int, direction);
        // The tile is built directly from a model and a given "now", without a Fixture, so the
        // test covers only its painting and size. From 1 March 09:00 to 7 March 09:30 is six days
        // and half an hour, hence "6d".
        WorkspaceModel w;
        w.id = QStringLiteral("ws_a");
        // Three hundred wide letters, far more than 320 pixels can hold, so the width check at the
        // end shows that the size hint does not grow with the name.
        w.name = QString(300, QLatin1Char('N'));
        w.icon = QStringLiteral("home");
        w.color = QStringLiteral("#FF0000");
        w.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
        WorkspaceTile tile(w, false, QDateTime(QDate(2025, 3, 7), QTime(9, 30)), Qt::black, {});
        tile.setLayoutDirection(Qt::LayoutDirection(direction));
        tile.resize(320, tile.sizeHint().height());
        QCOMPARE(tile.ageText(), QStringLiteral("6d"));
        const QImage image = tile.grab().toImage();
        // A point inside the icon box, away from its rounded corners and its text.
        const int y = (image.height() - 48) / 2 + 15;
        // The same distance from either edge: in a tile 320 wide, x is 15 from left to right and
        // 320 - 16 = 304 from right to left. The vertical point is 15 below the top of a box 48
        // high that is centred in the tile.
        const int start = direction == Qt::LeftToRight ? 15 : image.width() - 16;
        QCOMPARE(image.pixelColor(start, y), QColor(Qt::red));
        // The mirrored point, 319 - 15 = 304 or 319 - 304 = 15, must not be red. This shows that
        // the box is on one side only, not that the whole tile has its colour.
        QVERIFY(image.pixelColor(image.width() - 1 - start, y) != QColor(Qt::red));
        // A long name is cut, never widening the list.
        QVERIFY(tile.sizeHint().width() < 100);
    }

    void aTappedTileIsSelectedAndStaysHighlighted() {
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("A"), false, 1);
        f.addWorkspace(QStringLiteral("ws_b"), QStringLiteral("B"), false, 2);
        f.reload();
        auto* screen = f.show(new WorkspaceListScreen(f.registry));
        QTRY_COMPARE(screen->tiles().size(), 2);
        QTest::mouseClick(screen->tiles().at(1), Qt::LeftButton);
        QCOMPARE(f.registry.read(selectedWorkspaceIdProvider)->state(),
                 std::optional<QString>(QStringLiteral("ws_b")));
        // The tiles are read from the screen again because a change of selection may build new
        // ones; a pointer kept from before the click might not be the tile now shown. The size is
        // checked first so that at(1) stays in range while the event loop runs.
        QTRY_VERIFY(screen->tiles().size() == 2 && screen->tiles().at(1)->isSelected());
        QVERIFY(!screen->tiles().at(0)->isSelected());
        // The keyboard opens a tile as well.
        screen->tiles().at(0)->setFocus();
        QTest::keyClick(screen->tiles().at(0), Qt::Key_Return);
        QCOMPARE(f.registry.read(selectedWorkspaceIdProvider)->state(),
                 std::optional<QString>(QStringLiteral("ws_a")));
    }

    void theWorkspaceScreenHostsElevenTabs() {
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1);
        f.reload();
        auto* screen = f.show(new WorkspaceScreen(f.registry, QStringLiteral("ws_a")));
        QTRY_COMPARE(screen->mode(), WorkspaceScreen::Mode::Workspace);
        // In the order of the tabs, which is also the number stored as the selected tab. The
        // clicks below use these positions: 0 is the dashboard, 3 the timer and 5 the notes.
        const QStringList emoji{"📊", "💬", "📄", "⏱️", "🎯", "📝", "⏰", "📅", "📋", "📆", "🔔"};
        QCOMPARE(chipTexts(screen->tabChips(), emoji),
                 (QStringList{"📊 Dashboard", "💬 Chat", "📄 Pages", "⏱️ Timer", "🎯 Goals", "📝 Notes",
                              "⏰ Timings", "📅 Timelines", "📋 Summary", "📆 Events", "🔔 Alarms"}));
        // Only the open tab's view is built when the workspace opens.
        QTRY_VERIFY(screen->tabView(WorkspaceTab::Dashboard) != nullptr);
        QCOMPARE(screen->currentTabView(), screen->tabView(WorkspaceTab::Dashboard));
        QWidget* dashboard = screen->currentTabView();
        // Building a tab's view only when it is needed keeps the opening of a workspace short, so
        // every other tab must still have none here.
        for (int i = 1; i < workspaceTabCount; ++i)
            QCOMPARE(screen->tabView(WorkspaceTab(i)), nullptr);
        // Every tab gets the view its feature registered, or a placeholder (never nothing), when
        // it is first shown.
        for (int i = 1; i < workspaceTabCount; ++i) {
            screen->tabChips().at(i)->click();
            QWidget* view = screen->tabView(WorkspaceTab(i));
            QVERIFY(view);
            QCOMPARE(screen->currentTabView(), view);
            // Asks the tab registry for a second view merely to learn whether a feature provides
            // one. If it returns null, the screen must have put its placeholder there. The extra
            // view has no parent, so the test deletes it itself; deleting null does nothing.
            QWidget* registered =
                buildWorkspaceTabView(WorkspaceTab(i), f.registry, QStringLiteral("ws_a"), nullptr);
            if (!registered)
                QCOMPARE(view->objectName(), QStringLiteral("tabPlaceholder"));
            delete registered;
        }
        // A tab shown before keeps its view.
        screen->tabChips().at(0)->click();
        // Compared by address with the view seen at the start, so building an equal one again
        // would fail. The timer's view is checked in the same way after the next click.
        QCOMPARE(screen->currentTabView(), dashboard);
        QWidget* timer = screen->tabView(WorkspaceTab::Timer);
        screen->tabChips().at(3)->click();
        QCOMPARE(f.registry.read(selectedWorkspaceTabProvider)->state(), 3);
        QCOMPARE(screen->currentTabView(), timer);
        QVERIFY(screen->tabChips().at(3)->isChecked());
        QVERIFY(!screen->tabChips().at(0)->isChecked());
        // Clicking the chosen chip keeps it chosen.
        screen->tabChips().at(3)->click();
        QVERIFY(screen->tabChips().at(3)->isChecked());
        // A screen reader's action on a chip (a toggle, not a click) opens its tab too; toggling
        // the chosen one leaves it chosen.
        const auto toggle = [](QWidget* chip) {
            // Uses the accessibility interface as assistive software does, which toggles a
            // checkable button without a mouse click. A screen that listened only to clicks would
            // change the chip but not the tab.
            QAccessibleActionInterface* actions =
                QAccessible::queryAccessibleInterface(chip)->actionInterface();
            // A failed check returns from this lambda only; QtTest still marks the test as failed,
            // and the checks after the call are run.
            QVERIFY(actions && actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            actions->doAction(QAccessibleActionInterface::toggleAction());
        };
        toggle(screen->tabChips().at(5));
        QCOMPARE(f.registry.read(selectedWorkspaceTabProvider)->state(), 5);
        QCOMPARE(screen->currentTabView(), screen->tabView(WorkspaceTab(5)));
        toggle(screen->tabChips().at(5));
        QVERIFY(screen->tabChips().at(5)->isChecked());
        // Returns to the timer tab, so that the screenshot does not depend on the tab used for the
        // accessibility check.
        screen->tabChips().at(3)->click();
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Alpha"));
        saveScreenshot(&f.window, QStringLiteral("workspace_screen"));
        // The menu: Edit, and Delete with a red icon.
        auto* menu = screen->findChild<QMenu*>();
        QVERIFY(menu);
        QAction* remove = menu->findChild<QAction*>(QStringLiteral("delete"));
        QVERIFY(remove && !remove->icon().isNull());
        QVERIFY(!menu->findChild<QAction*>(QStringLiteral("edit"))->icon().isNull());
        // A page pushed over the screen sets its own title; back on the screen, its title returns.
        f.registry.read(titleBarProvider)->set(QStringLiteral("Members"));
        // Hiding and showing stands for another page covering the screen and being left again. The
        // title must be set at once when the screen is shown, as no event loop runs before the
        // check.
        screen->hide();
        screen->show();
        QCOMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Alpha"));
    }

    // Made ready ahead, as a start does once the list is on screen, the first opening of a
    // workspace draws no emoji picture of its own: the steps drew them in the same window at the
    // same fonts. Without them it draws its chips', header's and members button's.
    void theFirstOpeningFindsItsPicturesDrawn_data() {
        // Two rows with different font sizes. Pictures depend on the font, so the row that is not
        // made ready cannot find those the other row drew and really has to draw its own.
        QTest::addColumn<bool>("madeReady");
        QTest::addColumn<qreal>("pointSize");
        QTest::newRow("made ready") << true << qreal(13.25);
        QTest::newRow("not made ready") << false << qreal(13.75);
    }
    void theFirstOpeningFindsItsPicturesDrawn() {
        QFETCH(bool, madeReady);
        QFETCH(qreal, pointSize);
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1);
        f.reload();
        // A size no other test's window has, so that no picture drawn before is found.
        QFont font = f.window.font();
        font.setPointSizeF(pointSize);
        f.window.setFont(font);
        f.window.show();
        if (madeReady) {
            // A hidden child of the same window, so the pictures are drawn with the window's font
            // and pixel ratio. It is deleted before the screen is opened, which shows that the
            // pictures outlive the widgets made for drawing them.
            auto* host = new QWidget(&f.window);
            host->hide();
            for (const std::function<void()>& step : WorkspaceScreen::firstOpenSteps(f.registry, host))
                step();
            delete host;
        }
        const int before = emojiPicturesDrawn();
        auto* screen = f.show(new WorkspaceScreen(f.registry, QStringLiteral("ws_a")));
        QTRY_VERIFY(screen->tabView(WorkspaceTab::Dashboard) != nullptr);
        // Paints at once instead of waiting for a paint event, so pictures that are drawn only
        // while painting are in the count before it is compared.
        f.window.repaint();
        // Made ready, the count must not move at all. Otherwise it must rise by at least one
        // picture for each of the eleven tabs and two more, for the header and the members button,
        // so by 13 or more.
        if (madeReady)
            QCOMPARE(emojiPicturesDrawn(), before);
        else
            QVERIFY(emojiPicturesDrawn() >= before + workspaceTabCount + 2);
    }

    void theScreenShowsTheWorkspaceOfItsRoute() {
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1);
        f.addWorkspace(QStringLiteral("ws_b"), QStringLiteral("Beta"), false, 2);
        f.registry.read(selectedWorkspaceIdProvider)->set(QStringLiteral("ws_a"));
        // The selection names another workspace than the route, and the tab is not the first one.
        // The screen must correct the former from its route and keep the latter.
        f.registry.read(selectedWorkspaceTabProvider)->set(3);
        // Before the first load the screen waits, whatever the id.
        f.workspaces();
        auto* screen = f.show(new WorkspaceScreen(f.registry, QStringLiteral("ws_b")));
        // No event loop has run since the holder was made, so its first load cannot have ended.
        // Calling reload() before would make this state impossible to see.
        QCOMPARE(screen->mode(), WorkspaceScreen::Mode::Loading);
        QTRY_COMPARE(screen->mode(), WorkspaceScreen::Mode::Workspace);
        QCOMPARE(screen->headerName(), QStringLiteral("Beta"));
        // The tabs that follow the selection show the same workspace; the open tab is kept.
        QTRY_COMPARE(f.registry.read(selectedWorkspaceIdProvider)->state(),
                     std::optional<QString>(QStringLiteral("ws_b")));
        QTRY_VERIFY(screen->tabView(WorkspaceTab::Timer) != nullptr);
        QCOMPARE(screen->currentTabView(), screen->tabView(WorkspaceTab::Timer));
    }

    void anUnknownIdShowsNotFoundAndOffersNoDelete() {
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1);
        f.reload();
        auto* screen = f.show(new WorkspaceScreen(f.registry, QStringLiteral("ws_gone")));
        QTRY_COMPARE(screen->mode(), WorkspaceScreen::Mode::NotFound);
        QVERIFY(screen->tabChips().isEmpty());
        // Called directly, since the view for an unknown workspace need not offer the command
        // anywhere. It has to return without asking and without touching ws_a.
        screen->deleteWorkspace();
        QCoreApplication::processEvents();
        QVERIFY(!f.answer(QStringLiteral("deleteWorkspaceDialog"), QStringLiteral("confirm")));
        QCOMPARE(f.workspaces()->state().size(), 1);
        QVERIFY(f.window.findChild<QPushButton*>(QStringLiteral("backToWorkspaces")));
    }

    void deleteAsksFirst() {
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1);
        f.addWorkspace(QStringLiteral("ws_b"), QStringLiteral("Beta"), false, 2);
        f.reload();
        auto* screen = f.show(new WorkspaceScreen(f.registry, QStringLiteral("ws_b")));
        QTRY_COMPARE(screen->mode(), WorkspaceScreen::Mode::Workspace);
        screen->deleteWorkspace();
        QTRY_VERIFY(f.asking(QStringLiteral("deleteWorkspaceDialog")));
        QVERIFY(f.answer(QStringLiteral("deleteWorkspaceDialog"), QStringLiteral("cancel")));
        // Gives a deletion that had wrongly begun a chance to run; without it, the count could
        // still be 2 merely because nothing had been carried out yet.
        QCoreApplication::processEvents();
        QCOMPARE(f.workspaces()->state().size(), 2);
        // Enter right after the question opened keeps the workspace.
        screen->deleteWorkspace();
        QTRY_VERIFY(f.asking(QStringLiteral("deleteWorkspaceDialog")));
        for (QDialog* dialog : f.window.findChildren<QDialog*>(QStringLiteral("deleteWorkspaceDialog"))) {
            if (dialog->isVisible())
                pressEnterOnQuestion(dialog);
        }
        QTRY_VERIFY(!f.asking(QStringLiteral("deleteWorkspaceDialog")));
        QCoreApplication::processEvents();
        QCOMPARE(f.workspaces()->state().size(), 2);
        screen->deleteWorkspace();
        QTRY_VERIFY(f.asking(QStringLiteral("deleteWorkspaceDialog")));
        QVERIFY(f.answer(QStringLiteral("deleteWorkspaceDialog"), QStringLiteral("confirm")));
        QTRY_COMPARE(f.workspaces()->state().size(), 1);
        QCOMPARE(f.workspaces()->state().first().id, QStringLiteral("ws_a"));
        // Opening the screen had selected ws_b, so after its deletion the selection must be empty
        // and not name a workspace that no longer exists.
        QTRY_COMPARE(f.registry.read(selectedWorkspaceIdProvider)->state(), std::nullopt);
    }

    // Under the navigator, with one workspace's screen over another's: going back shows the
    // workspace below with its own tabs, and deleting one leaves the list, never a header over
    // "No workspace selected".
    void backAndDeleteLeaveAConsistentScreen() {
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1);
        f.addWorkspace(QStringLiteral("ws_b"), QStringLiteral("Beta"), false, 2);
        f.reload();
        f.registry.read(selectedWorkspaceTabProvider)->set(int(WorkspaceTab::Timer));
        // The second argument tells the router whether the user is signed in. The fixture's user
        // is, so the workspace routes open without a detour.
        RouterNotifier routers(&f.auth, [&f] { return f.auth.state().status == AuthStatus::authenticated; });
        RootNavigator navigator(&routers,
                                RootNavigator::Builders{[&f](const RouterPage& page) {
                                                            return buildRouteScreen(page, f.registry);
                                                        },
                                                        [](AppRouter*, QWidget* child) { return child; }});
        navigator.resize(1000, 760);
        navigator.show();
        // Several workspace screens can exist at the same time, one for each pushed page, and only
        // the top one is visible. Null means that no workspace is on screen, which is expected
        // once the list is back. It is asked again at every step, because a page that was left may
        // be gone.
        const auto shown = [&navigator]() -> WorkspaceScreen* {
            for (WorkspaceScreen* screen : navigator.findChildren<WorkspaceScreen*>()) {
                if (screen->isVisible())
                    return screen;
            }
            return nullptr;
        };
        const auto selected = [&f] { return f.registry.read(selectedWorkspaceIdProvider)->state(); };
        navigator.go(RoutePaths::workspaces);
        navigator.push(RoutePaths::workspace(QStringLiteral("ws_a")));
        QTRY_VERIFY(shown() && shown()->headerName() == QStringLiteral("Alpha"));
        navigator.push(RoutePaths::workspace(QStringLiteral("ws_b")));
        QTRY_VERIFY(shown() && shown()->headerName() == QStringLiteral("Beta"));
        QTRY_COMPARE(selected(), std::optional<QString>(QStringLiteral("ws_b")));

        shown()->goBack();
        QTRY_VERIFY(shown() && shown()->headerName() == QStringLiteral("Alpha"));
        QTRY_COMPARE(selected(), std::optional<QString>(QStringLiteral("ws_a")));

        navigator.push(RoutePaths::workspace(QStringLiteral("ws_b")));
        QTRY_VERIFY(shown() && shown()->headerName() == QStringLiteral("Beta"));
        shown()->deleteWorkspace();
        QDialog* question = nullptr;
        // The assignment stands inside the waiting check on purpose: the dialog appears only after
        // the event loop has run, so the search is repeated until it finds one. The fixture's
        // asking() would not see it, as that looks in the fixture's window and not in the
        // navigator.
        QTRY_VERIFY((question = navigator.findChild<QDialog*>(QStringLiteral("deleteWorkspaceDialog"))) &&
                    question->isVisible());
        question->findChild<QAbstractButton*>(QStringLiteral("confirm"))->click();
        QTRY_COMPARE(f.workspaces()->state().size(), 1);
        // Two workspace pages were open, yet the deletion of the upper one must lead to the list
        // and not to Alpha below it.
        QTRY_COMPARE(navigator.location(), RoutePaths::workspaces);
        QTRY_VERIFY(!shown());
        QCOMPARE(selected(), std::nullopt);
        auto* list = navigator.findChild<WorkspaceListScreen*>();
        QVERIFY(list && list->isVisible());
        QTRY_COMPARE(tileIds(list), QStringList{QStringLiteral("ws_a")});
    }

    void theBackArrowShowsOnlyInNarrowWindows() {
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1);
        f.reload();
        auto* screen = f.show(new WorkspaceScreen(f.registry, QStringLiteral("ws_a")));
        QTRY_COMPARE(screen->mode(), WorkspaceScreen::Mode::Workspace);
        // The limit lies somewhere between the two widths; the test fixes only that 1000 has no
        // arrow and 700 has one.
        f.window.resize(1000, 700);
        QTRY_VERIFY(!screen->backArrow()->isVisible());
        f.window.resize(700, 700);
        QTRY_VERIFY(screen->backArrow()->isVisible());
        // A screen reader names it like every other way back.
        QCOMPARE(screen->backArrow()->accessibleName(), QStringLiteral("Back"));
    }

    void editorSavesTrimmedAndRefusesABlankName() {
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1);
        f.reload();
        auto* page = f.show(new WorkspaceAddEditPage(f.registry, std::nullopt));
        QTRY_COMPARE(page->mode(), WorkspaceAddEditPage::Mode::Form);
        // Only the end is compared, because an emoji may stand before the word in the button's
        // text.
        QCOMPARE(page->saveButton()->text().endsWith(QStringLiteral("Create")), true);
        // Read by its word alone, without the emoji shown before it.
        QCOMPARE(page->saveButton()->accessibleName(), QStringLiteral("Create"));
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("New Workspace"));
        page->nameField()->setText(QStringLiteral("   "));
        page->saveButton()->click();
        QTRY_COMPARE(f.snack(), QStringLiteral("Please enter a workspace name"));
        QVERIFY(!page->isSaving());
        // The refused name must leave only the workspace stored at the start.
        QCOMPARE(f.workspaces()->state().size(), 1);

        page->nameField()->setText(QStringLiteral("  Garden  "));
        page->swatches().at(0)->click(); // red
        page->iconTiles().at(2)->click();
        page->pinSwitch()->setChecked(true);
        page->saveButton()->click();
        // Checked before the event loop runs: the button must be closed by the click itself, or a
        // quick second click could make a second workspace.
        QVERIFY(!page->saveButton()->isEnabled());
        QTRY_COMPARE(f.workspaces()->state().size(), 2);
        const WorkspaceModel made = f.workspaces()->state().last();
        QCOMPARE(made.name, QStringLiteral("Garden"));
        QCOMPARE(made.color, QStringLiteral("#f44336"));
        QCOMPARE(made.icon, QStringLiteral("🚀"));
        // A description that was never typed is saved as an empty text, not as an absent one, so
        // the tile of this workspace does not offer "Click to open".
        QCOMPARE(made.description, std::optional<QString>(QString()));
        QVERIFY(made.isPinned);
    }

    // Coming back to a page names the bar after it again: the list after the editor made a
    // workspace, and after a workspace was left.
    void theTitleBarFollowsThePageAfterReturns() {
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1);
        f.reload();
        TitleBarNotifier* title = f.registry.read(titleBarProvider);
        auto* list = f.show(new WorkspaceListScreen(f.registry));
        QTRY_COMPARE(title->state(), QStringLiteral("Workspaces"));
        list->hide();
        auto* editor = f.show(new WorkspaceAddEditPage(f.registry, std::nullopt));
        QTRY_COMPARE(title->state(), QStringLiteral("New Workspace"));
        // The pin setting is the shared switch.
        QVERIFY(qobject_cast<ToggleSwitch*>(editor->pinSwitch()));
        editor->nameField()->setText(QStringLiteral("Team"));
        editor->saveButton()->click();
        QTRY_COMPARE(f.workspaces()->state().size(), 2);
        // The editor leaves the screen by itself after saving, even here where no navigator holds
        // it. Only then is the list shown, so that the two do not compete for the title.
        QTRY_VERIFY(!editor->isVisible());
        list->show();
        QTRY_COMPARE(title->state(), QStringLiteral("Workspaces"));
        list->hide();
        auto* screen = f.show(new WorkspaceScreen(f.registry, QStringLiteral("ws_a")));
        QTRY_VERIFY(title->state() != QStringLiteral("Workspaces"));
        screen->hide();
        list->show();
        QTRY_COMPARE(title->state(), QStringLiteral("Workspaces"));
    }

    void editorEditsTheStoredWorkspace() {
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1, QStringLiteral("srv"));
        // "home" is an icon none of the tiles offers, while the colour equals the first swatch.
        // The form must therefore show no chosen tile but a chosen swatch, and saving must not
        // replace the icon.
        TestSupport::run(f.db()->customStatement(
            QStringLiteral("UPDATE workspaces SET icon = 'home', color = '#f44336' WHERE id = 'ws_a'")));
        f.reload();
        auto* page = f.show(new WorkspaceAddEditPage(f.registry, QStringLiteral("ws_a")));
        // While the workspace is read, the ring says what it waits for.
        QCOMPARE(page->mode(), WorkspaceAddEditPage::Mode::Loading);
        auto* loadingText = page->findChild<QLabel*>(QStringLiteral("loadingText"));
        QVERIFY(loadingText && loadingText->isVisible());
        QCOMPARE(loadingText->text(), QStringLiteral("Loading workspace..."));
        QTRY_COMPARE(page->mode(), WorkspaceAddEditPage::Mode::Form);
        QVERIFY(!loadingText->isVisible());
        QVERIFY(page->saveButton()->text().endsWith(QStringLiteral("Update")));
        QCOMPARE(page->saveButton()->accessibleName(), QStringLiteral("Update"));
        QCOMPARE(page->nameField()->text(), QStringLiteral("Alpha"));
        QCOMPARE(page->chosenIcon(), QStringLiteral("home"));
        for (QAbstractButton* tile : page->iconTiles())
            QVERIFY(!tile->isChecked());
        QVERIFY(static_cast<PresetDot*>(page->swatches().at(0))->isSelected());
        QVERIFY(!static_cast<PresetDot*>(page->swatches().at(1))->isSelected());
        saveScreenshot(&f.window, QStringLiteral("workspace_editor"));
        page->nameField()->setText(QStringLiteral("Renamed"));
        page->saveButton()->click();
        QTRY_COMPARE(f.workspaces()->state().first().name, QStringLiteral("Renamed"));
        QCOMPARE(f.workspaces()->state().first().icon, QStringLiteral("home"));
        // The server id must survive the edit: without it the renamed workspace would look like
        // one that was never synced.
        QCOMPARE(f.workspaces()->state().first().serverId, std::optional<QString>(QStringLiteral("srv")));
        QCOMPARE(f.workspaces()->state().size(), 1);
    }

    // However a tile is chosen, the shown tile and the icon that is saved are the same one, and
    // the chosen tile stays chosen. A stored icon that no tile offers is left for the first choice.
    void editorIconTilesChooseOneIcon_data() { addChipActionRows(); }
    void editorIconTilesChooseOneIcon() {
        QFETCH(ChipAction, action);
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1);
        TestSupport::run(
            f.db()->customStatement(QStringLiteral("UPDATE workspaces SET icon = 'home' WHERE id = 'ws_a'")));
        f.reload();
        auto* page = f.show(new WorkspaceAddEditPage(f.registry, QStringLiteral("ws_a")));
        QTRY_COMPARE(page->mode(), WorkspaceAddEditPage::Mode::Form);
        // Returns the texts of all checked tiles, not just the first, so two tiles that look
        // chosen at once make the comparison fail.
        const auto checkedTiles = [page] {
            QStringList out;
            for (QAbstractButton* tile : page->iconTiles())
                if (tile->isChecked())
                    out << tile->text();
            return out;
        };
        QCOMPARE(checkedTiles(), QStringList());
        // Chooses a tile, changes to another, then acts on that one again. The third step is the
        // important one: a checkable button would normally switch off, leaving an icon chosen but
        // no tile shown so.
        for (int i : {2, 4, 4}) {
            actOnChip(page->iconTiles().at(i), action);
            QCOMPARE(page->chosenIcon(), page->iconTiles().at(i)->text());
            QCOMPARE(checkedTiles(), QStringList{page->chosenIcon()});
        }
        page->saveButton()->click();
        QTRY_COMPARE(f.workspaces()->state().first().icon, page->iconTiles().at(4)->text());
    }

    void editorOfAnUnknownIdNeverCreates() {
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1);
        f.reload();
        auto* page = f.show(new WorkspaceAddEditPage(f.registry, QStringLiteral("ws_gone")));
        QTRY_COMPARE(page->mode(), WorkspaceAddEditPage::Mode::NotFound);
        // Calls save() past the form, which is not shown for an unknown id. If the page took "not
        // found" for "new", the count would become 2.
        page->save();
        QCoreApplication::processEvents();
        QCOMPARE(f.workspaces()->state().size(), 1);
    }

    void membersScreenOffersOwnerActionsOnlyToOwners() {
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1, QStringLiteral("srv"));
        f.addMember(QStringLiteral("ws_a"), QStringLiteral("mem_1"), kMe, QStringLiteral("Me"),
                    QStringLiteral("owner"));
        // Stored without a name, as can happen to a member, to check that the avatar falls back to
        // "?".
        f.addMember(QStringLiteral("ws_a"), QStringLiteral("mem_2"), QStringLiteral("u2"), QString(),
                    QStringLiteral("member"));
        f.reload();
        auto* screen = f.show(new MembersScreen(f.registry, QStringLiteral("ws_a")));
        QTRY_COMPARE(screen->tiles().size(), 2);
        QVERIFY(screen->inviteButton()->isVisible());
        // Owners get no menu on their own row, so they cannot ban or remove themselves there.
        QCOMPARE(screen->tiles().at(0)->menuButton(), nullptr);
        QVERIFY(screen->tiles().at(1)->menuButton());
        QCOMPARE(screen->tiles().at(0)->badges(), QStringList{QStringLiteral("You")});
        QCOMPARE(screen->tiles().at(1)->findChild<QLabel*>(QStringLiteral("avatar"))->text(),
                 QStringLiteral("?"));
        QCOMPARE(screen->tiles().at(1)->findChild<QLabel*>(QStringLiteral("memberSubtitle"))->text(),
                 QStringLiteral("Member • 3d ago"));
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Members"));
        saveScreenshot(&f.window, QStringLiteral("members_screen"));

        // The row's menu: the role as usual, "Ban" and "Remove" in red.
        const auto entries = [](MemberTile* tile) {
            // Entries without a colour of their own return an invalid colour and are written as
            // "plain", so the result tells a missing tint from a wrong one, for instance "Ban
            // #d32f2f".
            auto* menu = qobject_cast<TintedMenu*>(tile->menuButton()->menu());
            QStringList out;
            for (QAction* entry : menu->actions())
                out << entry->text() + QLatin1Char(' ') +
                           (menu->entryColor(entry).isValid() ? menu->entryColor(entry).name()
                                                              : QStringLiteral("plain"));
            return out;
        };
        QCOMPARE(entries(screen->tiles().at(1)),
                 (QStringList{QStringLiteral("Make Owner plain"), QStringLiteral("Ban #d32f2f"),
                              QStringLiteral("Remove #d32f2f")}));

        // Ban, chosen with the keys in the row's menu, after a cancel that changes nothing.
        QMenu* menu = screen->tiles().at(1)->menuButton()->menu();
        // popup() returns at once, so the test can go on to send keys; exec() would wait here
        // until the menu closed.
        menu->popup(screen->tiles().at(1)->menuButton()->mapToGlobal(QPoint(0, 0)));
        // Open as a popup; the keys go to it (the offscreen platform does not always report a
        // popup exposed while other tests' windows linger).
        QTRY_VERIFY(menu->isVisible() && QApplication::activePopupWidget() == menu);
        QTest::keyClick(menu, Qt::Key_Down);
        // The first press selects "Make Owner" and the second "Ban".
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction()->objectName(), QStringLiteral("toggleBan"));
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(f.asking(QStringLiteral("banDialog")));
        QVERIFY(f.answer(QStringLiteral("banDialog"), QStringLiteral("cancel")));
        QCoreApplication::processEvents();
        // After a cancel there must be no message either, since a message would claim that
        // something had been done.
        QVERIFY(f.snack().isEmpty());
        screen->toggleBan(screen->tiles().at(1)->member());
        QTRY_VERIFY(f.asking(QStringLiteral("banDialog")));
        QVERIFY(f.answer(QStringLiteral("banDialog"), QStringLiteral("confirm")));
        QTRY_COMPARE(f.snack(), QStringLiteral("Member banned"));
        // The change builds the list again, so for a moment the tile may be missing or old; size
        // and badge are tested together until both fit.
        QTRY_VERIFY(screen->tiles().size() == 2 && screen->tiles().at(1)->badges() == QStringList{"Banned"});
        QCOMPARE(entries(screen->tiles().at(1)),
                 (QStringList{QStringLiteral("Make Owner plain"), QStringLiteral("Unban #2e7d32"),
                              QStringLiteral("Remove #d32f2f")}));
        // Remove, chosen with the keys, still asks first.
        menu = screen->tiles().at(1)->menuButton()->menu();
        menu->popup(screen->tiles().at(1)->menuButton()->mapToGlobal(QPoint(0, 0)));
        // Open as a popup; the keys go to it (the offscreen platform does not always report a
        // popup exposed while other tests' windows linger).
        QTRY_VERIFY(menu->isVisible() && QApplication::activePopupWidget() == menu);
        // With nothing selected yet, one press upwards goes to the last entry, which is "Remove".
        QTest::keyClick(menu, Qt::Key_Up);
        QCOMPARE(menu->activeAction()->objectName(), QStringLiteral("remove"));
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(f.asking(QStringLiteral("removeDialog")));
        QVERIFY(f.answer(QStringLiteral("removeDialog"), QStringLiteral("cancel")));
        QCoreApplication::processEvents();
        QCOMPARE(screen->tiles().size(), 2);

        // A viewer who is a plain member sees no menus and no invite button.
        f.auth.set(
            AuthState{AuthStatus::authenticated, {}, {}, QStringLiteral("x"), {}, QStringLiteral("u2")});
        // Loads again so that the tiles and the invite button are made for the new viewer. The
        // rows in the store are the same, so only the actions may differ.
        screen->load();
        QTRY_COMPARE(screen->tiles().size(), 2);
        QVERIFY(!screen->inviteButton()->isVisible());
        QCOMPARE(screen->tiles().at(0)->menuButton(), nullptr);
        QCOMPARE(screen->tiles().at(1)->menuButton(), nullptr);
    }

    // The tiles speak the chosen language: the badges, the role with the joined day, the menu;
    // so does the title bar.
    void membersScreenSpeaksTheChosenLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("myBadges");
        QTest::addColumn<QStringList>("theirBadges");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<QString>("title");
        QTest::newRow("ar") << "ar" << QStringList{QStringLiteral("أنت")}
                            << QStringList{QStringLiteral("محظور")} << QStringLiteral("عضو • منذ 3 يوم")
                            << QStringList{QStringLiteral("تعيين كمالك"), QStringLiteral("إلغاء الحظر"),
                                           QStringLiteral("إزالة")}
                            << QStringLiteral("الأعضاء");
        QTest::newRow("de") << "de" << QStringList{QStringLiteral("Du")}
                            << QStringList{QStringLiteral("Gesperrt")} << QStringLiteral("Mitglied • vor 3 T")
                            << QStringList{QStringLiteral("Zum Besitzer machen"),
                                           QStringLiteral("Entsperren"), QStringLiteral("Entfernen")}
                            << QStringLiteral("Mitglieder");
    }
    void membersScreenSpeaksTheChosenLanguage() {
        QFETCH(QString, language);
        QFETCH(QStringList, myBadges);
        QFETCH(QStringList, theirBadges);
        QFETCH(QString, subtitle);
        QFETCH(QStringList, menu);
        QFETCH(QString, title);
        enterLanguage(AppLocaleUtils::instance().parse(language));
        // A failed check leaves the function early, and the guard still sets English again for the
        // tests that follow. Being declared before the fixture, it acts after the fixture has been
        // destroyed.
        const auto backToEnglish = qScopeGuard([] { enterLanguage(AppLocale::en); });
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1, QStringLiteral("srv"));
        f.addMember(QStringLiteral("ws_a"), QStringLiteral("mem_1"), kMe, QStringLiteral("Me"),
                    QStringLiteral("owner"));
        // Stored as banned, so the badge appears and the menu's second entry is the one that lifts
        // the ban.
        f.addMember(QStringLiteral("ws_a"), QStringLiteral("mem_2"), QStringLiteral("u2"),
                    QStringLiteral("Kim"), QStringLiteral("member"), true);
        f.reload();
        auto* screen = f.show(new MembersScreen(f.registry, QStringLiteral("ws_a")));
        QTRY_COMPARE(screen->tiles().size(), 2);
        QCOMPARE(screen->tiles().at(0)->badges(), myBadges);
        MemberTile* theirs = screen->tiles().at(1);
        QCOMPARE(theirs->badges(), theirBadges);
        QCOMPARE(theirs->findChild<QLabel*>(QStringLiteral("memberSubtitle"))->text(), subtitle);
        QStringList shown;
        for (const QAction* action : theirs->menuButton()->menu()->actions())
            shown << action->text();
        QCOMPARE(shown, menu);
        // The title can contain right-to-left marks (U+200F), which are invisible and only steer
        // the text's direction. They are removed before the words are compared.
        QTRY_COMPARE(QString(f.registry.read(titleBarProvider)->state()).remove(QChar(0x200F)), title);
    }

    // Refresh asks the server: someone who accepted an invitation shows at once, not after the
    // next periodic sync. A server that does not answer holds the list for a few seconds only,
    // and the list follows the cycle when it ends.
    void membersRefreshAsksTheServer_data() {
        QTest::addColumn<bool>("serverSilent");
        QTest::newRow("server answers") << false;
        QTest::newRow("server silent") << true;
    }
    void membersRefreshAsksTheServer() {
        QFETCH(bool, serverSilent);
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1, QStringLiteral("srv"));
        f.addMember(QStringLiteral("ws_a"), QStringLiteral("mem_1"), kMe, QStringLiteral("Me"),
                    QStringLiteral("owner"));
        f.reload();
        auto* screen = f.show(new MembersScreen(f.registry, QStringLiteral("ws_a")));
        QTRY_COMPARE(screen->tiles().size(), 1);
        // Kim accepted the invitation: the server's next answer brings her row.
        auto* server = new ServerSync;
        // Replaced only after the screen has loaded its first row, so the fake of the fixture
        // served that load and the count of cycles starts at the click. It also requires the
        // refresh to look up the sync service when it is pressed.
        f.registry.override<SyncService>(syncServiceProvider, server);
        server->pull = [&f] {
            f.addMember(QStringLiteral("ws_a"), QStringLiteral("mem_2"), QStringLiteral("u2"),
                        QStringLiteral("Kim"), QStringLiteral("member"));
            // Its commit reports the table, as the pull's does.
            std::function<int(Transaction&)> commit = [](Transaction& tx) {
                // The row above was inserted with a raw statement. This report tells those who
                // follow the table that it changed, and it is what lets the list update after the
                // screen has stopped waiting for the cycle.
                tx.report(TableId::WorkspaceMembers);
                return 0;
            };
            TestSupport::run(f.db()->inTransaction<int>(std::move(commit)));
        };
        server->held = serverSilent;
        screen->refreshButton()->click();
        QCOMPARE(server->cycles, 1);
        if (serverSilent) {
            // The loading state has to end while the cycle is still held, within the five seconds
            // QTRY_VERIFY waits by default. Kim's row is not written yet, so the list still has
            // one tile.
            QTRY_VERIFY(!screen->isLoading());
            QCOMPARE(screen->tiles().size(), 1);
            // The cycle ends at last.
            server->release();
        }
        // Reached in both rows of the data: by the answered refresh itself, or by the reported
        // change after release().
        QTRY_COMPARE(screen->tiles().size(), 2);
        QCOMPARE(screen->tiles().at(1)->member().userName, QStringLiteral("Kim"));
    }

    void membersScreenOfANewWorkspaceOffersInvitations() {
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1, QStringLiteral("srv"));
        f.reload();
        // Made through the holder and not with raw SQL, because the point is the owner row that is
        // written together with a new workspace.
        const QString ws = TestSupport::run(f.workspaces()->createWorkspace(
            QStringLiteral("Team"), QStringLiteral("#112233"), std::nullopt, QStringLiteral("🚀"), false));
        // Its first sync gave it a server id before anyone opened its members.
        TestSupport::run(f.db()->customStatement(
            QStringLiteral("UPDATE workspaces SET server_id = 'srv-team', needs_push = 0 WHERE id = ?"),
            {SqlValue(ws)}));
        auto* screen = f.show(new MembersScreen(f.registry, ws));
        QTRY_COMPARE(screen->tiles().size(), 1);
        QVERIFY(screen->inviteButton()->isVisible());
        // The single row must be the viewer's own and have the owner's role, since otherwise the
        // person who made the workspace could invite nobody.
        QCOMPARE(screen->tiles().at(0)->member().userId, kMe);
        QVERIFY(screen->tiles().at(0)->member().isOwner());
    }

    void membersScreenShowsTheEmptyView() {
        Fixture f;
        // Without a signed-in user there is nobody to become the owner when members are loaded, so
        // a workspace without stored members stays empty.
        f.auth.set(AuthState{AuthStatus::unauthenticated});
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1);
        f.reload();
        auto* screen = f.show(new MembersScreen(f.registry, QStringLiteral("ws_a")));
        QTRY_VERIFY(screen->isShowingEmptyView());
        QVERIFY(!screen->inviteButton()->isVisible());
    }

    void inviteDialogMessages_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("serverId");
        QTest::addColumn<QString>("error");
        // The first three addresses are refused by the dialog itself. The last two are well formed
        // and fail later, one because the workspace has no server id and the other because the
        // server answers 403. Both of those texts start with "Exception", which the check of the
        // sync count uses.
        QTest::newRow("empty") << "   "
                               << "srv"
                               << "Please enter an email address.";
        QTest::newRow("no dot") << "a@b"
                                << "srv"
                                << "Please enter a valid email address.";
        QTest::newRow("no at") << "a.b"
                               << "srv"
                               << "Please enter a valid email address.";
        QTest::newRow("never synced") << "a@b.c"
                                      << ""
                                      << "Exception: Workspace could not be synced. Please try again.";
        QTest::newRow("server refused") << "a@b.c"
                                        << "srv"
                                        << "Exception: Failed to invite member: {\"detail\":\"no\"}";
    }
    void inviteDialogMessages() {
        QFETCH(QString, address);
        QFETCH(QString, serverId);
        QFETCH(QString, error);
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1, serverId);
        f.addMember(QStringLiteral("ws_a"), QStringLiteral("mem_1"), kMe, QStringLiteral("Me"),
                    QStringLiteral("owner"));
        f.reload();
        TestSupport::run(f.members()->loadMembers(QStringLiteral("ws_a")));
        // The client needs a session, or the invitation could fail for lack of a login and not
        // with the answer set up below.
        TestSupport::run(AccountClient(*f.api.api).login(ApiFixture::kUser, ApiFixture::kPassword));
        // Set for every row, but only "server refused" gets as far as sending the request. Its
        // body must appear word for word in the dialog's message.
        f.api.server.answer(QStringLiteral("POST"), QStringLiteral("workspaces/srv/invite/"), 403,
                            QByteArray("{\"detail\":\"no\"}"));
        auto* dialog = new InviteDialog(f.registry, QStringLiteral("ws_a"), &f.window);
        f.window.show();
        dialog->show();
        dialog->addressField()->setText(address);
        dialog->inviteButton()->click();
        QTRY_COMPARE(dialog->errorText(), error);
        QVERIFY(dialog->isVisible());
        // After a failure the field must be open again, so that the address can be corrected
        // without a new dialog.
        QVERIFY(dialog->addressField()->isEnabled());
        // A sync is tried just once, and only for a good address in a workspace without a server
        // id. "never synced" therefore expects 1, while "server refused" has an id already and the
        // three bad addresses are stopped before, so they expect 0.
        QCOMPARE(f.sync->syncCalls,
                 serverId.isEmpty() && error.startsWith(QStringLiteral("Exception")) ? 1 : 0);
    }

    // Return in the address sends nothing (only Invite sends), but a bad address is refused at
    // once with the message under the field, which is the field's description for a screen
    // reader, and the field keeps the focus to be corrected.
    void returnInTheAddressSaysWhatIsWrongAndSendsNothing_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << "  "
                               << "Please enter an email address.";
        QTest::newRow("no dot") << "a@b"
                                << "Please enter a valid email address.";
        QTest::newRow("good") << "friend@example.test"
                              << "";
    }
    void returnInTheAddressSaysWhatIsWrongAndSendsNothing() {
        QFETCH(QString, address);
        QFETCH(QString, error);
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1, QStringLiteral("srv"));
        f.addMember(QStringLiteral("ws_a"), QStringLiteral("mem_1"), kMe, QStringLiteral("Me"),
                    QStringLiteral("owner"));
        f.reload();
        TestSupport::run(f.members()->loadMembers(QStringLiteral("ws_a")));
        TestSupport::run(AccountClient(*f.api.api).login(ApiFixture::kUser, ApiFixture::kPassword));
        auto* dialog = new InviteDialog(f.registry, QStringLiteral("ws_a"), &f.window);
        f.window.show();
        dialog->show();
        // Keys and focus work only in an active window, so the dialog is made active and the test
        // waits for that before typing.
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        dialog->addressField()->setFocus();
        QTest::keyClicks(dialog->addressField(), address);
        QTest::keyClick(dialog->addressField(), Qt::Key_Return);
        // Counts the invitations that reached the test server, whatever the dialog says about
        // itself.
        const auto sent = [&f] {
            return f.api.server.requests(QStringLiteral("POST"), QStringLiteral("workspaces/srv/invite/"))
                .size();
        };
        // For a good address Return must do nothing at all: no message, no request and an open
        // dialog. The click that follows shows that the address was fit to be sent.
        if (error.isEmpty()) {
            // Only Invite sends.
            QVERIFY(dialog->errorText().isEmpty());
            QVERIFY(dialog->isVisible());
            QCOMPARE(sent(), 0);
            dialog->inviteButton()->click();
            QTRY_VERIFY(!dialog->isVisible());
            QCOMPARE(sent(), 1);
            QCOMPARE(f.snack(), QStringLiteral("Invitation sent to friend@example.test"));
            return;
        }
        QCOMPARE(dialog->errorText(), error);
        QCOMPARE(dialog->addressField()->accessibleDescription(), error);
        // Focus is compared exactly, because a user who cannot see the message hears it as the
        // description of the focused field.
        QCOMPARE(QApplication::focusWidget(), dialog->addressField());
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isBusy());
        QCOMPARE(sent(), 0);
        // Refused from the button, the message is the field's too, and the focus goes back there.
        dialog->inviteButton()->setFocus();
        dialog->inviteButton()->click();
        QCOMPARE(dialog->addressField()->accessibleDescription(), error);
        QCOMPARE(QApplication::focusWidget(), dialog->addressField());
        // Corrected and sent, the field has no message left.
        dialog->addressField()->setText(QStringLiteral("friend@example.test"));
        dialog->inviteButton()->click();
        // Checked directly after the click, while the request is still on its way: the old message
        // must go when sending begins, not when the dialog closes.
        QVERIFY(dialog->addressField()->accessibleDescription().isEmpty());
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(sent(), 1);
    }

    void inviteDialogSendsTheTrimmedAddress() {
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1, QStringLiteral("srv"));
        f.addMember(QStringLiteral("ws_a"), QStringLiteral("mem_1"), kMe, QStringLiteral("Me"),
                    QStringLiteral("owner"));
        f.reload();
        TestSupport::run(f.members()->loadMembers(QStringLiteral("ws_a")));
        TestSupport::run(AccountClient(*f.api.api).login(ApiFixture::kUser, ApiFixture::kPassword));
        auto* dialog = new InviteDialog(f.registry, QStringLiteral("ws_a"), &f.window);
        f.window.show();
        dialog->show();
        dialog->addressField()->setText(QStringLiteral("  friend@example.test "));
        dialog->inviteButton()->click();
        // These checks run before the event loop does, so the dialog must lock its controls within
        // the click. That keeps the address from being changed or the dialog cancelled while the
        // request is under way.
        QVERIFY(dialog->isBusy());
        QVERIFY(!dialog->addressField()->isEnabled());
        QVERIFY(!dialog->cancelButton()->isEnabled());
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(f.snack(), QStringLiteral("Invitation sent to friend@example.test"));
        const RecordedRequest r =
            f.api.server.requests(QStringLiteral("POST"), QStringLiteral("workspaces/srv/invite/")).first();
        // The spaces around the typed address must be gone from the request and not only from the
        // message shown.
        QCOMPARE(r.object().value(QStringLiteral("email")).toString(), QStringLiteral("friend@example.test"));
        // The workspace already has a server id, so nothing has to be synced before the
        // invitation.
        QCOMPARE(f.sync->syncCalls, 0);
    }

    // A new workspace's editor and its members after an invitation and a change of role, in a
    // light and a dark palette and in Arabic, for a look under a real display
    // (TOLVANE_SCREENSHOTS names the folder).
    void screenshots() {
        if (qEnvironmentVariableIsEmpty("TOLVANE_SCREENSHOTS"))
            QSKIP("TOLVANE_SCREENSHOTS is not set");
        for (const ScreenshotLook& shot : screenshotLooks(QStringLiteral("workspace"))) {
            // Set before the fixture and the views are built, so that they take their texts in
            // this language from the start.
            enterLanguage(shot.locale);
            Fixture f;
            applyPalette(f.registry, f.window, shot.palette);
            TestSupport::run(f.db()->customStatement(QStringLiteral(
                "INSERT INTO workspaces (id, name, icon, color, description, is_pinned, created_at) VALUES "
                "('ws_p', 'Personal', 'home', '#5B4EE8', 'Your personal workspace', 1, 1)")));
            f.reload();
            auto* editor = f.show(new WorkspaceAddEditPage(f.registry, std::nullopt));
            QTRY_COMPARE(editor->mode(), WorkspaceAddEditPage::Mode::Form);
            editor->nameField()->setText(QStringLiteral("Team"));
            editor->iconTiles().at(2)->click();
            editor->pinSwitch()->setChecked(true);
            saveScreenshot(&f.window, shot.name + QStringLiteral("_editor"));
            editor->saveButton()->click();
            QTRY_COMPARE(f.workspaces()->state().size(), 2);
            QTRY_VERIFY(!editor->isVisible());
            auto* list = f.show(new WorkspaceListScreen(f.registry));
            QTRY_COMPARE(list->tiles().size(), 2);
            // Waits for the icon of the add button, as a picture taken earlier could show an empty
            // one.
            QTRY_VERIFY(!list->addButton()->findChild<ThemedSvgIcon*>()->svgText().isEmpty());
            saveScreenshot(&f.window, shot.name + QStringLiteral("_list"));
            list->hide();
            const QString ws = f.workspaces()->state().last().id;
            // The owner asks a friend in.
            auto* invite = new InviteDialog(f.registry, ws, &f.window);
            invite->show();
            invite->addressField()->setText(QStringLiteral("friend@example.test"));
            saveScreenshot(invite, shot.name + QStringLiteral("_invite"));
            invite->reject();
            invite->deleteLater();
            // The invited person has joined: the pull brought their row.
            TestSupport::run(f.members()->loadMembers(ws));
            // Added after the load above, so the holder learns of the friend only when the members
            // screen loads the list. The two expected tiles are the owner's own row and this one.
            f.addMember(ws, QStringLiteral("mem_friend"), QStringLiteral("u-friend"),
                        QStringLiteral("Friend"), QStringLiteral("member"));
            auto* screen = f.show(new MembersScreen(f.registry, ws));
            QTRY_COMPARE(screen->tiles().size(), 2);
            QVERIFY(screen->inviteButton()->isVisible());
            // Takes the member from the tile and follows the same path as a user: the role changes
            // only after the question is confirmed.
            screen->changeRole(screen->tiles().at(1)->member());
            QTRY_VERIFY(f.asking(QStringLiteral("changeRoleDialog")));
            QVERIFY(f.answer(QStringLiteral("changeRoleDialog"), QStringLiteral("confirm")));
            QTRY_VERIFY(screen->tiles().size() == 2 && screen->tiles().at(1)->member().isOwner());
            saveScreenshot(&f.window, shot.name + QStringLiteral("_members"));
        }
        enterLanguage(AppLocale::en);
    }

    void filterRowSetsAndClearsTheMemberFilter_data() { addChipActionRows(); }
    void filterRowSetsAndClearsTheMemberFilter() {
        QFETCH(ChipAction, action);
        Fixture f;
        f.addWorkspace(QStringLiteral("ws_a"), QStringLiteral("Alpha"), false, 1);
        f.addMember(QStringLiteral("ws_a"), QStringLiteral("mem_1"), kMe, QStringLiteral("Me"),
                    QStringLiteral("owner"));
        f.addMember(QStringLiteral("ws_a"), QStringLiteral("mem_2"), QStringLiteral("u2"),
                    QStringLiteral("bob"), QStringLiteral("member"));
        SelectedUserIdHolder* filter = f.registry.read(selectedUserIdProvider);
        auto* row = f.show(new MemberFilterRow(f.registry, QStringLiteral("ws_a")));
        // Never loaded: no row at all.
        QVERIFY(!row->isVisible());
        TestSupport::run(f.members()->loadMembers(QStringLiteral("ws_a")));
        // The chip texts are the capital first letter, two spaces and the name, so "bob" gives "B
        // bob". No emoji are passed to chipTexts, so the labels are compared as they are.
        QTRY_COMPARE(chipTexts(row->chips()), (QStringList{"All", "M  Me", "B  bob"}));
        QVERIFY(row->chips().at(0)->isChecked());
        actOnChip(row->chips().at(2), action);
        QTRY_COMPARE(filter->state(), std::optional<QString>(QStringLiteral("u2")));
        // A change of the filter may build the chips again, so their number is checked before one
        // is taken by position, and the chips are read anew at each step.
        QTRY_VERIFY(row->chips().size() == 3 && row->chips().at(2)->isChecked() &&
                    !row->chips().at(0)->isChecked());
        // The same chip a second time lifts the filter, so the state becomes empty and the mark
        // moves back to "All".
        actOnChip(row->chips().at(2), action);
        QTRY_COMPARE(filter->state(), std::nullopt);
        QTRY_VERIFY(row->chips().size() == 3 && row->chips().at(0)->isChecked() &&
                    !row->chips().at(2)->isChecked());
        // "All" stays chosen, and shown so, when its chip is flipped again.
        actOnChip(row->chips().at(0), action);
        QCoreApplication::processEvents();
        QCOMPARE(filter->state(), std::nullopt);
        QTRY_VERIFY(row->chips().size() == 3 && row->chips().at(0)->isChecked());

        // A user who is not a member of this workspace stops narrowing its lists.
        filter->set(QStringLiteral("someone-elsewhere"));
        // The filter is shared by the lists, so an id from elsewhere would leave them all empty
        // with no chip to show why. The row clears it without being touched.
        QTRY_COMPARE(filter->state(), std::nullopt);
        QTRY_VERIFY(row->chips().size() == 3 && row->chips().at(0)->isChecked());
    }
};

// Stands for the program's entry point, which runs the slots of this class. The moc output
// included after it is needed because ServerSync and the test class declare Q_OBJECT in a source
// file and not in a header.
TOLVANE_TEST_MAIN(WorkspaceScreensTest)
#include "tst_workspace_screens.moc"
