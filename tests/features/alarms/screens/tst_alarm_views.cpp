/*
 * Drives the alarm tile, the alarm list and the alarm editor as live widgets and checks what they
 * show, announce and store. The tests build a Fixture, whose registry serves a database file, a
 * fake sync service and an alarms notifier for the fixed user u1. Pages go into the Fixture's
 * window and load asynchronously, so a test waits for isLoading() to turn false before it works
 * with a page. Dialogs, navigation and the step back are replaced by callbacks that answer at once
 * or count, so a page stays usable after it "left". Changes are then read back through the
 * notifier or straight from the database.
 */
#include "../../settings/screens/screenshot.h"
#include "core/database/database_provider.h"
#include "core/managers/notification_manager.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/selected_user_provider.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/router/ui/root_navigator.h"
#include "features/alarms/providers/alarm_provider.h"
#include "features/alarms/screens/alarm_add_edit_page.h"
#include "features/alarms/screens/alarm_list_screen.h"
#include "features/alarms/widgets/alarm_tile.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/app_keyboard.h"
#include "shared/widgets/entrance_host.h"
#include "support/answered.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"
#include "support/fake_sync_service.h"
#include "support/memory_activity_log_store.h"
#include "support/test_main.h"
#include "support/test_store.h"
#include "support/ui/menu_entry_ink.h"
#include "support/ui/screenshot_looks.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The log that this test's holders are given.
UserActivityLogger& testLog() {
    // Created on the first call and never deleted, so no destructor runs at exit while something
    // else may still refer to it.
    static auto* log = new UserActivityLogger;
    return *log;
}
} // namespace

using TestSupport::run;

namespace {
// Part of the expected routes too: the list test spells out "/workspace/ws_1/...", so a new value
// here has to be changed there as well.
const QString ws = QStringLiteral("ws_1");

// Members are destroyed in reverse order: the window goes first and takes the pages laid out in it
// along, while the registry they were given still exists. Keep window below registry for that
// reason.
struct Fixture {
    Fixture() {
        // The database override has to come before the alarms override, which reads
        // databaseProvider while it builds its notifier. The other way round, the notifier would
        // not be given this database.
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".view"))));
        registry.override<SyncService>(syncServiceProvider, sync);
        registry.override(alarmsProvider,
                          new AlarmsNotifier(
                              registry.read(databaseProvider), sync, registry.read(selectedUserIdProvider),
                              [] { return std::optional<QString>(QStringLiteral("u1")); }, [] {}));
        window.resize(900, 700);
        window.setPalette(registry.read(themeDataProvider)->state().palette);
        layout = new QVBoxLayout(&window);
    }
    // Looked up on each call, so tests and widgets work on the one notifier that the registry
    // holds.
    AlarmsNotifier* alarms() { return registry.read(alarmsProvider); }
    // Stores an alarm through the notifier, as the editor's save would, and waits for it. A new
    // alarm starts enabled, so a disabled one is made by toggling it once afterwards.
    QString add(const QString& title, const QString& time, QList<int> days, bool enabled = true) {
        const QString id = run(alarms()->addAlarm(ws, title, time, days, true, true));
        if (!enabled)
            run(alarms()->toggleEnabled(ws, id));
        return id;
    }

    FakeClock clock{QDateTime(QDate(2026, 3, 7), QTime(9, 30))};
    TestStore store;
    Registry registry;
    FakeSyncService* sync = new FakeSyncService;
    QWidget window;
    // Owned by the window; this is a plain pointer for adding pages.
    QVBoxLayout* layout = nullptr;
};
} // namespace

class AlarmViewsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test, so the log has its in-memory store before a
    // Fixture is built.
    void initTestCase() {
        testLog().init(std::make_shared<MemoryActivityLogStore>());
        // What screen readers are told, as the application tells them.
        AppKeyboard::install();
    }

    // A screen reader hears the time the editor's button shows, and which alarm a tile's switch
    // and menu belong to.
    void theTimeAndTheSwitchSayWhatTheyHold() {
        Fixture f;
        auto* page = new AlarmAddEditPage(f.registry, ws, std::nullopt);
        // Has to be in place before pickTime(). The replacement answers at once with 7:05, so the
        // button's text can be read on the next line without waiting; the hour and minute must
        // come out with two digits.
        page->setTimeDialog([](QWidget*, QTime) { return answered(std::optional<QTime>(QTime(7, 5))); });
        f.layout->addWidget(page);
        f.window.show();
        QTRY_VERIFY(!page->isLoading());
        page->pickTime();
        QCOMPARE(QAccessible::queryAccessibleInterface(page->timeButton())->text(QAccessible::Name),
                 QStringLiteral("Time: 07:05"));

        // The fields are id, title, time, weekdays and the enabled flag. The empty callbacks given
        // to the tile are enough here, as nothing in this test is clicked.
        AlarmModel alarm{QStringLiteral("a1"), QStringLiteral("Wake"), QStringLiteral("07:30"), {1}, true};
        AlarmTile tile(f.registry, alarm, {}, {}, {});
        // The casts give the braced list one element type; pointers to two different widget
        // classes would not deduce one.
        for (QWidget* control :
             {static_cast<QWidget*>(tile.enabledSwitch()), static_cast<QWidget*>(tile.menuButton())})
            QCOMPARE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description),
                     QStringLiteral("Wake, 07:30"));
        // The name says what the switch does and is the same on each tile, so the title and time
        // have to come from the description checked above.
        QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(tile.enabledSwitch());
        QCOMPARE(toggle->text(QAccessible::Name), QStringLiteral("Enabled"));
        QVERIFY(toggle->state().checked);
    }

    void tileShowsTimeDaysAndState() {
        Fixture f;
        // The title holds markup on purpose. A QLabel left at its default AutoText would render it
        // as bold text, so the label must be set to PlainText to show the tags as typed.
        AlarmModel on{
            QStringLiteral("a1"), QStringLiteral("<b>Wake</b>"), QStringLiteral("07:30"), {1, 3, 5}, true};
        AlarmModel off{QStringLiteral("a2"), QStringLiteral("Nap"), QStringLiteral("13:00"), {}, false};
        int toggles = 0, edits = 0, deletes = 0;
        AlarmTile first(
            f.registry, on, [&] { ++toggles; }, [&] { ++edits; }, [&] { ++deletes; });
        AlarmTile second(f.registry, off, {}, {}, {});
        // The title is laid out at the tile's width, as in the list.
        first.resize(400, 80);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QCOMPARE(first.titleLabel()->text(), QStringLiteral("<b>Wake</b>"));
        QCOMPARE(first.titleLabel()->textFormat(), Qt::PlainText);
        // Weekday 1 is Monday, so {1, 3, 5} reads as Monday, Wednesday and Friday.
        QCOMPARE(first.daysLabel()->text(), QStringLiteral("Mon Wed Fri"));
        // Without weekdays the alarm rings once, and the tile says so.
        QCOMPARE(second.daysLabel()->text(), QStringLiteral("Once"));
        QVERIFY(first.enabledSwitch()->isChecked());
        QVERIFY(!second.enabledSwitch()->isChecked());
        // Switched off, its texts are softer (as far as they still read on the card).
        QVERIFY(second.titleLabel()->palette().color(QPalette::WindowText) !=
                first.titleLabel()->palette().color(QPalette::WindowText));
        // The tile reports a click or a menu choice through its callbacks. One action each must
        // leave each counter at 1; a callback run twice would show as 2.
        first.enabledSwitch()->click();
        first.chooseMenuEntry(QStringLiteral("edit"));
        first.chooseMenuEntry(QStringLiteral("delete"));
        QCOMPARE(toggles, 1);
        QCOMPARE(edits, 1);
        QCOMPARE(deletes, 1);
        // QDate numbers Sunday 7, but here 7 has no name and gives an empty string, so a QDate
        // weekday can't be passed in unchanged.
        QCOMPARE(AlarmTile::shortDayName(7), QString());
    }

    // The menu's "Delete Alarm" reads in the palette's error colour, at rest and highlighted, in a
    // light and a dark palette; "Edit Alarm" keeps the menu's text colour.
    void theMenuDeletesInTheErrorColour_data() {
        // The column holds a palette id, which the test sets in currentPaletteIdProvider.
        QTest::addColumn<QString>("palette");
        QTest::newRow("light") << QStringLiteral("golden");
        QTest::newRow("dark") << QStringLiteral("ocean");
    }
    void theMenuDeletesInTheErrorColour() {
        QFETCH(QString, palette);
        Fixture f;
        // The id goes in before the theme is read, because the palette and style sheet used below
        // follow from it.
        f.registry.read(currentPaletteIdProvider)->set(palette);
        // Menus as the application shows them: under the theme's palette and style sheet.
        const ThemeData& theme = f.registry.read(themeDataProvider)->state();
        QApplication::setPalette(theme.palette);
        qApp->setStyleSheet(theme.styleSheet);
        // Palette and style sheet belong to the whole application. The guard puts them back even
        // when a failed check returns early; otherwise later tests would run under this theme.
        const auto plain = qScopeGuard([] {
            qApp->setStyleSheet(QString());
            QApplication::setPalette(QApplication::style()->standardPalette());
        });
        const QColor error = currentViewPalette(f.registry).color(QStringLiteral("color-error"), Qt::red);
        AlarmModel alarm{QStringLiteral("a1"), QStringLiteral("Wake"), QStringLiteral("07:30"), {1}, true};
        AlarmTile tile(f.registry, alarm, {}, {}, {});
        tile.resize(400, 80);
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        tile.menuButton()->click();
        QMenu* menu = nullptr;
        // The popup may appear after click() returns. The macro evaluates its expression again on
        // each try, so the assignment inside it leaves menu at the popup that was finally found,
        // and a popup of another class counts as none.
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // The helper answers with a description of what is wrong, empty when nothing is. Comparing
        // texts prints that description on failure, where a bool would not.
        QCOMPARE(deleteEntryFault(menu, error), QString());
        menu->close();
    }

    // The longest title the editor makes (200 characters, one unbroken word) stays on a tile as
    // wide as the window: its switch and its menu stay in view.
    void aLongTitleLeavesTheSwitchInView() {
        Fixture f;
        // Without a space, word wrap finds no place to break the title.
        const QString title = QString(QStringLiteral("abcdefghij")).repeated(20);
        AlarmModel alarm{QStringLiteral("a1"), title, QStringLiteral("07:30"), {1}, true};
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* tile = new AlarmTile(f.registry, alarm, {}, {}, {});
        column->addWidget(tile);
        // The layout raises the window's minimum width to what its content asks for. A tile whose
        // minimum width followed its title would push the window past 700.
        window.resize(700, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(tile->width() <= 700, qPrintable(QString::number(tile->width())));
        for (QWidget* control :
             {static_cast<QWidget*>(tile->enabledSwitch()), static_cast<QWidget*>(tile->menuButton())}) {
            // The whole rectangle of the control must lie inside, not just its corner. A window
            // grown with its tile would pass this as well, which is why the tile's width is
            // checked first.
            const QRect inWindow(control->mapTo(&window, QPoint(0, 0)), control->size());
            QVERIFY2(window.rect().contains(inWindow), qPrintable(control->objectName()));
        }
        // However much of the title the row has room for, the tool tip holds all of it.
        QCOMPARE(tile->titleLabel()->toolTip(), title);
    }

    // Takes one list through its life: empty, one alarm, a refused delete, a confirmed delete and
    // empty again.
    void listShowsEmptyThenRowsAndAsksBeforeDeleting() {
        Fixture f;
        auto* list = new AlarmListScreen(f.registry, ws);
        QStringList pushed;
        // Routes are recorded instead of followed, so the list stays on screen for the steps after
        // the clicks.
        list->setNavigate([&](const QString& location) { pushed << location; });
        bool answer = false;
        int asked = 0;
        // The answer is yes only when the test allows it and the title passed in is the alarm's
        // own. With a wrong title the alarm would stay, and the check after the second delete
        // would fail.
        list->setDeleteConfirmation([&](QWidget*, const QString& title) {
            ++asked;
            return answered(answer && title == QStringLiteral("Wake"));
        });
        f.layout->addWidget(list);
        f.window.show();
        QTRY_VERIFY(!list->isLoading());
        QVERIFY(list->emptyLabel()->isVisible());
        QCOMPARE(list->emptyLabel()->text(), QStringLiteral("No alarms yet.\nTap + to create one."));

        f.add(QStringLiteral("Wake"), QStringLiteral("07:30"), {1});
        // The list hears of the new alarm through the notifier, and its row may come later than
        // add() returns.
        QTRY_COMPARE(list->tiles().size(), 1);
        list->addButton()->click();
        list->tiles().first()->chooseMenuEntry(QStringLiteral("edit"));
        // The add button leads to a fixed route, while the menu's edit entry puts the alarm's id
        // into its route.
        QCOMPARE(pushed, (QStringList{QStringLiteral("/workspace/ws_1/alarm/add"),
                                      QStringLiteral("/workspace/ws_1/alarm/") +
                                          list->tiles().first()->alarm().id + QStringLiteral("/edit")}));

        // Cancel keeps the alarm; Delete removes it.
        run(list->deleteAlarm(list->tiles().first()->alarm()));
        QCOMPARE(asked, 1);
        QCOMPARE(f.alarms()->alarmsFor(ws).size(), 1);
        answer = true;
        run(list->deleteAlarm(list->tiles().first()->alarm()));
        // The notifier is up to date once deleteAlarm() has finished, so no waiting is needed
        // here; the label may follow a little later.
        QVERIFY(f.alarms()->alarmsFor(ws).isEmpty());
        QTRY_VERIFY(list->emptyLabel()->isVisible());
    }

    // Each row fades and slides in once, later rows a little longer. A reload keeps the rows of
    // the alarms that stayed; a row made again for a change of its alarm is simply there.
    void rowsComeInOncePerAlarm() {
        Fixture f;
        auto* list = new AlarmListScreen(f.registry, ws);
        f.layout->addWidget(list);
        f.window.show();
        QTRY_VERIFY(!list->isLoading());
        const QString wakeId = f.add(QStringLiteral("Wake"), QStringLiteral("07:30"), {1});
        QTRY_COMPARE(list->tiles().size(), 1);
        // A row's tile sits inside its EntranceHost. The cast gives null for any other parent, so
        // the host is verified once before its duration is read.
        const auto hostOf = [&](int i) {
            return qobject_cast<EntranceHost*>(list->tiles().at(i)->parentWidget());
        };
        QVERIFY(hostOf(0));
        QCOMPARE(hostOf(0)->duration(), 250);
        // Becomes null when the tile is deleted. That lets the test tell a row that was kept from
        // one that was made again, which comparing titles could not.
        QPointer<AlarmTile> wakeTile = list->tiles().at(0);
        // The graphics effect is there while a row comes in and is gone afterwards, so its
        // presence stands for "still animating".
        QVERIFY(wakeTile->graphicsEffect());
        f.add(QStringLiteral("Gym"), QStringLiteral("18:00"), {2});
        QTRY_COMPARE(list->tiles().size(), 2);
        // The test does not rely on the order of the list: it finds Wake's index, and 1 - wake is
        // then the other row.
        const int wake = list->tiles().at(0)->alarm().title == QStringLiteral("Wake") ? 0 : 1;
        QCOMPARE(list->tiles().at(wake), wakeTile.data());
        QVERIFY(list->tiles().at(1 - wake)->graphicsEffect());
        // The duration is 250 ms plus 40 ms for each place down the list. With Wake at 0, Gym is
        // at 1 and takes 290 ms; with Wake at 1, Gym is at 0 and takes 250 ms.
        QCOMPARE(hostOf(1 - wake)->duration(), 250 + 40 * (1 - wake));
        // Wake's own entrance has to be over before the toggle, so that an effect seen later could
        // come only from the new row.
        QTRY_VERIFY(!wakeTile->graphicsEffect());
        // Switched off, the alarm gets a new row, which does not come in again.
        run(f.alarms()->toggleEnabled(ws, wakeId));
        QTRY_VERIFY(!wakeTile);
        // Toggling does not move the alarm, so the index found earlier still points at its row.
        AlarmTile* again = list->tiles().at(wake);
        QVERIFY(!again->alarm().isEnabled);
        QVERIFY(!again->graphicsEffect());
    }

    void switchTogglesTheStoredAlarm() {
        Fixture f;
        // The alarm is stored before the list exists, so the row comes from the list's first load
        // and not from a later change.
        const QString id = f.add(QStringLiteral("Wake"), QStringLiteral("07:30"), {1});
        auto* list = new AlarmListScreen(f.registry, ws);
        f.layout->addWidget(list);
        f.window.show();
        QTRY_COMPARE(list->tiles().size(), 1);
        list->tiles().first()->enabledSwitch()->click();
        // The click starts the write without waiting for it, so the row is queried afresh on each
        // try.
        QTRY_VERIFY(!run(f.registry.read(databaseProvider)->getById<Alarm>(id))->isEnabled);
        // The toggle replaces the row, so the tile is fetched again on each try; a pointer kept
        // from before the click could dangle.
        QTRY_VERIFY(!list->tiles().first()->enabledSwitch()->isChecked());
    }

    void editorSavesANewAlarm() {
        Fixture f;
        FakeFileDialogs dialogs;
        auto* page = new AlarmAddEditPage(f.registry, ws, std::nullopt);
        page->setFileDialogs(&dialogs);
        page->setTimeDialog([](QWidget*, QTime) { return answered(std::optional<QTime>(QTime(7, 5))); });
        int backs = 0;
        // Counts the times the editor wants to leave. The page stays in place, so one page can be
        // saved more than once.
        page->setBackStep([&] { ++backs; });
        f.layout->addWidget(page);
        f.window.show();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->heading(), QStringLiteral("New Alarm"));
        // A new alarm has no enabled switch: the getter returns null, so check it before use.
        QVERIFY(!page->enabledSwitch());
        // Without a sound of its own the row has nothing to clear: its arrow is a picture, no
        // button a screen reader would read out as a symbol.
        QVERIFY(!page->clearSoundButton()->isVisibleTo(page));

        // Spaces only: nothing saved.
        QTest::keyClicks(page->titleField(), QStringLiteral("   "));
        // The title is trimmed before it is judged, so three spaces count as empty: nothing is
        // stored and the editor stays open.
        run(page->_save());
        QVERIFY(f.alarms()->alarmsFor(ws).isEmpty());
        QCOMPARE(backs, 0);

        // keyClicks() types into what the field already holds, so the spaces from before are
        // cleared first.
        page->titleField()->setText(QString());
        QTest::keyClicks(page->titleField(), QStringLiteral("  Wake  "));
        page->pickTime();
        // Chips are indexed by weekday number. Day 5 is chosen before day 1, yet selectedDays()
        // gives {1, 5}: the order is by day, not by click.
        page->dayChips().at(5)->click();
        // A screen reader toggles a chip without clicking it.
        QAccessible::queryAccessibleInterface(page->dayChips().at(1))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(page->selectedDays(), (QList<int>{1, 5}));
        // The answer is queued before pickSound() asks for a file. The row then shows just the
        // file name, while the full path is what gets stored.
        dialogs.answers.enqueue(QStringLiteral("/music/bell.mp3"));
        run(page->pickSound());
        QCOMPARE(page->soundTitle()->text(), QStringLiteral("bell.mp3"));
        QCOMPARE(page->soundSubtitle()->text(), QStringLiteral("Custom ringtone selected"));
        QVERIFY(page->clearSoundButton()->isVisibleTo(page) && page->clearSoundButton()->isEnabled());
        run(page->_save());
        QCOMPARE(backs, 1);
        // What was typed arrives cleaned up: "  Wake  " without its outer spaces and 7:05 as
        // "07:05".
        const QList<AlarmModel> saved = f.alarms()->alarmsFor(ws);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().title, QStringLiteral("Wake"));
        QCOMPARE(saved.first().time, QStringLiteral("07:05"));
        QCOMPARE(saved.first().daysOfWeek, (QList<int>{1, 5}));
        QVERIFY(saved.first().isEnabled);
        QCOMPARE(saved.first().ringtone, std::optional<QString>(QStringLiteral("/music/bell.mp3")));
    }

    void editorEditsAndGuardsUnsavedChanges() {
        Fixture f;
        // The time is stored without a leading zero on purpose. The editor must read it as 6:45,
        // not count the different spelling as a change, and write it back as "06:45".
        const QString id = run(f.alarms()->addAlarm(ws, QStringLiteral("Wake"), QStringLiteral("6:45"), {0},
                                                    true, true, QStringLiteral("/music/bell.mp3")));
        auto* page = new AlarmAddEditPage(f.registry, ws, id);
        bool discard = false;
        int asked = 0, backs = 0;
        // Reads discard by reference, so the same page can first be told to stay and later to
        // leave.
        page->setDiscardConfirmation([&](QWidget*) {
            ++asked;
            return answered(discard);
        });
        page->setBackStep([&] { ++backs; });
        f.layout->addWidget(page);
        f.window.show();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->heading(), QStringLiteral("Edit Alarm"));
        QCOMPARE(page->titleField()->text(), QStringLiteral("Wake"));
        QCOMPARE(page->selectedTime(), QTime(6, 45));
        QVERIFY(page->enabledSwitch());
        QVERIFY(!page->isChanged());

        // No change: leaves without asking.
        page->requestBack();
        QCOMPARE(asked, 0);
        QCOMPARE(backs, 1);

        // Clearing the sound is the unsaved change for the steps below. The refused question must
        // leave it cleared, and the page must not step back.
        page->clearSound();
        QCOMPARE(page->soundTitle()->text(), QStringLiteral("Default alarm sound"));
        page->requestBack();
        QCOMPARE(asked, 1);
        QCOMPARE(backs, 1);
        QCOMPARE(page->ringtone(), std::optional<QString>());
        discard = true;
        page->requestBack();
        QCOMPARE(backs, 2);
        // Leaving with unsaved changes writes nothing: the stored alarm still has its sound.
        QCOMPARE(run(f.registry.read(databaseProvider)->getById<Alarm>(id))->ringtone,
                 std::optional<QString>(QStringLiteral("/music/bell.mp3")));

        // The back step merely counts, so the page is still there with its sound cleared. This
        // save therefore stores two changes, the cleared sound and the switch.
        page->enabledSwitch()->click();
        run(page->_save());
        const std::optional<Alarm> row = run(f.registry.read(databaseProvider)->getById<Alarm>(id));
        QVERIFY(!row->isEnabled);
        QCOMPARE(row->ringtone, std::optional<QString>());
        QCOMPARE(row->time, QStringLiteral("06:45"));
    }

    // The editor frame's keys: Ctrl+S in a field presses Save, Escape asks before leaving with
    // unsaved changes, and the back button has its name for screen readers.
    void editorKeysSaveAndLeave() {
        Fixture f;
        auto* page = new AlarmAddEditPage(f.registry, ws, std::nullopt);
        int backs = 0, asked = 0;
        page->setBackStep([&] { ++backs; });
        page->setDiscardConfirmation([&](QWidget*) {
            ++asked;
            return answered(false);
        });
        f.layout->addWidget(page);
        f.window.show();
        // Shortcuts reach only the active window.
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QTRY_VERIFY(!page->isLoading());
        // Found by its object name, so renaming the button in the editor breaks this lookup.
        auto* back = page->findChild<QAbstractButton*>(QStringLiteral("backButton"));
        QVERIFY(back);
        QCOMPARE(back->accessibleName(), t().tooltipBack());
        QVERIFY(back->property(RootNavigator::kBackActionProperty).toBool());
        // The typed title is the unsaved change that makes the back button ask. The answer is no,
        // so the page stays and the title is still there for Ctrl+S.
        QTest::keyClicks(page->titleField(), QStringLiteral("Wake"));
        back->click();
        QCOMPARE(asked, 1);
        QCOMPARE(backs, 0);
        // Ctrl+S saves the editor shown, wherever in the window the focus is (here on the rail).
        auto* rail = new QPushButton(QStringLiteral("Rail"));
        f.layout->addWidget(rail);
        rail->setFocus();
        QTRY_VERIFY(rail->hasFocus());
        QTest::keyClick(rail, Qt::Key_S, Qt::ControlModifier);
        // The key press starts the save without handing back anything to wait on. The step back
        // comes after the alarm is stored, so once it is counted the list can be checked directly.
        QTRY_COMPARE(backs, 1);
        QCOMPARE(f.alarms()->alarmsFor(ws).size(), 1);
        QCOMPARE(f.alarms()->alarmsFor(ws).first().title, QStringLiteral("Wake"));
    }

    void editorForAnUnknownIdSaysNotFound() {
        Fixture f;
        auto* page = new AlarmAddEditPage(f.registry, ws, QStringLiteral("alm_gone"));
        f.layout->addWidget(page);
        f.window.show();
        QTRY_VERIFY(!page->isLoading());
        // An id that is not in the store ends the load normally. The page then has no save button
        // at all and the getter returns null, so nothing can be saved under the unknown id.
        QVERIFY(page->isNotFound());
        QVERIFY(!page->saveButton());
    }

    // Grabs of the editor of a stored alarm in a light and a dark palette and in Arabic, for a
    // look under a real display (TOLVANE_SCREENSHOTS names the folder).
    void screenshots() {
        if (qEnvironmentVariableIsEmpty("TOLVANE_SCREENSHOTS"))
            QSKIP("TOLVANE_SCREENSHOTS is not set");
        for (const ScreenshotLook& shot : screenshotLooks(QStringLiteral("alarm"))) {
            // The language is set before the Fixture and the page exist, so their texts are made
            // in it. Each look gets a fresh Fixture and with it a registry and window of its own.
            enterLanguage(shot.locale);
            Fixture f;
            applyPalette(f.registry, f.window, shot.palette);
            const QString id = f.add(QStringLiteral("Wake"), QStringLiteral("07:30"), {1, 3, 5});
            auto* page = new AlarmAddEditPage(f.registry, ws, id);
            f.layout->addWidget(page);
            f.window.show();
            QTRY_VERIFY(!page->isLoading());
            saveScreenshot(&f.window, shot.name + QStringLiteral("_editor"));
        }
        // The language is not part of the Fixture, so it has to be set back by hand.
        enterLanguage(AppLocale::en);
    }
};

// A Q_OBJECT class declared in a .cpp file needs its moc output included in that same file, here
// after the class; without it the program does not link.
TOLVANE_TEST_MAIN(AlarmViewsTest)
#include "tst_alarm_views.moc"
