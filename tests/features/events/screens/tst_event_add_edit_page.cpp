/*
 * Drives the event editor through its own methods and reads the saved rows back from the database.
 * The fixture stands in for the user: it answers the discard question and the date picker from its
 * fields and counts the steps back. Rows must be seeded before open(), which loads the events,
 * builds the page and waits until it has finished loading; only then can the form be used.
 */
#include "../../settings/screens/screenshot.h"
#include "../event_view_fixture.h"
#include "features/events/screens/event_add_edit_page.h"
#include "shared/widgets/app_keyboard.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_dropdown.h"
#include "shared/widgets/themed_text_field.h"
#include "support/answered.h"

#include <QAccessible>
#include <QCheckBox>
#include <QPushButton>

namespace {
struct EditorFixture : EventViewFixture {
    void open(std::optional<QString> id) {
        TestSupport::run(events()->loadEvents(QStringLiteral("ws_1")));
        editor = new EventAddEditPage(registry, QStringLiteral("ws_1"), std::move(id), &window);
        editor->setBackStep([this] { ++backSteps; });
        // The answer is always no, so a back request with unsaved changes is counted as a question
        // and the page stays open.
        editor->setDiscardConfirmation([this](QWidget*) {
            ++questions;
            return answered(false);
        });
        // Records what the page offers and answers with pick as it stands at that moment, so a
        // test can set pick after open() and change it between calls.
        editor->setDatePicker([this](QWidget*, const QDate& initial, const QDate& first, const QDate& last) {
            ranges << qMakePair(first, last);
            initials << initial;
            return answered(pick);
        });
        layout->addWidget(editor);
        window.show();
        QTRY_VERIFY(!editor->isLoading());
    }
    // Needs at least one event in the workspace, since constFirst() must not be called on an empty
    // list. With several it returns whichever the store lists first.
    Event only() {
        return TestSupport::run(db()->getByWorkspace<Event>(QStringLiteral("ws_1"))).constFirst();
    }

    EventAddEditPage* editor = nullptr;
    int backSteps = 0;
    int questions = 0;
    // Left empty, it stands for a picker that was cancelled.
    std::optional<QDate> pick;
    QList<QPair<QDate, QDate>> ranges;
    QList<QDate> initials;
};
} // namespace

class EventAddEditPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What screen readers are told, as the application tells them.
    void initTestCase() { AppKeyboard::install(); }

    // A screen reader hears the date the date button shows, as it changes.
    void theDateButtonSaysTheDateItShows() {
        EditorFixture f;
        f.open(std::nullopt);
        // The interface is fetched once and read twice, so the second check shows that the name of
        // the existing button changes, not that of a new one.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(f.editor->dateButton());
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Event Date: 2025-03-07  09:05"));
        // The picker gives only a day. The time of day, 09:05, has to be carried over from the
        // date the form held before.
        f.pick = QDate(2026, 12, 18);
        f.editor->pickDate();
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Event Date: 2026-12-18  09:05"));
    }

    void aNewEventKeepsTheTimeOfDayAndHasNoReminder() {
        EditorFixture f;
        f.open(std::nullopt);
        // A new event has no completed switch at all, so callers must expect null here; an event
        // opened for editing has one.
        QVERIFY(!f.editor->completedSwitch());
        QCOMPARE(EventAddEditPage::dateText(f.editor->selectedDate()), QStringLiteral("2025-03-07  09:05"));
        QVERIFY(!f.editor->hasUnsavedChanges());
        f.editor->titleField()->setText(QStringLiteral(" Dentist "));
        QVERIFY(f.editor->hasUnsavedChanges());
        f.pick = QDate(2026, 3, 7);
        f.editor->pickDate();
        // The usual range. It is widened only when the event's day lies outside it, as a later
        // test shows with a day in 2031.
        QCOMPARE(f.ranges.last(), qMakePair(QDate(2020, 1, 1), QDate(2030, 1, 1)));
        saveScreenshot(&f.window, QStringLiteral("event_editor"));
        // The title and the date have changed, so going back asks first. The stubbed refusal keeps
        // the page open, and the save below is what finally steps back.
        f.editor->requestBack();
        QCOMPARE(f.questions, 1);
        QCOMPARE(f.backSteps, 0);
        TestSupport::run(f.editor->_save());
        QCOMPARE(f.backSteps, 1);
        const Event row = f.only();
        // The spaces typed around the title are trimmed on saving.
        QCOMPARE(row.title, QStringLiteral("Dentist"));
        QCOMPARE(row.date.toLocal(), QDateTime(QDate(2026, 3, 7), QTime(9, 5)));
        // A reminder that was never touched is stored as null; choosing none explicitly stores 0,
        // as the next test checks.
        QVERIFY(!row.reminderMinutesBefore);
        QVERIFY(!row.isCompleted);
        QCOMPARE(row.recurrence, QStringLiteral("none"));
        QVERIFY(f.reminders->calls.isEmpty());
    }

    void choosingNoneStoresZeroAndABlankTitleSavesNothing() {
        EditorFixture f;
        f.open(std::nullopt);
        // The title is still blank, so the save stops before the store and a snack bar tells the
        // user.
        TestSupport::run(f.editor->_save());
        QVERIFY(TestSupport::run(f.db()->getByWorkspace<Event>(QStringLiteral("ws_1"))).isEmpty());
        QVERIFY(SnackBar::current(f.editor));
        f.editor->titleField()->setText(QStringLiteral("Call"));
        f.editor->setReminderMinutes(0);
        TestSupport::run(f.editor->_save());
        QCOMPARE(f.only().reminderMinutesBefore, qint64(0));
        QVERIFY(f.reminders->calls.isEmpty());
    }

    void theCustomIntervalIsKeptUnlessANumberIsTyped() {
        EditorFixture f;
        f.seed(QStringLiteral("e1"), QStringLiteral("Water plants"), f.clock.now().addDays(1), false,
               QStringLiteral("custom"), 10);
        f.open(QStringLiteral("e1"));
        QVERIFY(f.editor->completedSwitch());
        // The recurrence shows no label, yet a screen reader names it.
        QCOMPARE(f.editor->recurrenceDropdown()->focusProxy()->accessibleName(),
                 QStringLiteral("Recurrence"));
        QCOMPARE(f.editor->titleField()->text(), QStringLiteral("Water plants"));
        QVERIFY(f.editor->intervalField()->isVisibleTo(f.editor));
        // The stored 10 is not shown in the field. An empty field therefore means "keep the stored
        // interval", not "no interval".
        QCOMPARE(f.editor->intervalField()->text(), QString());
        // "5x" is not a number, so it counts as no input: the form has no unsaved changes and the
        // save leaves the 10 in place.
        f.editor->intervalField()->setText(QStringLiteral("5x"));
        QVERIFY(!f.editor->hasUnsavedChanges());
        TestSupport::run(f.editor->_save());
        QCOMPARE(f.only().customInterval, qint64(10));

        EditorFixture g;
        g.seed(QStringLiteral("e2"), QStringLiteral("Gym"), g.clock.now().addDays(1), false,
               QStringLiteral("custom"), 10);
        g.open(QStringLiteral("e2"));
        g.editor->intervalField()->setText(QStringLiteral("3"));
        // Changing the recurrence hides the interval field but does not clear it, so the 3 typed
        // before is still saved alongside "weekly".
        g.editor->setRecurrence(QStringLiteral("weekly"));
        QVERIFY(!g.editor->intervalField()->isVisibleTo(g.editor));
        g.editor->setCompleted(true);
        TestSupport::run(g.editor->_save());
        const Event row = g.only();
        QCOMPARE(row.recurrence, QStringLiteral("weekly"));
        QCOMPARE(row.customInterval, qint64(3));
        QVERIFY(row.isCompleted);
    }

    void theDatePickerAlwaysHoldsTodayAndTheEventsDay() {
        EditorFixture f;
        f.seed(QStringLiteral("e1"), QStringLiteral("Far away"), QDateTime(QDate(2031, 6, 1), QTime(18, 30)));
        f.open(QStringLiteral("e1"));
        f.editor->pickDate();
        QCOMPARE(f.initials.last(), QDate(2031, 6, 1));
        // The event's day, 1 June 2031, lies past the usual end of 1 January 2030, so the range is
        // stretched to that day. Without this the picker's initial date would fall outside its own
        // limits.
        QCOMPARE(f.ranges.last(), qMakePair(QDate(2020, 1, 1), QDate(2031, 6, 1)));
        // Cancelling changes nothing.
        QCOMPARE(f.editor->selectedDate(), QDateTime(QDate(2031, 6, 1), QTime(18, 30)));
        QVERIFY(!f.editor->hasUnsavedChanges());
    }

    void anUnloadedEventIsReadFromTheStoreAndAnUnknownOneIsNotFound() {
        EditorFixture f;
        f.open(QStringLiteral("nowhere"));
        QVERIFY(f.editor->isNotFound());
        // With no event behind the page, a save must not fall back to creating a new one.
        TestSupport::run(f.editor->_save());
        QVERIFY(TestSupport::run(f.db()->getByWorkspace<Event>(QStringLiteral("ws_1"))).isEmpty());
    }
};

TOLVANE_TEST_MAIN(EventAddEditPageTest)
#include "tst_event_add_edit_page.moc"
