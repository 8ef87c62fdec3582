#include "app/theme_cross_fade.h"
#include "core/database/database_provider.h"
#include "core/platform/ui/qt_file_dialogs.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_table.h"
#include "core/services/backup_service.h"
#include "core/session/account_client.h"
#include "core/utils/asset_loader.h"
#include "core/utils/clock.h"
#include "features/alarms/providers/alarm_provider.h"
#include "features/alarms/widgets/alarm_tile.h"
#include "features/auth/screens/ban_screen.h"
#include "features/auth/screens/forgot_password_screen.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/screens/signup_screen.h"
#include "features/auth/screens/two_factor_screen.h"
#include "features/auth/widgets/account_frame.h"
#include "features/auth/widgets/two_factor_digits.h"
#include "features/community/providers/community_provider.h"
#include "features/community/providers/public_content_provider.h"
#include "features/events/providers/event_provider.h"
#include "features/events/screens/event_add_edit_page.h"
#include "features/events/screens/event_list_screen.h"
#include "features/events/widgets/event_card.h"
#include "features/goals/providers/goal_provider.h"
#include "features/notes/providers/note_provider.h"
#include "features/notes/widgets/note_editor_view.h"
#include "features/notes/widgets/quill_toolbar.h"
#include "features/notes/widgets/toolbar/font_size_button.h"
#include "features/notes/widgets/toolbar/list_button.h"
#include "features/notifications/providers/notification_provider.h"
#include "features/pages/providers/pages_provider.h"
#include "features/pages/widgets/page_card.h"
#include "features/settings/screens/device_screen.h"
#include "features/settings/screens/theme_add_edit_page.h"
#include "features/settings/widgets/section_creator.h"
#include "features/timer/providers/timer_provider.h"
#include "features/timings/screens/timing_page.h"
#include "features/timings/widgets/timing/timing_header_controls.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/invite_dialog.h"
#include "features/workspaces/screens/workspace_add_edit_page.h"
#include "features/workspaces/screens/workspace_tab_views.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "shared/widgets/color_picker_button.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_text_field.h"
#include "support/api_fixture.h"
#include "support/fake_sync_service.h"
#include "support/test_main.h"
#include "support/ui/api_account_session.h"
#include "support/ui/app_fixture.h"
#include "support/ui/contrast_tour.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <iterator>
#include <memory>

