#include "app/theme_cross_fade.h"
#include "core/database/database_provider.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_table.h"
#include "core/utils/clock.h"
#include "features/alarms/providers/alarm_provider.h"
#include "features/alarms/widgets/alarm_tile.h"
#include "features/community/providers/community_provider.h"
#include "features/community/providers/public_content_provider.h"
#include "features/events/providers/event_provider.h"
#include "features/events/screens/event_list_screen.h"
#include "features/goals/providers/goal_provider.h"
#include "features/notes/providers/note_provider.h"
#include "features/notes/widgets/quill_toolbar.h"
#include "features/notes/widgets/toolbar/list_button.h"
#include "features/pages/providers/pages_provider.h"
#include "features/pages/widgets/page_card.h"
#include "features/settings/screens/device_screen.h"
#include "features/timer/providers/timer_provider.h"
#include "features/timings/screens/timing_page.h"
#include "features/timings/widgets/timing/timing_header_controls.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/workspace_tab_views.h"
#include "shared/widgets/confirm_action.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/ui/app_fixture.h"
#include "support/ui/painted_contrast.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <iterator>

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

QStringList paletteIds() {
    QStringList ids;
    Registry registry;
    auto* palettes = registry.read(allPalettesProvider);
    TestSupport::run(palettes->reload());
    for (const ThemePalette& palette : palettes->palettes())
        ids << palette.id;
    for (const CustomPaletteSource& theme : customThemes())
        ids << QStringLiteral("custom_") + theme.id;
    // Run in parts side by side: TOLVANE_CONTRAST_PART "i/n" keeps every n-th palette from the i-th
    // (counted from 1).
    const QStringList part = qEnvironmentVariable("TOLVANE_CONTRAST_PART").split(QLatin1Char('/'));
    const int index = part.value(0).toInt();
    const int parts = part.value(1).toInt();
    if (parts < 1 || index < 1 || index > parts)
        return ids;
    QStringList kept;
    for (qsizetype i = index - 1; i < ids.size(); i += parts)
        kept << ids.at(i);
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
    {"ProColorPicker", "the mark on a colour the user picked"},
    {"QLineEdit", "the hint of an empty field (the toolkit's hint colour is checked on the palettes)"},
    {"QPlainTextEdit", "the hint of an empty field (the toolkit's hint colour is checked on the palettes)"},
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

class RenderedContrastTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every main screen as painted, in every palette and in custom themes: each run of text reads
    // at least 4.5:1 (large text 3:1) and each icon 3:1 on the colour painted under it.
    void everyScreenReadsAsPainted_data() {
        QTest::addColumn<QString>("palette");
        for (const QString& id : paletteIds())
            QTest::newRow(qPrintable(id)) << id;
    }
    void everyScreenReadsAsPainted() {
        QFETCH(QString, palette);
        ApiFixture server;
        server.server.setPublicContent(
            QStringLiteral("note"), QStringLiteral("n1"),
            QJsonObject{
                {QStringLiteral("title"), QStringLiteral("Weekly")},
                {QStringLiteral("html"), QStringLiteral("<h2>Monday</h2><p>Pick three things and finish "
                                                        "them.</p><p>Then rest.</p>")}});
        AppFixture f(true);
        f.registry.override(
            publicNoteProvider(QStringLiteral("n1")),
            new PublicContentNotifier(server.api.get(), QStringLiteral("n1"), QStringLiteral("note")));
        server.server.setFeed(feedPosts());
        f.registry.override(communityProvider, new CommunityNotifier(server.api.get()));
        auto* palettes = f.registry.read(allPalettesProvider);
        palettes->setCustomThemes(customThemes());
        QTRY_VERIFY(palettes->hasValue() && palettes->palettes().size() >= 10);
        f.registry.read(currentPaletteIdProvider)->set(palette);
        // The change of palette cross-fades from the last one.
        QTest::qWait(ThemeCrossFade::durationMs + 200);
        const Seeded seeded = seed(f.registry);
        QVERIFY(!seeded.workspaceId.isEmpty());
        const QString workspace = RoutePaths::workspace(seeded.workspaceId);

        QStringList places = {RoutePaths::workspaces,
                              workspace + QStringLiteral("/members"),
                              workspace + QStringLiteral("/page/") + seeded.whitePageId,
                              QStringLiteral("/community/note/n1"),
                              RoutePaths::settings,
                              QStringLiteral("/settings/theme"),
                              QStringLiteral("/settings/languages"),
                              QStringLiteral("/settings/account"),
                              RoutePaths::analytics,
                              RoutePaths::community,
                              QStringLiteral("/notifications")};
        for (const char* editor : {"note/add", "goal/add", "event/add", "page/add", "alarm/add", "edit"})
            places << workspace + QLatin1Char('/') + QString::fromLatin1(editor);

        const QString folder = qEnvironmentVariable("TOLVANE_SCREENSHOTS");
        QStringList low;
        QSet<QString> seen;
        AppDatabase* db = f.registry.read(databaseProvider);
        const auto settle = [&] {
            (void)QTest::qWaitFor([db] { return db->operationsInFlight() == 0; }, 2000);
            // The pages slide and fade in on the toolkit's animation timers, the cards of a list
            // one after the other; on a busy machine they end later, and the marks are read once
            // every entrance has ended (an endless one, a busy indicator, is not waited for).
            QTest::qWait(450);
            (void)QTest::qWaitFor(
                [] {
                    for (QWidget* top : QApplication::topLevelWidgets()) {
                        if (!top->isVisible())
                            continue;
                        for (QAbstractAnimation* a : top->findChildren<QAbstractAnimation*>()) {
                            if (a->state() == QAbstractAnimation::Running && a->loopCount() != -1)
                                return false;
                        }
                    }
                    return true;
                },
                5000);
        };
        const auto judge = [&](QWidget* root, const QString& where) {
            if (!folder.isEmpty())
                root->grab().save(QDir(folder).filePath(
                    QStringLiteral("contrast-%1-%2.png")
                        .arg(palette, QString(where).replace(QLatin1Char('/'), QLatin1Char('_')))));
            // For the figures of a report: every mark measured, with its ratio.
            if (qEnvironmentVariableIsSet("TOLVANE_CONTRAST_REPORT")) {
                for (const ContrastFinding& finding : measuredMarks(root))
                    qInfo().noquote() << palette << where << finding.describe();
            }
            for (const ContrastFinding& finding : lowContrastMarks(root)) {
                if (allowed(finding.mark))
                    continue;
                const QString key = finding.mark.text + finding.mark.widget->metaObject()->className() +
                                    finding.shown.name() + finding.ground.name();
                if (!seen.contains(key)) {
                    seen.insert(key);
                    low << where + QStringLiteral(": ") + finding.describe();
                }
            }
        };
        const auto look = [&](const QString& where) {
            settle();
            judge(f.app.get(), where);
        };
        // A menu as it drops down, judged on its own window.
        const auto lookAtMenu = [&](QMenu* menu, const QString& where) {
            QVERIFY(menu);
            menu->popup(f.app->mapToGlobal(QPoint(200, 200)));
            QTRY_VERIFY(menu->isVisible());
            settle();
            judge(menu, where);
            menu->close();
        };
        // A dialog as `open` shows it (in its own event loop): judged once it shows, then closed.
        const auto lookAtDialog = [&](const QString& where, const std::function<void()>& open) {
            bool judged = false;
            QTimer::singleShot(0, f.app.get(), [&] {
                (void)QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                settle();
                judge(dialog, where);
                judged = true;
                dialog->reject();
            });
            open();
            QVERIFY2(judged, qPrintable(where));
        };
        for (int tab = 0; tab < workspaceTabCount; ++tab) {
            f.registry.read(selectedWorkspaceTabProvider)->set(tab);
            f.navigator()->go(workspace);
            look(QStringLiteral("tab %1").arg(tab));
            switch (WorkspaceTab(tab)) {
            case WorkspaceTab::Events: {
                // The done event shows under the events' Completed filter, with "Upcoming" idle.
                auto* events = f.app->findChild<EventListScreen*>();
                QVERIFY(events);
                events->completedChip()->click();
                look(QStringLiteral("completed events"));
                break;
            }
            case WorkspaceTab::Timings: {
                // The month and the year views; the month's days without timings are see-through.
                auto* timings = f.app->findChild<TimingPage*>();
                QVERIFY(timings);
                for (int view : {1, 2}) {
                    timings->viewChips().at(view)->click();
                    look(QStringLiteral("timings view %1").arg(view));
                }
                timings->viewChips().constFirst()->click();
                break;
            }
            case WorkspaceTab::Timer: {
                // The running timer, then paused with its "Stop".
                TestSupport::run(f.registry.read(timerProvider)->play(seeded.workspaceId));
                look(QStringLiteral("running timer"));
                TestSupport::run(f.registry.read(timerProvider)->pause(seeded.workspaceId));
                look(QStringLiteral("paused timer"));
                TestSupport::run(f.registry.read(timerProvider)->stop(seeded.workspaceId));
                break;
            }
            case WorkspaceTab::Pages: {
                QList<PageCard*> cards = f.app->findChildren<PageCard*>();
                auto open = std::find_if(cards.begin(), cards.end(), [](PageCard* card) {
                    return card->isVisible() && card->page().isPublic;
                });
                QVERIFY(open != cards.end());
                lookAtMenu((*open)->menuButton()->menu(), QStringLiteral("page card menu"));
                break;
            }
            case WorkspaceTab::Alarms: {
                auto* tile = f.app->findChild<AlarmTile*>();
                QVERIFY(tile);
                lookAtMenu(tile->menuButton()->findChild<QMenu*>(), QStringLiteral("alarm menu"));
                break;
            }
            default:
                break;
            }
        }
        for (const QString& place : places) {
            f.navigator()->go(place);
            look(place.startsWith(workspace) ? place.mid(workspace.size()) : place);
            // The note editor's list tab, with the line in a list: its list buttons show it.
            if (place.endsWith(QStringLiteral("/note/add"))) {
                auto* toolbar = f.app->findChild<QuillToolbar*>();
                QVERIFY(toolbar);
                toolbar->selectTab(3);
                const QList<ListButton*> lists = toolbar->findChildren<ListButton*>();
                QVERIFY(!lists.isEmpty());
                look(QStringLiteral("note list tab"));
                lists.constFirst()->click();
                look(QStringLiteral("note list tab, in a list"));
            }
        }
        // The devices of the account, this one marked "Current".
        server.server.answer(QStringLiteral("GET"), QStringLiteral("devices/"), 200,
                             QJsonArray{deviceSession(QStringLiteral("this"), QStringLiteral("Desk"),
                                                      QStringLiteral("2025-03-06T11:00:00Z")),
                                        deviceSession(QStringLiteral("other"), QStringLiteral("Phone"),
                                                      QStringLiteral("2025-03-07T11:58:30Z"))});
        f.navigator()->pushPage(new DeviceScreen(
            f.registry, server.api.get(), [] { return std::optional<QString>(QStringLiteral("this")); }));
        QTRY_VERIFY(f.app->findChild<QWidget*>(QStringLiteral("deviceTile_this")));
        look(QStringLiteral("devices"));
        // The questions asked before a deletion and before leaving unsaved changes.
        lookAtDialog(QStringLiteral("delete dialog"), [&] {
            (void)confirmAction(f.app.get(), QStringLiteral("Delete Event"),
                                QStringLiteral("It goes for good."), QStringLiteral("Cancel"),
                                QStringLiteral("Delete"));
        });
        lookAtDialog(QStringLiteral("discard dialog"), [&] {
            (void)confirmAction(f.app.get(), QStringLiteral("Discard Changes?"),
                                QStringLiteral("Your changes are lost."), QStringLiteral("Keep Editing"),
                                QStringLiteral("Discard"));
        });
        // A small window: the main places move to the bottom bar.
        f.app->resize(600, 500);
        for (const QString& place : {RoutePaths::workspaces, RoutePaths::settings, workspace}) {
            f.navigator()->go(place);
            look(QStringLiteral("600x500 ") + (place == workspace ? QStringLiteral("workspace") : place));
        }
        for (const QString& line : low)
            qWarning().noquote() << palette << line;
        QVERIFY2(low.isEmpty(),
                 qPrintable(QStringLiteral("%1 marks read too faintly (listed above)").arg(low.size())));
    }
};

TOLVANE_TEST_MAIN(RenderedContrastTest)
#include "tst_rendered_contrast.moc"
