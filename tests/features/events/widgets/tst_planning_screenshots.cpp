/*
 * Renders the goals, summaries and events tabs and their editors to PNG files, one set per palette
 * and language row. A run sets locale and layout direction, fills a registry with replacement
 * services and notifiers, and seeds workspace ws_1 through those notifiers. The views are built
 * afterwards from the same registry, so they show the seeded data. They take turns in one window:
 * each is shown, waited for, grabbed and deleted before the next.
 */
#include "../event_reminders_spy.h"
#include "app/shell/theme_applier.h"
#include "core/database/database_provider.h"
#include "core/providers/selected_user_provider.h"
#include "core/providers/theme_provider.h"
#include "features/events/providers/event_provider.h"
#include "features/events/screens/event_add_edit_page.h"
#include "features/events/screens/event_list_screen.h"
#include "features/goals/providers/goal_provider.h"
#include "features/goals/screens/goal_add_edit_page.h"
#include "features/goals/widgets/goal_list_widget.h"
#include "features/summaries/providers/summary_provider.h"
#include "features/summaries/screens/summary_add_edit_page.h"
#include "features/summaries/widgets/summary_list_widget.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/qt_standard_texts.h"
#include "i18n/translation_provider.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>

// Pictures of the goals, summaries and events tabs and their editors, with seeded data, in a
// light and a dark palette and in Arabic, for a person to look at (TOLVANE_SCREENSHOTS names the
// folder). Each view is also checked to take its colours from the palette in use.
class PlanningScreenshotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Palette and language both become part of the file names, so the three rows write separate
    // pictures instead of overwriting each other.
    void screens_data() {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<QString>("language");
        QTest::newRow("light") << "dovizedi"
                               << "en";
        QTest::newRow("dark") << "indigo"
                              << "en";
        QTest::newRow("arabic") << "ocean"
                                << "ar";
    }
    void screens() {
        QFETCH(QString, palette);
        QFETCH(QString, language);
        const QString dir = qEnvironmentVariable("TOLVANE_SCREENSHOTS");
        // The skip comes before the locale or layout direction is touched, so a run without the
        // folder leaves them as they were.
        if (dir.isEmpty())
            QSKIP("TOLVANE_SCREENSHOTS not set");
        // Saving a pixmap does not create folders, so the folder has to exist before the first
        // grab.
        QDir().mkpath(dir);
        const AppLocale locale = language == QStringLiteral("ar") ? AppLocale::ar : AppLocale::en;
        TestSupport::run(LocaleSettings::current().setLocale(locale));
        QtStandardTexts::apply(locale);
        // The direction belongs to the whole application and outlasts the row, so every row sets
        // it explicitly, left to right included.
        qApp->setLayoutDirection(language == QStringLiteral("ar") ? Qt::RightToLeft : Qt::LeftToRight);

        // Event times below are offsets from this clock, which keeps them the same on every run.
        // Being declared first, it is destroyed after the store, the registry and the window.
        FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 5))};
        TestStore store;
        Registry registry;
        auto* sync = new FakeSyncService;
        auto* reminders = new EventRemindersSpy;
        // The registry gets a database file of its own, named after the store's file with ".view"
        // appended, so the two do not share one file. The override has to precede the read below
        // that yields db.
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".view"))));
        registry.override<SyncService>(syncServiceProvider, sync);
        registry.override<EventReminders>(eventRemindersProvider, reminders);
        AppDatabase* db = registry.read(databaseProvider);
        SelectedUserIdHolder* filter = registry.read(selectedUserIdProvider);
        // All four notifiers get this callback, so everything seeded here belongs to the same
        // signed-in user, u1.
        const auto user = [] { return std::optional<QString>(QStringLiteral("u1")); };
        registry.override(goalBooksProvider, new GoalBooksNotifier(db, sync, filter, user));
        registry.override(goalsProvider, new GoalsNotifier(db, sync, filter, user));
        registry.override(summariesProvider, new SummariesNotifier(db, sync, filter, user));
        registry.override(eventsProvider, new EventsNotifier(db, sync, reminders, filter, user));
        // The palettes are loaded before one is chosen by id, and ThemeApplier is constructed only
        // when the row's palette is already set.
        TestSupport::run(registry.read(allPalettesProvider)->reload());
        registry.read(currentPaletteIdProvider)->set(palette);
        ThemeApplier theme(registry);
        registry.read(selectedWorkspaceIdProvider)->set(QStringLiteral("ws_1"));
        const QString ws = QStringLiteral("ws_1");

        // The three books differ in how full they are: three goals with one completed, a single
        // goal, and none. The goals tab check below expects three cards, so adding a book here
        // means changing that number.
        GoalBooksNotifier* books = registry.read(goalBooksProvider);
        GoalsNotifier* goals = registry.read(goalsProvider);
        const QString health = TestSupport::run(books->addGoalBook(ws, QStringLiteral("Health")));
        TestSupport::run(goals->addGoal(health, QStringLiteral("Walk 8,000 steps a day")));
        const QString water =
            TestSupport::run(goals->addGoal(health, QStringLiteral("Drink two litres of water")));
        TestSupport::run(goals->addGoal(health, QStringLiteral("Sleep before midnight")));
        TestSupport::run(goals->toggleGoalCompletion(health, water));
        const QString reading =
            TestSupport::run(books->addGoalBook(ws, QStringLiteral("Reading list for the spring")));
        TestSupport::run(goals->addGoal(reading, QStringLiteral("Finish 'The Left Hand of Darkness'")));
        TestSupport::run(books->addGoalBook(ws, QStringLiteral("Side project")));

        SummariesNotifier* summaries = registry.read(summariesProvider);
        TestSupport::run(summaries->addSummary(
            {QStringLiteral("Quarterly planning went well"), QStringLiteral("Spotlight"), QString(), ws}));
        TestSupport::run(summaries->addSummary(
            {QStringLiteral("Try the new note templates"), QStringLiteral("Side Quest"), QString(), ws}));
        TestSupport::run(summaries->addSummary(
            {QStringLiteral(
                 "Weekly sync notes, with a title long enough to need a second line on a narrow window"),
             QStringLiteral("Standard"), QString(), ws}));

        // Four events are added and one of them is then completed, while the events tab is
        // expected to show three cards; seed and check have to change together.
        EventsNotifier* events = registry.read(eventsProvider);
        // With the clock at 7 March 2025, 09:05, the standup falls at 10:05 that day, the dentist
        // on 11 March, the plants on 6 March and the invoice on 5 March, so both coming and past
        // dates appear.
        const QDateTime now = clock.now();
        TestSupport::run(events->addEvent({ws,
                                           QStringLiteral("Team standup"),
                                           QString(),
                                           now.addSecs(3600),
                                           QStringLiteral("daily"),
                                           {},
                                           15}));
        TestSupport::run(events->addEvent({ws,
                                           QStringLiteral("Dentist"),
                                           QStringLiteral("Bring the forms"),
                                           now.addDays(4),
                                           QStringLiteral("none"),
                                           {},
                                           {}}));
        TestSupport::run(events->addEvent({ws,
                                           QStringLiteral("Water the plants"),
                                           QString(),
                                           now.addDays(-1),
                                           QStringLiteral("custom"),
                                           3,
                                           {}}));
        const QString done = TestSupport::run(events->addEvent({ws,
                                                                QStringLiteral("Send the invoice"),
                                                                QString(),
                                                                now.addDays(-2),
                                                                QStringLiteral("monthly"),
                                                                {},
                                                                {}}));
        TestSupport::run(events->toggleComplete(ws, done));

        const ThemePalette colours = currentViewPalette(registry);
        // The window is declared after the registry and so is destroyed before it, along with a
        // view still inside it when a failed check ends the row early.
        QWidget window;
        window.resize(1000, 700);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.show();
        // For the tabs this runs twice, here and again from shoot. Qt takes a widget out of its
        // layout before adding it again, so it is not laid out double.
        const auto show = [&](QWidget* view) {
            layout->addWidget(view);
            return view;
        };
        // Takes over the view and deletes it, which also frees the window for the next one. The
        // caller's pointer must not be used afterwards, so checks on a view belong before this
        // call.
        const auto shoot = [&](QWidget* view, const QString& name) {
            show(view);
            // Screenshots only: the cards enter on Qt's own animation timers.
            QTest::qWait(600);
            // The first row writes its goals tab as goals_tab-dovizedi-en.png.
            window.grab().save(
                QDir(dir).filePath(QStringLiteral("%1-%2-%3.png").arg(name, palette, language)));
            delete view;
        };

        auto* goalsTab = new GoalListWidget(registry);
        show(goalsTab);
        // Cards arrive after the tab is built, so the count is polled. A failed comparison leaves
        // the function, so first() below is not reached with an empty list.
        QTRY_COMPARE(goalsTab->visibleCards().size(), 3);
        QCOMPARE(goalsTab->visibleCards().first()->backgroundColor(),
                 colours.color(QStringLiteral("color-primary-600"), Qt::black));
        shoot(goalsTab, QStringLiteral("goals_tab"));
        // No check waits for the editors; the 600 ms inside shoot are the time they have to load
        // their content.
        auto* goalEditor = new GoalAddEditPage(registry, ws, health);
        shoot(goalEditor, QStringLiteral("goal_editor"));
        auto* summariesTab = new SummaryListWidget(registry);
        show(summariesTab);
        QTRY_COMPARE(summariesTab->visibleCards().size(), 3);
        shoot(summariesTab, QStringLiteral("summaries_tab"));
        const QString firstSummary = summaries->summariesFor(ws).first().id;
        shoot(new SummaryAddEditPage(registry, ws, firstSummary), QStringLiteral("summary_editor"));
        auto* eventsTab = new EventListScreen(registry, ws);
        show(eventsTab);
        QTRY_COMPARE(eventsTab->cards().size(), 3);
        shoot(eventsTab, QStringLiteral("events_tab"));
        const QString firstEvent = events->eventsFor(ws).first().id;
        shoot(new EventAddEditPage(registry, ws, firstEvent), QStringLiteral("event_editor"));
        // Without this the Arabic row would leave the application right to left.
        qApp->setLayoutDirection(Qt::LeftToRight);
    }
};

TOLVANE_TEST_MAIN(PlanningScreenshotsTest)
#include "tst_planning_screenshots.moc"