namespace {
// Custom themes as users make them: the editor's default colours with "Dark theme" ticked, and a
// dark page whose text was picked for a light one.
const QList<CustomPaletteSource>& customThemes() {
    static const QList<CustomPaletteSource> themes = {
        {QStringLiteral("plain"),
         QStringLiteral("Plain"),
         {{QStringLiteral("color-primary-700"), QStringLiteral("#7286d3")},
          {QStringLiteral("color-primary-600"), QStringLiteral("#8ea7e9")},
          {QStringLiteral("color-primary-500"), QStringLiteral("#b4c6f2")},
          {QStringLiteral("color-primary-300"), QStringLiteral("#d0ddf7")},
          {QStringLiteral("color-primary-100"), QStringLiteral("#e8eefc")},
          {QStringLiteral("color-text-primary"), QStringLiteral("#4a4a4a")},
          {QStringLiteral("color-surface-muted"), QStringLiteral("#f0f0f0")},
          {QStringLiteral("color-success"), QStringLiteral("#059669")},
          {QStringLiteral("color-warning"), QStringLiteral("#f97316")},
          {QStringLiteral("color-error"), QStringLiteral("#dc2626")},
          {QStringLiteral("color-info"), QStringLiteral("#1d4ed8")},
          {QStringLiteral("color-link"), QStringLiteral("#1d4ed8")},
          {QStringLiteral("color-link-hover"), QStringLiteral("#112e7e")}}},
        {QStringLiteral("night"),
         QStringLiteral("Night"),
         {{QStringLiteral("color-primary-700"), QStringLiteral("#120a2a")},
          {QStringLiteral("color-primary-600"), QStringLiteral("#1e1440")},
          {QStringLiteral("color-primary-500"), QStringLiteral("#2c205a")},
          {QStringLiteral("color-primary-300"), QStringLiteral("#4a3a8a")},
          {QStringLiteral("color-primary-100"), QStringLiteral("#c4b7ff")},
          {QStringLiteral("color-surface"), QStringLiteral("#1a1036")},
          {QStringLiteral("color-text-primary"), QStringLiteral("#4a4a4a")}}},
    };
    return themes;
}

// The rows: each palette twice, once for the workspace and its editors, once for the rest of the
// application and the account pages.
enum class Tour { Workspace, Application };

struct Row {
    QString palette;
    Tour tour;
};

QList<Row> rows() {
    QList<Row> all;
    Registry registry;
    auto* palettes = registry.read(allPalettesProvider);
    TestSupport::run(palettes->reload());
    QStringList ids;
    for (const ThemePalette& palette : palettes->palettes())
        ids << palette.id;
    for (const CustomPaletteSource& theme : customThemes())
        ids << QStringLiteral("custom_") + theme.id;
    for (const QString& id : ids)
        all << Row{id, Tour::Workspace} << Row{id, Tour::Application};
    // Run in parts side by side: TOLVANE_CONTRAST_PART "i/n" keeps every n-th row from the i-th
    // (counted from 1).
    const QStringList part = qEnvironmentVariable("TOLVANE_CONTRAST_PART").split(QLatin1Char('/'));
    const int index = part.value(0).toInt();
    const int parts = part.value(1).toInt();
    if (parts < 1 || index < 1 || index > parts)
        return all;
    QList<Row> kept;
    for (qsizetype i = index - 1; i < all.size(); i += parts)
        kept << all.at(i);
    return kept;
}

// What this test still lets pass, each with its reason: marks drawn by parts it does not judge,
// listed by the class or object name of the widget that paints them (or one of its parents).
// Everything else on every screen is held to 4.5:1 (3:1 large text and icons).
struct Allowed {
    const char* widget;
    const char* reason;
};
const Allowed kAllowed[] = {
    {"NoteTextEdit", "the note's body: its text colours are the ones the user picked"},
    {"HtmlSourceField", "the line numbers of the page's source field"},
    {"headerIcon", "the workspace's own emoji, which the user picked: data shown as itself"},
};

bool listed(const QWidget* widget, const Allowed* begin, const Allowed* end) {
    for (; widget; widget = widget->parentWidget()) {
        for (const Allowed* entry = begin; entry != end; ++entry) {
            const QLatin1String name(entry->widget);
            if (widget->objectName() == name || QLatin1String(widget->metaObject()->className()) == name)
                return true;
        }
    }
    return false;
}

bool allowed(const PaintedMark& mark) {
    return listed(mark.widget, std::begin(kAllowed), std::end(kAllowed));
}

struct Seeded {
    QString workspaceId;
    QString whitePageId;
};

// A few records of each kind, an event of today among them, and pages: one that paints its own
// white page, a public one and an empty one.
Seeded seed(Registry& registry) {
    auto* workspaces = registry.read(workspaceListProvider);
    if (!QTest::qWaitFor([workspaces] { return !workspaces->state().isEmpty(); }, 5000))
        return {};
    Seeded seeded{workspaces->state().first().id, {}};
    const QString& id = seeded.workspaceId;
    auto* books = registry.read(goalBooksProvider);
    auto* events = registry.read(eventsProvider);
    auto* notes = registry.read(notesProvider);
    auto* pages = registry.read(pagesProvider);
    // An event of today, which carries its "Today" badge, a weekly one and a done one.
    TestSupport::run(events->addEvent(
        NewEvent{.workspaceId = id, .title = QStringLiteral("Event today"), .date = Clock::current().now()}));
    TestSupport::run(events->addEvent(NewEvent{.workspaceId = id,
                                               .title = QStringLiteral("Weekly event"),
                                               .date = Clock::current().now().addDays(5),
                                               .recurrence = QStringLiteral("weekly")}));
    const QString done =
        TestSupport::run(events->addEvent(NewEvent{.workspaceId = id,
                                                   .title = QStringLiteral("Done event"),
                                                   .date = Clock::current().now().addDays(-1)}));
    TestSupport::run(events->toggleComplete(id, done));
    // An alarm that is on and a one-time alarm that has rung (and so switched itself off).
    auto* alarms = registry.read(alarmsProvider);
    TestSupport::run(
        alarms->addAlarm(id, QStringLiteral("Stand up"), QStringLiteral("07:30"), {1, 2, 3}, false, false));
    const QString rung = TestSupport::run(
        alarms->addAlarm(id, QStringLiteral("Call back"), QStringLiteral("16:05"), {}, false, false));
    TestSupport::run(alarms->updateAlarm(rung, false, id));
    for (int i = 1; i <= 3; ++i) {
        TestSupport::run(books->addGoalBook(id, QStringLiteral("Goal book %1").arg(i)));
        TestSupport::run(events->addEvent(NewEvent{.workspaceId = id,
                                                   .title = QStringLiteral("Event %1").arg(i),
                                                   .date = Clock::current().now().addDays(i)}));
        TestSupport::run(
            notes->addNote(NoteFields{.workspaceId = id,
                                      .title = QStringLiteral("Note %1").arg(i),
                                      .content = QStringLiteral("Some words\n"),
                                      .deltaJson = QStringLiteral("[{\"insert\":\"Some words\\n\"}]")}));
    }
    seeded.whitePageId = TestSupport::run(pages->addPage(
        id, QStringLiteral("Team handbook"),
        QStringLiteral(
            "<style>body { background: #ffffff; }</style><h1>Handbook</h1><p>How we work together.</p>"),
        false, false, std::nullopt));
    TestSupport::run(pages->addPage(id, QStringLiteral("Open roadmap"),
                                    QStringLiteral("<h2>Roadmap</h2><p>Next: the launch.</p>"), true, false,
                                    std::nullopt));
    TestSupport::run(
        pages->addPage(id, QStringLiteral("Blank draft"), QString(), false, false, std::nullopt));
    return seeded;
}

QJsonArray feedPosts() {
    QJsonArray list;
    for (int i = 0; i < 4; ++i)
        list.append(QJsonObject{
            {QStringLiteral("id"), i},
            {QStringLiteral("content_type"), i % 2 ? QStringLiteral("page") : QStringLiteral("note")},
            {QStringLiteral("title"), QStringLiteral("Post %1").arg(i)},
            {QStringLiteral("excerpt"), QStringLiteral("A few words of the post")},
            {QStringLiteral("author"), QStringLiteral("ana")},
            {QStringLiteral("public_token"), QStringLiteral("t%1").arg(i)},
            {QStringLiteral("created_at"), Clock::current().now().addDays(-i - 1).toString(Qt::ISODate)},
            {QStringLiteral("views"), 12 + i},
            {QStringLiteral("likes"), 3}});
    return list;
}

QJsonObject deviceSession(const QString& id, const QString& name, const QString& lastActive) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("device_name"), name},
            {QStringLiteral("platform"), QStringLiteral("Linux")},
            {QStringLiteral("os_version"), QStringLiteral("6")},
            {QStringLiteral("ip_address"), QStringLiteral("10.0.0.7")},
            {QStringLiteral("last_active"), lastActive},
            {QStringLiteral("created_at"), QStringLiteral("2025-01-01T00:00:00Z")}};
}
} // namespace

