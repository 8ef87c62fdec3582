#include "../../settings/screens/screenshot.h"
#include "../event_view_fixture.h"
#include "core/sync/sync_service.h"
#include "features/events/screens/event_list_screen.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/app_keyboard.h"
#include "shared/widgets/plain_text_label.h"
#include "support/answered.h"
#include "support/ui/chip_actions.h"
#include "support/ui/menu_entry_ink.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {
struct ListFixture : EventViewFixture {
    void open() {
        screen = new EventListScreen(registry, QStringLiteral("ws_1"), &window);
        screen->setNavigate([this](const QString& location) { pushed << location; });
        screen->setDeleteConfirmation([this](QWidget*, const QString& title) {
            asked << title;
            return answered(answer);
        });
        layout->addWidget(screen);
        window.show();
        QTRY_VERIFY(!screen->isLoading());
    }
    QStringList titles() const {
        QStringList out;
        for (EventCard* card : screen->cards())
            out << card->event().title;
        return out;
    }
    EventCard* card(const QString& title) const {
        for (EventCard* c : screen->cards())
            if (c->event().title == title)
                return c;
        return nullptr;
    }
    EventListScreen* screen = nullptr;
    QStringList pushed;
    QStringList asked;
    bool answer = false;
};
} // namespace

class EventListScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What screen readers are told, and the keys, as the application has them.
    void initTestCase() { AppKeyboard::install(); }

    // Tab goes through the cards and on past the list, also once the list was built again: a
    // card's wrapper must not lead Tab back into the list.
    void tabLeavesTheListAfterItsLastControl() {
        ListFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("Standup"), f.clock.now().addDays(1));
        auto* before = new QPushButton(QStringLiteral("Before"));
        f.layout->addWidget(before);
        f.open();
        auto* after = new QPushButton(QStringLiteral("After"));
        f.layout->addWidget(after);
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        TestSupport::run(f.events()->addEvent(NewEvent{.workspaceId = QStringLiteral("ws_1"),
                                                       .title = QStringLiteral("Review"),
                                                       .date = f.clock.now().addDays(2)}));
        QTRY_COMPARE(f.titles(), (QStringList{"Standup", "Review"}));
        QCOMPARE(f.screen->scrollArea()->accessibleName(), QStringLiteral("Events"));
        f.screen->refreshButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.screen->refreshButton(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        QTest::keyClick(after, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), before);
        // And from the list's start, through both cards to the add button.
        f.card(QStringLiteral("Standup"))->tickButton()->setFocus(Qt::TabFocusReason);
        QWidget* reached = nullptr;
        for (int i = 0; i < 8 && reached != f.screen->addButton(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached = QApplication::focusWidget();
            if (reached == f.card(QStringLiteral("Standup"))->tickButton())
                QFAIL("Tab came back to the first card");
        }
        QCOMPARE(reached, f.screen->addButton());
    }

    // A tap on a card does nothing, so the card is no Tab stop and offers a screen reader no
    // press: it is announced by its title and state, and the keys go to its tick and its menu.
    // The menu, opened by a screen reader, starts on "Edit Event", which opens the editor.
    void theCardLeavesTheKeysToItsTickAndMenu() {
        ListFixture f;
        f.seed(QStringLiteral("e1"), QStringLiteral("Standup"), f.clock.now().addDays(1));
        f.open();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        EventCard* card = f.card(QStringLiteral("Standup"));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(card);
        QCOMPARE(face->role(), QAccessible::Button);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Standup, Upcoming"));
        QCOMPARE(face->text(QAccessible::Description), QString());
        QVERIFY(!face->state().focusable);
        QVERIFY(!face->actionInterface() ||
                !face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Tab goes from the filter to the tick and the menu, never to the card.
        f.screen->refreshButton()->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 6 && QApplication::focusWidget() != card->tickButton(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(card->tickButton()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(card->menuButton()));

        // Opened by the screen reader, not by a key.
        QTest::mouseClick(&f.window, Qt::LeftButton, {}, QPoint(1, 1));
        // The menu opens once the reader's call has returned: it is read, and its marked entry
        // chosen, as it shows.
        QString marked = QStringLiteral("(no menu)");
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, &watch, [&marked, &watch] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            watch.stop();
            marked = menu->activeAction() ? menu->activeAction()->text() : QString();
            QTest::keyClick(menu, Qt::Key_Return);
        });
        watch.start();
        QAccessible::queryAccessibleInterface(card->menuButton())
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_COMPARE(marked, QStringLiteral("Edit Event"));
        QTRY_COMPARE(f.pushed, (QStringList{"/workspace/ws_1/event/e1/edit"}));
    }

    // The card menu's "Delete Event" reads in the palette's error colour, at rest and highlighted,
    // in a light and a dark palette; "Edit Event" keeps the menu's text colour.
    void theMenuDeletesInTheErrorColour_data() {
        QTest::addColumn<QString>("palette");
        QTest::newRow("light") << QStringLiteral("golden");
        QTest::newRow("dark") << QStringLiteral("ocean");
    }
    void theMenuDeletesInTheErrorColour() {
        QFETCH(QString, palette);
        ListFixture f;
        f.registry.read(currentPaletteIdProvider)->set(palette);
        f.seed(QStringLiteral("e1"), QStringLiteral("Standup"), f.clock.now().addDays(1));
        f.open();
        const QColor error = currentViewPalette(f.registry).color(QStringLiteral("color-error"), Qt::red);
        f.card(QStringLiteral("Standup"))->menuButton()->click();
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QCOMPARE(deleteEntryFault(menu, error), QString());
        menu->close();
    }

    void theFilterSplitsByCompletionOnly() {
        ListFixture f;
        const QDateTime now = f.clock.now();
        f.seed(QStringLiteral("1"), QStringLiteral("Yesterday's call"), now.addDays(-1));
        f.seed(QStringLiteral("2"), QStringLiteral("Standup"), now.addSecs(3600), false,
               QStringLiteral("weekly"));
        f.seed(QStringLiteral("3"), QStringLiteral("Old review"), QDateTime(QDate(2025, 3, 5), QTime(8, 0)),
               true, QStringLiteral("fortnightly"));
        f.open();
        QCOMPARE(f.titles(), (QStringList{"Yesterday's call", "Standup"}));
        QVERIFY(!f.card(QStringLiteral("Yesterday's call"))->isToday());
        QVERIFY(f.card(QStringLiteral("Standup"))->isToday());
        QVERIFY(!f.card(QStringLiteral("Yesterday's call"))->recurrenceLine()->isVisibleTo(f.screen));
        QCOMPARE(f.card(QStringLiteral("Standup"))->recurrenceLine()->text(), QStringLiteral("🔁 Weekly"));
        QCOMPARE(f.card(QStringLiteral("Standup"))->dateLabel()->text(), QStringLiteral("2025-03-07"));
        saveScreenshot(&f.window, QStringLiteral("events_tab"));
        QTest::mouseClick(f.screen->completedChip(), Qt::LeftButton);
        QVERIFY(f.screen->isShowingCompleted());
        QCOMPARE(f.titles(), (QStringList{"Old review"}));
        QCOMPARE(f.card(QStringLiteral("Old review"))->dateLabel()->text(), QStringLiteral("2025-03-05"));
        QCOMPARE(f.card(QStringLiteral("Old review"))->recurrenceLine()->text(),
                 QStringLiteral("🔁 fortnightly"));

        // Ticking moves the event to the other filter once the state reloads.
        QTest::mouseClick(f.card(QStringLiteral("Old review"))->tickButton(), Qt::LeftButton);
        QTRY_VERIFY(f.screen->messageLabel()->isVisible());
        QCOMPARE(f.screen->messageLabel()->text(), QStringLiteral("No completed events."));
        QTest::mouseClick(f.screen->upcomingChip(), Qt::LeftButton);
        QCOMPARE(f.titles().size(), 3);
    }

    // However a side of the switch is chosen, the side shown as chosen is the list that is shown,
    // and choosing the shown side again keeps it.
    void theSwitchShowsTheChosenSide_data() { addChipActionRows(); }
    void theSwitchShowsTheChosenSide() {
        QFETCH(ChipAction, action);
        ListFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("Ahead"), f.clock.now().addDays(1));
        f.seed(QStringLiteral("2"), QStringLiteral("Done"), f.clock.now().addDays(-1), true);
        f.open();
        const struct {
            QPushButton* chip;
            bool completed;
            QStringList titles;
        } steps[] = {{f.screen->completedChip(), true, {"Done"}},
                     {f.screen->completedChip(), true, {"Done"}},
                     {f.screen->upcomingChip(), false, {"Ahead"}}};
        for (const auto& step : steps) {
            actOnChip(step.chip, action);
            QCOMPARE(f.screen->isShowingCompleted(), step.completed);
            QVERIFY(f.screen->completedChip()->isChecked() == step.completed &&
                    f.screen->upcomingChip()->isChecked() != step.completed);
            QCOMPARE(f.titles(), step.titles);
        }
    }

    void onlyCompletedEventsLeaveUpcomingEmpty() {
        ListFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("Done"), f.clock.now(), true);
        f.open();
        QVERIFY(f.screen->messageLabel()->isVisible());
        QCOMPARE(f.screen->messageLabel()->text(), QStringLiteral("No events yet.\nTap + to create one."));
        f.screen->showCompleted(true);
        QCOMPARE(f.titles(), (QStringList{"Done"}));
    }

    // What a sync brought (another device's change, a copy kept beside a record) shows at once.
    void aSyncShowsWhatItBrought() {
        ListFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("Dentist"), f.clock.now().addDays(1));
        f.open();
        QCOMPARE(f.titles(), (QStringList{"Dentist"}));
        TestSupport::run(
            f.db()->customStatement(QStringLiteral("UPDATE events SET title = 'Dentist at 3pm'")));
        f.seed(QStringLiteral("2"), QStringLiteral("Dentist (from another device)"),
               f.clock.now().addDays(1));
        QTRY_COMPARE(f.titles().size(), 2);
        QStringList titles = f.titles();
        titles.sort();
        QCOMPARE(titles, (QStringList{"Dentist (from another device)", "Dentist at 3pm"}));
    }

    // The longest title the editor makes (200 characters, here one unbroken word) stays on its
    // card: at most two lines, each within the card's text column, cut with "…"; the whole title
    // stays the card's tooltip.
    void aLongTitleStaysWithinItsCard() {
        ListFixture f;
        const QString title =
            QStringLiteral("Ev-") + QString(QStringLiteral("abcdefghij")).repeated(20).left(197);
        f.seed(QStringLiteral("1"), title, f.clock.now().addDays(1));
        f.open();
        EventCard* card = f.card(title);
        QVERIFY(card);
        const PlainTextLabel* label = card->titleLabel();
        QTRY_VERIFY(label->width() > 0);
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        QVERIFY2(lines.size() <= 2, qPrintable(label->text()));
        const QFontMetrics metrics(label->font());
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= label->contentsRect().width(), qPrintable(line));
        QVERIFY(label->text().endsWith(QStringLiteral("…")));
        QCOMPARE(label->toolTip(), title);
    }

    // A card is read in the interface language, what it is ("button") too.
    void aCardIsReadInTheInterfaceLanguage() {
        const auto english =
            qScopeGuard([] { TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en)); });
        TestSupport::run(LocaleSettings::current().setLocale(AppLocale::es));
        ListFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("Flight"), f.clock.now().addDays(1));
        f.open();
        EventCard* card = f.card(QStringLiteral("Flight"));
        QVERIFY(card);
        QCOMPARE(card->accessibleName(), QStringLiteral("Flight, ") + t().upcoming());
    }

    void anEmptyWorkspaceShowsTheEmptyState() {
        ListFixture f;
        f.open();
        QVERIFY(f.screen->emptyState()->isVisible());
        QTest::mouseClick(f.screen->addButton(), Qt::LeftButton);
        QCOMPARE(f.pushed, (QStringList{"/workspace/ws_1/event/add"}));
    }

    void deletingAsksFirstAndEditingOpensTheEditor() {
        ListFixture f;
        f.seed(QStringLiteral("e1"), QStringLiteral("Dentist"), f.clock.now().addDays(2));
        f.open();
        Q_EMIT f.card(QStringLiteral("Dentist"))->editRequested();
        QCOMPARE(f.pushed, (QStringList{"/workspace/ws_1/event/e1/edit"}));
        EventModel event = f.card(QStringLiteral("Dentist"))->event();
        TestSupport::run(f.screen->_deleteEvent(event));
        QCOMPARE(f.asked, (QStringList{"Dentist"}));
        QVERIFY(TestSupport::run(f.db()->getById<Event>(QStringLiteral("e1"))));
        f.answer = true;
        TestSupport::run(f.screen->_deleteEvent(event));
        QVERIFY(!TestSupport::run(f.db()->getById<Event>(QStringLiteral("e1"))));
        QTRY_VERIFY(f.screen->emptyState()->isVisible());
    }

    // A long list makes only the cards near the view; scrolling makes the others as they come.
    void aLongListBuildsOnlyTheCardsInView() {
        ListFixture f;
        const QDateTime now = f.clock.now();
        for (int i = 0; i < 400; ++i)
            f.seed(QString::number(i), QStringLiteral("Event %1").arg(i, 3, 10, QLatin1Char('0')),
                   now.addDays(i + 1));
        f.open();
        QTRY_VERIFY(!f.screen->cards().isEmpty());
        QVERIFY(f.screen->cards().size() < 60);
        QCOMPARE(f.titles().first(), QStringLiteral("Event 000"));
        QScrollArea* scroll = f.screen->scrollArea();
        QVERIFY(scroll->verticalScrollBar()->maximum() > 300 * 40);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTRY_VERIFY(f.card(QStringLiteral("Event 399")));
        QVERIFY(!f.card(QStringLiteral("Event 000")));
        QVERIFY(f.screen->cards().size() < 60);
        // The rows stack without overlapping, in list order.
        const QList<EntranceHost*> hosts = f.screen->hosts();
        for (qsizetype i = 1; i < hosts.size(); ++i)
            QVERIFY(hosts.at(i)->geometry().top() > hosts.at(i - 1)->geometry().bottom());
        QVERIFY(f.card(QStringLiteral("Event 399"))->isVisible());
    }

    void cardsComeInOncePerEvent() {
        QCOMPARE(EntranceHost::durationFor(0), 250);
        QCOMPARE(EntranceHost::durationFor(6), 490);
        QCOMPARE(EntranceHost::durationFor(7), 490);
        ListFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("A"), f.clock.now());
        f.open();
        QVERIFY(f.screen->hosts().first()->child()->graphicsEffect());
        QTRY_VERIFY(!f.screen->hosts().first()->child()->graphicsEffect());
        // A rebuild of the list shows the same event without animating it again.
        f.screen->showCompleted(true);
        f.screen->showCompleted(false);
        QVERIFY(!f.screen->hosts().first()->child()->graphicsEffect());
    }
};

TOLVANE_TEST_MAIN(EventListScreenTest)
#include "tst_event_list_screen.moc"
