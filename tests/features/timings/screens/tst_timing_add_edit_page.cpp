/*
 * Opens the timing editor in a window over a real store and notifier, works it through its fields,
 * swatches, time wheels and keys, and checks what gets saved and whether the page asks to be left.
 * A test builds an EditorFixture, calls open with or without an id, and waits for loading to end
 * before it touches the fields. Saving runs to its end inside save, so the store, the notifier's
 * list and the back-step count can be read on the next line. The validator schema is the one thing
 * shared between tests, so the test that replaces it puts the default back.
 */
#include "../../settings/screens/screenshot.h"
#include "core/managers/validator_manager.h"
#include "core/providers/title_bar_provider.h"
#include "features/timings/screens/timing_add_edit_page.h"
#include "shared/widgets/pro_color_picker.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_text_field.h"
#include "shared/widgets/time_picker.h"
#include "support/answered.h"
#include "support/settle.h"
#include "support/ui/chip_actions.h"
#include "timing_view_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSet>

namespace {
// Adds the editor to the timing fixture. The page has the fixture's window as its parent, which
// owns it, so the pointer here is not deleted. It is null until open is called.
struct EditorFixture : TimingViewFixture {
    // No id opens an empty editor for a new timing; an id opens that timing for editing, with the
    // date optional because the editor can take it from the stored row.
    TimingAddEditPage* open(std::optional<QString> id, std::optional<QString> date = std::nullopt) {
        editor =
            new TimingAddEditPage(registry, QStringLiteral("ws_1"), std::move(id), std::move(date), &window);
        // Counts the requests to leave in place of real navigation, so a test can tell a save or a
        // back that went through from one that was held up.
        editor->setBackStep([this] { ++backSteps; });
        layout->addWidget(editor);
        window.show();
        return editor;
    }
    // The timing is loaded asynchronously, and the fields may not be there before that: titleField
    // is null when no timing is found.
    void waitLoaded() { QTRY_VERIFY(!editor->isLoading()); }
    void save() { TestSupport::run(editor->_save()); }

    TimingAddEditPage* editor = nullptr;
    int backSteps = 0;
};
} // namespace

class TimingAddEditPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aNewTimingStartsBlueAndIsCreatedForItsDay() {
        EditorFixture f;
        f.open(std::nullopt, QStringLiteral("2025-03-09"));
        f.waitLoaded();
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("New Timing"));
        QCOMPARE(f.editor->saveButton()->text().endsWith(QStringLiteral("Create")), true);
        // The swatch at index 5 is the default blue, the 2196F3 found in the saved timing below.
        QCOMPARE(f.editor->markedSwatch(), 5);
        QVERIFY(f.editor->swatches().at(5)->isChecked());
        QCOMPARE(f.editor->swatches().size(), 19);
        QCOMPARE(f.editor->durationLabel()->text(), QStringLiteral("Duration: 00:00:00"));
        f.editor->setTimes(QStringLiteral("22:00:00"), QStringLiteral("01:30:00"));
        // The stop is earlier than the start, so it counts as the next day: two hours to midnight
        // plus one and a half makes 03:30.
        QCOMPARE(f.editor->durationLabel()->text(), QStringLiteral("Duration: 03:30:00"));
        // The spaces around the title and description are there to show that saving trims them.
        f.editor->titleField()->setText(QStringLiteral("  Deep work  "));
        f.editor->descriptionField()->setText(QStringLiteral(" focus "));
        f.save();
        QCOMPARE(f.backSteps, 1);
        const QList<TimingModel> day =
            f.timings()->timingsFor(QStringLiteral("ws_1"), QStringLiteral("2025-03-09"));
        // Read from the notifier without a load in this test, so the save must have refreshed the
        // day's list.
        QCOMPARE(day.size(), 1);
        QCOMPARE(day.first().title, QStringLiteral("Deep work"));
        QCOMPARE(day.first().description, QStringLiteral("focus"));
        QCOMPARE(day.first().color, QStringLiteral("2196F3"));
        QCOMPARE(day.first().timeStart, QStringLiteral("22:00:00"));
        QCOMPARE(day.first().timeStop, QStringLiteral("01:30:00"));
    }

    void anEditorOpenedByRouteReadsTheTimingFromTheStore() {
        EditorFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("2024-11-02"), true, 3, 5, QStringLiteral("Gym"));
        // A route has no date and the day was never loaded.
        f.open(QStringLiteral("1"));
        f.waitLoaded();
        QVERIFY(!f.editor->isNotFound());
        QCOMPARE(f.editor->titleField()->text(), QStringLiteral("Gym"));
        QCOMPARE(f.editor->date(), QStringLiteral("2024-11-02"));
        QCOMPARE(f.editor->timeStart(), QStringLiteral("09:00:00"));
        // Worked out from the seeded times, 09:00 to 10:30. Slots 3 to 5 would have given three
        // hours.
        QCOMPARE(f.editor->durationLabel()->text(), QStringLiteral("Duration: 01:30:00"));
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Edit Timing"));
        QVERIFY(f.editor->saveButton()->text().endsWith(QStringLiteral("Update")));
        // A stored colour marks no swatch, even the same green, and is written back unchanged.
        QVERIFY(!f.editor->markedSwatch());
        QCOMPARE(f.editor->selectedColor(), QColor(0x4C, 0xAF, 0x50));
        f.editor->titleField()->setText(QStringLiteral("Gym, legs"));
        f.save();
        const Timing row = *f.stored(QStringLiteral("1"));
        QCOMPARE(row.title, QStringLiteral("Gym, legs"));
        QCOMPARE(row.date, QStringLiteral("2024-11-02"));
        QCOMPARE(row.color, QStringLiteral("4CAF50"));
        // The stored slots (3-5) disagreed with the stored times; the editor showed 09:00-10:30
        // and saved them, so the timing now sits on those hours and both tell the same story.
        QVERIFY(row.slotted);
        QCOMPARE(row.timeStart, QStringLiteral("09:00:00"));
        QCOMPARE(row.timeStop, QStringLiteral("10:30:00"));
        QCOMPARE(row.startSlot, 9);
        // The stop at 10:30 reaches into hour 10, so that hour is included as the end slot.
        QCOMPARE(row.endSlot, 10);
        // Nothing new was created.
        QCOMPARE(TestSupport::run(f.db()->getByWorkspace<Timing>(QStringLiteral("ws_1"))).size(), 1);
    }

    void anIdThatExistsNowhereIsNotFound() {
        EditorFixture f;
        f.open(QStringLiteral("gone"));
        f.waitLoaded();
        QVERIFY(f.editor->isNotFound());
        // With no timing there is no form, so the save that follows has to cope with missing
        // fields and write nothing.
        QVERIFY(!f.editor->titleField());
        f.save();
        QVERIFY(TestSupport::run(f.db()->getByWorkspace<Timing>(QStringLiteral("ws_1"))).isEmpty());
        QCOMPARE(f.editor->findChild<QLabel*>()->text(), QStringLiteral("Timing not found."));
    }

    void blankTitlesSaveNothing() {
        EditorFixture f;
        f.open(std::nullopt);
        f.waitLoaded();
        // Spaces alone count as no title. The save ends quietly: no row, no step back and no
        // message, unlike the last test, where a configured schema supplies one.
        f.editor->titleField()->setText(QStringLiteral("   "));
        f.save();
        QCOMPARE(f.backSteps, 0);
        QVERIFY(TestSupport::run(f.db()->getByWorkspace<Timing>(QStringLiteral("ws_1"))).isEmpty());
        QVERIFY(!SnackBar::current(f.editor));
    }

    // A timing made with the keys alone: Tab reaches each wheel of the start and stop, digits
    // and arrows set them, and the saved timing holds what they show.
    void keysSetTheTimesThatAreSaved() {
        EditorFixture f;
        f.open(std::nullopt, QStringLiteral("2025-03-09"));
        f.waitLoaded();
        f.window.activateWindow();
        // Keyboard focus needs an active window; without one there may be no focus widget to send
        // the keys to.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.editor->titleField()->setText(QStringLiteral("Standup"));
        const QList<TimePickerColumn*> start = f.editor->startCard()->picker()->columns();
        const QList<TimePickerColumn*> stop = f.editor->stopCard()->picker()->columns();
        // Looks up the focus widget again for every key, because the wheels pass the focus on
        // while digits are typed.
        const auto keys = [](const QList<int>& pressed) {
            for (const int key : pressed)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        };
        start.first()->setFocus(Qt::TabFocusReason);
        keys({Qt::Key_0, Qt::Key_9, Qt::Key_1, Qt::Key_5});
        // Two digits fill a wheel and move on: 0 and 9 set the hour, 1 and 5 the minutes, and the
        // focus lands on the seconds without a Tab.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(start.last()));
        keys({Qt::Key_Tab});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(stop.first()));
        // 1 and 0 set the hour and move to the minutes, Down takes those to 59 without changing
        // the hour, Tab goes to the seconds and End sets 59. The stop is 10:59:59, which is
        // 01:44:59 after 09:15:00.
        keys({Qt::Key_1, Qt::Key_0, Qt::Key_Down, Qt::Key_Tab, Qt::Key_End});
        QCOMPARE(f.editor->durationLabel()->text(), QStringLiteral("Duration: 01:44:59"));
        f.save();
        QCOMPARE(f.backSteps, 1);
        const QList<TimingModel> day =
            f.timings()->timingsFor(QStringLiteral("ws_1"), QStringLiteral("2025-03-09"));
        QCOMPARE(day.size(), 1);
        QCOMPARE(day.first().timeStart, QStringLiteral("09:15:00"));
        QCOMPARE(day.first().timeStop, QStringLiteral("10:59:59"));
    }

    // Each of the timing colours is read by a name of its own, so a screen reader tells them apart.
    void everySwatchHasADistinctName() {
        EditorFixture f;
        f.open(std::nullopt);
        f.waitLoaded();
        // A set drops repeats, so if two swatches shared a name it would end up smaller than the
        // list of swatches.
        QSet<QString> names;
        for (QAbstractButton* swatch : f.editor->swatches())
            names.insert(QAccessible::queryAccessibleInterface(swatch)->text(QAccessible::Name));
        QCOMPARE(names.size(), f.editor->swatches().size());
    }

    void swatchesAndThePickerSetTheColour() {
        EditorFixture f;
        f.open(std::nullopt);
        f.waitLoaded();
        f.editor->swatches().at(0)->click();
        QCOMPARE(f.editor->selectedColor(), QColor(0xF4, 0x43, 0x36));
        QVERIFY(f.editor->swatches().at(0)->isChecked());
        QVERIFY(!f.editor->swatches().at(5)->isChecked());
        // A colour picked outside the swatches comes with no index, so no swatch stays marked
        // while the picker shows the new colour.
        f.editor->chooseColor(QColor(0x12, 0x34, 0x56), std::nullopt);
        QVERIFY(!f.editor->markedSwatch());
        QCOMPARE(f.editor->colorPicker()->color(), QColor(0x12, 0x34, 0x56));
        saveScreenshot(&f.window, QStringLiteral("timing_editor"));
    }

    // However a swatch is flipped, the swatch shown as chosen is the colour in use.
    void aSwatchIsChosenHoweverItIsFlipped_data() { addChipActionRows(); }
    void aSwatchIsChosenHoweverItIsFlipped() {
        QFETCH(ChipAction, action);
        EditorFixture f;
        f.open(std::nullopt);
        f.waitLoaded();
        // The second round acts on a swatch that is already chosen. A plain toggle would uncheck
        // it there and leave the colour in use with no mark.
        for (int round = 0; round < 2; ++round) {
            actOnChip(f.editor->swatches().at(0), action);
            QCOMPARE(f.editor->selectedColor(), QColor(0xF4, 0x43, 0x36));
            QCOMPARE(f.editor->markedSwatch(), std::optional<int>(0));
            QVERIFY(f.editor->swatches().at(0)->isChecked());
            QVERIFY(!f.editor->swatches().at(5)->isChecked());
        }
    }

    void leavingWithChangesAsksFirst() {
        EditorFixture f;
        f.open(std::nullopt);
        f.waitLoaded();
        bool answer = false;
        int asked = 0;
        // Stands in for the question dialog. It reads answer when it is called, so changing the
        // variable below changes the next reply.
        f.editor->setDiscardConfirmation([&](QWidget*) {
            ++asked;
            return answered(answer);
        });
        // Nothing typed: leaves without asking.
        f.editor->requestBack();
        QCOMPARE(asked, 0);
        QCOMPARE(f.backSteps, 1);
        f.editor->titleField()->setText(QStringLiteral("Draft"));
        f.editor->requestBack();
        QCOMPARE(asked, 1);
        // The reply was no, so the page stays and the count is still the 1 from the first, unasked
        // leave.
        QCOMPARE(f.backSteps, 1);
        answer = true;
        f.editor->requestBack();
        // The draft is still there, and with the reply now yes the second leave goes through.
        QCOMPARE(f.backSteps, 2);
    }

    void anInvalidTitleShowsTheConfiguredMessage() {
        QFile file(QStringLiteral(TOLVANE_SOURCE_ASSETS "/config/validators.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The schema is static and is set before the editor is built, so the page is checked
        // against the configured rules.
        ValidatorManager::setSchema(QJsonDocument::fromJson(file.readAll()).object());
        EditorFixture f;
        f.open(std::nullopt);
        f.waitLoaded();
        // Lets the store's pending work finish before the title is emptied and saved.
        TestSupport::settle(*f.db());
        f.editor->titleField()->setText(QString());
        f.save();
        QCOMPARE(f.backSteps, 0);
        // The refused save has to be visible: a message is up, the page has not been left and the
        // store is still empty.
        QVERIFY(SnackBar::current(f.editor));
        QVERIFY(TestSupport::run(f.db()->getByWorkspace<Timing>(QStringLiteral("ws_1"))).isEmpty());
        // Puts the default back, since the schema would otherwise stay in force for whatever runs
        // later in this process.
        ValidatorManager::setSchema(ValidatorManager::defaultSchema());
    }
};

TOLVANE_TEST_MAIN(TimingAddEditPageTest)
#include "tst_timing_add_edit_page.moc"