namespace {
// The application as the walk needs it: the fake server for what comes from it, the root view
// in the palette, and the records to show.
struct Walk {
    explicit Walk(const QString& palette, bool signedIn = true)
        : f(signedIn) {
        server.server.setPublicContent(
            QStringLiteral("note"), QStringLiteral("n1"),
            QJsonObject{
                {QStringLiteral("title"), QStringLiteral("Weekly")},
                {QStringLiteral("html"), QStringLiteral("<h2>Monday</h2><p>Pick three things and finish "
                                                        "them.</p><p>Then rest.</p>")}});
        f.registry.override(
            publicNoteProvider(QStringLiteral("n1")),
            new PublicContentNotifier(server.api.get(), QStringLiteral("n1"), QStringLiteral("note")));
        server.server.setFeed(feedPosts());
        f.registry.override(communityProvider, new CommunityNotifier(server.api.get()));
        auto* palettes = f.registry.read(allPalettesProvider);
        palettes->setCustomThemes(customThemes());
        (void)QTest::qWaitFor(
            [palettes] { return palettes->hasValue() && palettes->palettes().size() >= 10; }, 5000);
        f.registry.read(currentPaletteIdProvider)->set(palette);
        // The change of palette cross-fades from the last one.
        QTest::qWait(ThemeCrossFade::durationMs + 200);
        AppDatabase* db = f.registry.read(databaseProvider);
        tour = std::make_unique<ContrastTour>(palette, allowed, [db] { return db->operationsInFlight(); });
    }

    ApiFixture server;
    AppFixture f;
    std::unique_ptr<ContrastTour> tour;

    void look(const QString& where) { tour->look(f.app.get(), where); }
    void go(const QString& place, const QString& where) {
        f.navigator()->go(place);
        look(where);
    }
    template <class W> W* find(const QString& name = QString()) const { return f.app->findChild<W*>(name); }
    // The one that shows, where a page that went may still leave one behind.
    template <class W> W* shown(const QString& name = QString()) const {
        for (W* widget : f.app->findChildren<W*>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }
};

// The workspace: every tab and the states of its lists, its menus and questions, the members,
// and each editor with its dialogs.
void walkTheWorkspace(Walk& w) {
    const Seeded seeded = seed(w.f.registry);
    QVERIFY(!seeded.workspaceId.isEmpty());
    const QString workspace = RoutePaths::workspace(seeded.workspaceId);
    ContrastTour& tour = *w.tour;
    for (int tab = 0; tab < workspaceTabCount; ++tab) {
        w.f.registry.read(selectedWorkspaceTabProvider)->set(tab);
        w.go(workspace, QStringLiteral("tab %1").arg(tab));
        switch (WorkspaceTab(tab)) {
        case WorkspaceTab::Events: {
            // The done event shows under the events' Completed filter, with "Upcoming" idle.
            auto* events = w.find<EventListScreen>();
            QVERIFY(events);
            auto* card = w.find<EventCard>();
            QVERIFY(card);
            QVERIFY(tour.lookAtPopup(QStringLiteral("event menu"), [card] { card->menuButton()->click(); }));
            events->completedChip()->click();
            w.look(QStringLiteral("completed events"));
            break;
        }
        case WorkspaceTab::Timings: {
            // The month and the year views; the month's days without timings are see-through.
            auto* timings = w.find<TimingPage>();
            QVERIFY(timings);
            for (int view : {1, 2}) {
                timings->viewChips().at(view)->click();
                w.look(QStringLiteral("timings view %1").arg(view));
            }
            timings->viewChips().constFirst()->click();
            // Its date picker: the toolkit's calendar on a light sheet.
            QVERIFY(tour.lookAtDialog(QStringLiteral("timing date picker"),
                                      [timings] { timings->openDatePicker(); }));
            break;
        }
        case WorkspaceTab::Timer: {
            // The running timer, then paused with its "Stop".
            TestSupport::run(w.f.registry.read(timerProvider)->play(seeded.workspaceId));
            w.look(QStringLiteral("running timer"));
            TestSupport::run(w.f.registry.read(timerProvider)->pause(seeded.workspaceId));
            w.look(QStringLiteral("paused timer"));
            TestSupport::run(w.f.registry.read(timerProvider)->stop(seeded.workspaceId));
            break;
        }
        case WorkspaceTab::Pages: {
            QList<PageCard*> cards = w.f.app->findChildren<PageCard*>();
            auto open = std::find_if(cards.begin(), cards.end(), [](PageCard* card) {
                return card->isVisible() && card->page().isPublic;
            });
            QVERIFY(open != cards.end());
            tour.lookAtMenu((*open)->menuButton()->menu(), w.f.app.get(), QStringLiteral("page card menu"));
            break;
        }
        case WorkspaceTab::Alarms: {
            auto* tile = w.find<AlarmTile>();
            QVERIFY(tile);
            tour.lookAtMenu(tile->menuButton()->findChild<QMenu*>(), w.f.app.get(),
                            QStringLiteral("alarm menu"));
            break;
        }
        default:
            break;
        }
    }
    // The workspace's own menu, and the question its "Delete Workspace" asks.
    auto* options = w.find<QToolButton>(QStringLiteral("workspaceMenu"));
    QVERIFY(options && options->menu());
    tour.lookAtMenu(options->menu(), w.f.app.get(), QStringLiteral("workspace menu"));
    auto* remove = options->menu()->findChild<QAction*>(QStringLiteral("delete"));
    QVERIFY(remove);
    QVERIFY(tour.lookAtDialog(QStringLiteral("delete workspace question"), [remove] { remove->trigger(); }));

    w.go(workspace + QStringLiteral("/members"), QStringLiteral("members"));
    QVERIFY(tour.lookAtDialog(QStringLiteral("invite dialog"), [&] {
        auto* dialog = new InviteDialog(w.f.registry, seeded.workspaceId, w.f.app.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }));

    // Every editor as it opens, empty: its hints are the only labels of its fields.
    for (const char* editor : {"note/add", "goal/add", "event/add", "page/add", "alarm/add", "timing/add",
                               "timeline/add", "summary/add", "edit"})
        w.go(workspace + QLatin1Char('/') + QString::fromLatin1(editor), QString::fromLatin1(editor));
    w.go(workspace + QStringLiteral("/page/") + seeded.whitePageId, QStringLiteral("white page"));

    // The event's date picker, the toolkit's calendar: its weekends, its days' names and the days
    // of the months on either side of the one shown.
    w.go(workspace + QStringLiteral("/event/add"), QStringLiteral("event editor"));
    auto* eventEditor = w.shown<EventAddEditPage>();
    QVERIFY(eventEditor && eventEditor->dateButton());
    QVERIFY(tour.lookAtDialog(QStringLiteral("event date picker"),
                              [eventEditor] { eventEditor->dateButton()->click(); }));
    // The workspace's editor with its switch in its other state (the first was seen above).
    w.go(workspace + QStringLiteral("/edit"), QStringLiteral("workspace editor"));
    WorkspaceAddEditPage* workspaceEditor = nullptr;
    QTRY_VERIFY((workspaceEditor = w.shown<WorkspaceAddEditPage>()) &&
                workspaceEditor->mode() == WorkspaceAddEditPage::Mode::Form);
    auto* pin = workspaceEditor->findChild<QCheckBox*>(QStringLiteral("pinSwitch"));
    QVERIFY(pin);
    const bool pinned = pin->isChecked();
    pin->click();
    QCOMPARE(pin->isChecked(), !pinned);
    w.look(QStringLiteral("workspace editor, switch flipped"));
    pin->click();
    // A new workspace's editor, where an icon is chosen from the start.
    w.f.navigator()->pushPage(new WorkspaceAddEditPage(w.f.registry, std::nullopt));
    w.look(QStringLiteral("new workspace editor"));
    auto* chosenTile = w.shown<WorkspaceAddEditPage>()->findChild<QToolButton*>(QStringLiteral("iconTile"));
    QVERIFY(chosenTile && chosenTile->isChecked());

    // The note editor's tabs, menus and dialogs.
    w.go(workspace + QStringLiteral("/note/add"), QStringLiteral("note editor"));
    auto* toolbar = w.find<QuillToolbar>();
    QVERIFY(toolbar);
    const int tabs = int(toolbar->tabButtons().size());
    for (int tab = 1; tab < tabs; ++tab) {
        toolbar->selectTab(tab);
        w.look(QStringLiteral("note toolbar tab %1").arg(tab));
    }
    // The list tab with the line in a list: its list buttons show it.
    toolbar->selectTab(3);
    const QList<ListButton*> lists = toolbar->findChildren<ListButton*>();
    QVERIFY(!lists.isEmpty());
    lists.constFirst()->click();
    w.look(QStringLiteral("note list tab, in a list"));
    QVERIFY(tour.lookAtDialog(QStringLiteral("link dialog"), [toolbar] { toolbar->linkButton()->click(); }));
    toolbar->selectTab(0);
    QVERIFY(
        tour.lookAtDialog(QStringLiteral("font size dialog"), [toolbar] { toolbar->fontSize()->click(); }));
    auto* editor = w.find<NoteEditorView>();
    QVERIFY(editor);
    tour.lookAtMenu(editor->moreButton()->menu(), w.f.app.get(), QStringLiteral("note editor menu"));
}

// Everything outside a workspace: the main places, settings and their pages and dialogs, a small
// window, then the page a suspended user sees.
void walkTheApplication(Walk& w) {
    ContrastTour& tour = *w.tour;
    // Two notices of the server, one read, and one of this device.
    const QDateTime now = Clock::current().now();
    const auto notice = [](const char* id, const char* title, bool read, const QDateTime& at) {
        return QJsonObject{{QStringLiteral("id"), QLatin1String(id)},
                           {QStringLiteral("title"), QLatin1String(title)},
                           {QStringLiteral("body"), QStringLiteral("Ana joined Personal")},
                           {QStringLiteral("type"), QStringLiteral("member_joined")},
                           {QStringLiteral("is_read"), read},
                           {QStringLiteral("created_at"), at.toUTC().toString(Qt::ISODate)}};
    };
    w.server.server.setNotifications({notice("s1", "New member", false, now.addSecs(-60)),
                                      notice("s2", "Welcome back", true, now.addDays(-2))});
    QVERIFY(TestSupport::run(AccountClient(*w.server.api).login(ApiFixture::kUser, ApiFixture::kPassword))
                .success);
    auto* notices = new NotificationsNotifier(w.server.api.get());
    w.f.registry.override(notificationsProvider, notices);
    TestSupport::run(notices->loadNextPage(true));
    notices->addNotification({.id = QStringLiteral("l1"),
                              .title = QStringLiteral("Saved here"),
                              .body = QStringLiteral("Kept on this device"),
                              .isLocalOnly = true,
                              .createdAt = now.addSecs(-60)});
    // A workspace with nothing in it yet: each tab's empty text.
    auto* workspaces = w.f.registry.read(workspaceListProvider);
    QTRY_VERIFY(!workspaces->state().isEmpty());
    const QString empty = RoutePaths::workspace(workspaces->state().first().id);
    for (int tab = 0; tab < workspaceTabCount; ++tab) {
        w.f.registry.read(selectedWorkspaceTabProvider)->set(tab);
        w.go(empty, QStringLiteral("empty tab %1").arg(tab));
    }
    for (const QString& place :
         {RoutePaths::workspaces, RoutePaths::settings, QStringLiteral("/settings/theme"),
          QStringLiteral("/settings/languages"), QStringLiteral("/settings/account"),
          QStringLiteral("/settings/update"), RoutePaths::analytics, RoutePaths::community,
          QStringLiteral("/community/note/n1"), QStringLiteral("/newsletters"),
          QStringLiteral("/notifications")})
        w.go(place, place);
    QMenu* noticeMenu = nullptr;
    for (QToolButton* button : w.f.app->findChildren<QToolButton*>()) {
        if (button->isVisible() && button->menu() && button->accessibleName() == t().notificationOptions())
            noticeMenu = button->menu();
    }
    tour.lookAtMenu(noticeMenu, w.f.app.get(), QStringLiteral("notification menu"));

    // The question an import asks once it has read its file.
    auto* backup = new FakeBackupService;
    backup->picked = {{QStringLiteral("success"), true},
                      {QStringLiteral("data"), QJsonObject{{QStringLiteral("workspaces"), QJsonArray()}}}};
    w.f.registry.override(backupServiceProvider, static_cast<BackupService*>(backup));
    w.go(RoutePaths::settings, QStringLiteral("settings"));
    auto* importRow = w.find<SettingsRow>(QStringLiteral("settingsRow_import"));
    QVERIFY(importRow);
    QVERIFY(tour.lookAtDialog(QStringLiteral("import question"), [importRow] { importRow->tap(); }));
    // Its answer's snack bar would lie over the next screens.
    QTRY_VERIFY(SnackBar::current(w.f.app.get()));
    SnackBar::hideCurrent(w.f.app.get());

    // The toolkit's file dialog, as the export and the imports open it, on a folder with a
    // folder and a file in it, once into the folder and back, so that its arrows both go.
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Backups")));
    QFile file(folder.filePath(QStringLiteral("notes.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QtFileDialogs fileDialogs(w.f.app.get());
    QCoro::Task<std::optional<QString>> saving = fileDialogs.saveFile(
        QStringLiteral("Export"), folder.path(), QStringLiteral("tolvane.json"), {QStringLiteral("json")});
    auto* fileDialog = w.f.app->findChild<QFileDialog*>();
    QVERIFY(fileDialog);
    for (const QString& path : {folder.filePath(QStringLiteral("Backups")), folder.path()})
        fileDialog->setDirectory(path);
    auto* back = fileDialog->findChild<QToolButton*>(QStringLiteral("backButton"));
    QTRY_VERIFY(back && back->isEnabled());
    back->click();
    auto* forward = fileDialog->findChild<QToolButton*>(QStringLiteral("forwardButton"));
    QTRY_VERIFY(forward && forward->isEnabled() && back->isEnabled());
    // Shown already: judged, then closed.
    QVERIFY(tour.lookAtDialog(QStringLiteral("file dialog"), [] {}));
    QVERIFY(!TestSupport::run(std::move(saving)));

    // The account menu of the rail.
    QTest::mouseClick(w.find<QWidget>(QStringLiteral("railAvatar")), Qt::LeftButton);
    auto* account = w.find<QMenu>(QStringLiteral("avatarMenu"));
    QVERIFY(account);
    tour.lookAtMenu(account, w.f.app.get(), QStringLiteral("account menu"));

    // The theme editor.
    w.f.navigator()->pushPage(new ThemeAddEditPage(w.f.registry, std::nullopt));
    w.look(QStringLiteral("theme editor"));
    auto* picker = w.find<ColorPickerButton>();
    QVERIFY(picker);
    QVERIFY(tour.lookAtDialog(QStringLiteral("colour picker"), [picker] { picker->click(); }));

    // The devices of the account, this one marked "Current".
    w.server.server.answer(QStringLiteral("GET"), QStringLiteral("devices/"), 200,
                           QJsonArray{deviceSession(QStringLiteral("this"), QStringLiteral("Desk"),
                                                    QStringLiteral("2025-03-06T11:00:00Z")),
                                      deviceSession(QStringLiteral("other"), QStringLiteral("Phone"),
                                                    QStringLiteral("2025-03-07T11:58:30Z"))});
    w.f.navigator()->pushPage(new DeviceScreen(
        w.f.registry, w.server.api.get(), [] { return std::optional<QString>(QStringLiteral("this")); }));
    QTRY_VERIFY(w.f.app->findChild<QWidget*>(QStringLiteral("deviceTile_this")));
    w.look(QStringLiteral("devices"));
    // The questions asked before a deletion and before leaving unsaved changes.
    QVERIFY(tour.lookAtDialog(QStringLiteral("delete question"), [&] {
        (void)confirmAction(w.f.app.get(), QStringLiteral("Delete Event"),
                            QStringLiteral("It goes for good."), QStringLiteral("Cancel"),
                            QStringLiteral("Delete"));
    }));
    QVERIFY(tour.lookAtDialog(QStringLiteral("discard question"), [&] {
        (void)confirmAction(w.f.app.get(), QStringLiteral("Discard Changes?"),
                            QStringLiteral("Your changes are lost."), QStringLiteral("Keep Editing"),
                            QStringLiteral("Discard"));
    }));
    // A small window: the main places move to the bottom bar.
    w.f.app->resize(600, 500);
    for (const QString& place : {RoutePaths::workspaces, RoutePaths::settings})
        w.go(place, QStringLiteral("600x500 ") + place);
    w.f.app->resize(1280, 800);

    // A suspended account.
    w.f.shellUser.isBanned = true;
    w.f.shellUser.banReason = QStringLiteral("Spam");
    w.f.user.set(w.f.user.state() + 1);
    QTRY_VERIFY(w.find<BanScreen>() && w.find<BanScreen>()->isVisible());
    w.look(QStringLiteral("suspended"));

    // Signed out: the sign-in page with its language choice, the pages its links open, and each
    // form sent both ways, over the fake server: what its rules refuse (a snack bar), what the
    // server refuses (the card's failure line) and what it takes (the reset link's line).
    TestSupport::run(ValidatorManager::loadSchema(*w.f.registry.read(assetLoaderProvider)));
    auto* session = new ApiAccountSession(*w.server.api);
    w.f.registry.override(accountSessionProvider, static_cast<AccountSession*>(session));
    w.server.server.addUser(QStringLiteral("bea"), QStringLiteral("bea@example.test"), ApiFixture::kPassword)
        .twoFactor = true;
    w.f.shellUser.isBanned = false;
    w.f.signedIn = false;
    w.f.user.set(w.f.user.state() + 1);
    QTRY_VERIFY(w.find<LoginScreen>() && w.find<LoginScreen>()->isVisible());
    w.look(QStringLiteral("sign-in after the suspended page"));
    const auto send = [&w](AccountPrimaryButton* button, const QString& where) {
        button->click();
        QTRY_VERIFY(!button->isLoading());
        w.look(where);
    };
    auto* login = w.find<LoginScreen>();
    send(login->loginButton(), QStringLiteral("sign-in, nothing typed"));
    login->identifierField()->setText(ApiFixture::kUser);
    login->passwordField()->setText(QStringLiteral("wrong-Pa55word!"));
    send(login->loginButton(), QStringLiteral("sign-in refused"));
    QVERIFY(w.f.app->findChild<QWidget*>(QStringLiteral("accountFailureLine")));

    login->forgotLink()->click();
    QTRY_VERIFY(w.find<ForgotPasswordScreen>() && w.find<ForgotPasswordScreen>()->isVisible());
    auto* forgot = w.find<ForgotPasswordScreen>();
    w.look(QStringLiteral("forgot password"));
    forgot->emailField()->setText(QStringLiteral("not an address"));
    send(forgot->sendButton(), QStringLiteral("forgot password, address refused"));
    forgot->emailField()->setText(ApiFixture::kEmail);
    send(forgot->sendButton(), QStringLiteral("forgot password, link sent"));
    QVERIFY(forgot->sentText()->isVisible());
    QTest::keyClick(forgot, Qt::Key_Escape);
    QTRY_VERIFY(!w.find<ForgotPasswordScreen>() || !w.find<ForgotPasswordScreen>()->isVisible());

    // The second step of a sign-in, its code refused.
    login = w.find<LoginScreen>();
    login->identifierField()->setText(QStringLiteral("bea"));
    login->passwordField()->setText(ApiFixture::kPassword);
    login->loginButton()->click();
    QTRY_VERIFY(w.find<TwoFactorScreen>() && w.find<TwoFactorScreen>()->isVisible());
    auto* twoFactor = w.find<TwoFactorScreen>();
    w.look(QStringLiteral("two-factor"));
    for (QLineEdit* box : twoFactor->digits()->findChildren<QLineEdit*>())
        box->setText(QStringLiteral("9"));
    send(twoFactor->confirmButton(), QStringLiteral("two-factor, code refused"));
    twoFactor->backRow()->link()->click();
    QTRY_VERIFY(w.find<LoginScreen>() && w.find<LoginScreen>()->isVisible());

    w.find<LoginScreen>()->signupRow()->link()->click();
    QTRY_VERIFY(w.find<SignupScreen>() && w.find<SignupScreen>()->isVisible());
    auto* signup = w.find<SignupScreen>();
    w.look(QStringLiteral("sign-up"));
    signup->emailField()->setText(ApiFixture::kEmail);
    signup->usernameField()->setText(ApiFixture::kUser);
    signup->passwordField()->setText(ApiFixture::kPassword);
    signup->confirmField()->setText(QStringLiteral("another-Pa55word!"));
    send(signup->createButton(), QStringLiteral("sign-up, passwords differ"));
    signup->confirmField()->setText(ApiFixture::kPassword);
    signup->agreeBox()->setChecked(true);
    send(signup->createButton(), QStringLiteral("sign-up refused"));
}
} // namespace

class RenderedContrastTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every screen as painted, scrolled through, with its menus, dialogs and questions, in every
    // palette and in custom themes: each run of text reads at least 4.5:1 (large text 3:1) and
    // each icon 3:1 on the colour painted under it.
    void everyScreenReadsAsPainted_data() {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<bool>("workspace");
        for (const Row& row : rows())
            QTest::addRow("%s %s", qPrintable(row.palette),
                          row.tour == Tour::Workspace ? "workspace" : "application")
                << row.palette << (row.tour == Tour::Workspace);
    }
    void everyScreenReadsAsPainted() {
        QFETCH(QString, palette);
        QFETCH(bool, workspace);
        Walk w(palette);
        if (workspace)
            walkTheWorkspace(w);
        else
            walkTheApplication(w);
        if (QTest::currentTestFailed())
            return;
        for (const QString& line : w.tour->faint())
            qWarning().noquote() << palette << line;
        QVERIFY2(w.tour->faint().isEmpty(),
                 qPrintable(
                     QStringLiteral("%1 marks read too faintly (listed above)").arg(w.tour->faint().size())));
    }
};

TOLVANE_TEST_MAIN(RenderedContrastTest)
#include "tst_rendered_contrast.moc"
