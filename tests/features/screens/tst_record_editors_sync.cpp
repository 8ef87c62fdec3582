// The timing, summary, alarm and goal book editors against the sync. A pull that brings another
// device's change to the open record never lets the form's save write it over: a timing keeps
// the other version as a copy (and the user is told its name); the kinds merged field by field
// take it into the inputs the user left alone, and where the user changed the same field, the
// user's value stays and the user is told. A form without changes shows the pulled version, and
// a save after it writes back no older value.
#include "core/providers/selected_user_provider.h"
#include "features/alarms/providers/alarm_provider.h"
#include "features/alarms/screens/alarm_add_edit_page.h"
#include "features/alarms/screens/alarm_list_screen.h"
#include "features/alarms/widgets/alarm_tile.h"
#include "features/goals/providers/goal_provider.h"
#include "features/goals/screens/goal_add_edit_page.h"
#include "features/summaries/providers/summary_provider.h"
#include "features/summaries/screens/summary_add_edit_page.h"
#include "features/timings/providers/timing_provider.h"
#include "features/timings/screens/timing_add_edit_page.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_text_field.h"
#include "support/answered.h"
#include "support/settle.h"
#include "support/ui/pull_from_elsewhere.h"
#include "support/ui/view_fixture.h"

#include <QLineEdit>

namespace {
// The local id of the workspace. The fixture stores it with the server id 'srv-ws', so the editors
// are opened with this id while the records in wire form name the workspace as 'srv-ws'.
const QString ws = QStringLiteral("ws_1");

// One editor under test: its record as the server has it, the field the user types into, the
// field another device changes, and how the test reads and saves the form.
struct Subject {
    // The name the sync uses for the record's type, which may differ from the table's: a timing is
    // "calendar_timings" here and "timings" in SQL. Joined with the id it gives the key looked up
    // in the unsaved set, such as "calendar_timings/tm_1".
    QString kind;
    QString id;
    QString table;
    // The columns listed by contents(), the title first.
    QString columns;
    // The record in wire form, before the other device's change. Where it lacks the field under
    // pulledKey, as the alarm lacks its time, the test adds it before the pull.
    QJsonObject record;
    // The wire key that receives the pulled value. If it names the title, the pull hits the field
    // type() writes to, and the case is a conflict; any other key gives two separate changes.
    QString pulledKey;
    std::function<EditorPage*(Registry&, QWidget*)> open;
    // Writes the title in every subject, so the typed value is found first in each line of
    // contents().
    std::function<void(EditorPage*, const QString&)> type;
    // What the form shows of the field another device changes.
    std::function<QString(EditorPage*)> shown;
    // Returns the save as a task. The test has to run it to its end before it reads the table.
    std::function<QCoro::Task<>(EditorPage*)> save;
};

// Holds one stored record of each kind, so any subject can be opened without further seeding. The
// rows carry needs_push 0: at the start nothing typed here is waiting to go out, and the only
// local change in a test is the one the form makes.
struct Fixture : ViewFixture {
    Fixture()
        : ViewFixture(QSize(1000, 760)) {
        const auto user = registry.read(selectedUserIdProvider);
        registry.override(timingsProvider, new TimingsNotifier(db(), sync, user, signedInUser));
        registry.override(summariesProvider, new SummariesNotifier(db(), sync, user, signedInUser));
        registry.override(goalBooksProvider, new GoalBooksNotifier(db(), sync, user, signedInUser));
        registry.override(goalsProvider, new GoalsNotifier(db(), sync, user, signedInUser));
        registry.override(alarmsProvider, new AlarmsNotifier(db(), sync, user, signedInUser, [] {}));
        registry.read(selectedWorkspaceIdProvider)->set(ws);
        // The server id links the two sides: wire() writes 'srv-ws' as the workspace of each
        // pulled record, and contents() then looks for the rows under the local 'ws_1'.
        exec("INSERT INTO workspaces (id, server_id, name, icon, color, created_at, needs_push) "
             "VALUES ('ws_1', 'srv-ws', 'Home', 'home', '#000000', 1, 0)");
        // No description is stored, so the notes a test later sees in that field can only come
        // from the pull. Both time stamps, 1600000000, are older than the updated_at of 2025 that
        // wire() gives the pulled version.
        exec("INSERT INTO timings (id, server_id, user_id, workspace_id, date, title, color, time_start, "
             "time_stop, slotted, start_slot, end_slot, needs_push, created_at, updated_at) VALUES ('tm_1', "
             "'srv-t1', 'u1', 'ws_1', '2025-03-07', 'Standup', '4CAF50', '09:00:00', '10:30:00', 0, 0, 0, 0, "
             "1600000000, 1600000000)");
        // The description 'Wins' is there to be kept: in the conflict over the title, the stored
        // line must still end in it.
        exec("INSERT INTO summaries (id, server_id, user_id, workspace_id, title, importance, description, "
             "needs_push, created_at, updated_at) VALUES ('sm_1', 'srv-s1', 'u1', 'ws_1', 'Weekly review', "
             "'Standard', 'Wins', 0, 1600000000, 1600000000)");
        exec("INSERT INTO goal_books (id, server_id, user_id, workspace_id, title, needs_push, created_at, "
             "updated_at) VALUES ('gb_1', 'srv-g1', 'u1', 'ws_1', 'Reading', 0, 1600000000, 1600000000)");
        exec("INSERT INTO alarms (id, server_id, user_id, workspace_id, title, time, days_of_week, "
             "is_enabled, "
             "vibrate, snooze, needs_push, created_at, updated_at) VALUES ('al_1', 'srv-a1', 'u1', 'ws_1', "
             "'Wake up', '07:00', '1,2,3', 1, 1, 1, 0, 1600000000, 1600000000)");
    }

    // Runs the statement's task through the test support before returning, so the inserts of the
    // constructor happen one after the other.
    void exec(const char* sql) { TestSupport::run(db()->customStatement(QString::fromUtf8(sql))); }

    // Adds what all records share to the fields of one kind. The object is taken by value, so the
    // caller's stays as it was, and a shared key given by the caller is replaced. created_at is
    // the same moment as the 1600000000 in the seeded rows, while updated_at is years later.
    static QJsonObject wire(const QString& serverId, QJsonObject fields) {
        fields.insert(QStringLiteral("server_id"), serverId);
        fields.insert(QStringLiteral("workspace"), QStringLiteral("srv-ws"));
        fields.insert(QStringLiteral("user_id"), QStringLiteral("u1"));
        fields.insert(QStringLiteral("created_at"), QStringLiteral("2020-09-13T12:26:40Z"));
        fields.insert(QStringLiteral("updated_at"), QStringLiteral("2025-03-07T09:00:00Z"));
        return fields;
    }

    // Builds the subject for the name in a data row. The callbacks cast the page to the class that
    // open() of the same subject creates, so a page must only be passed to the subject that opened
    // it. A name that matches none of the comparisons gets the goal book, which is how "goal book"
    // is found.
    static Subject subject(const QString& name) {
        // The callbacks that use this helper capture it by value, because the returned subject
        // lives on after this function's locals are gone.
        const auto text = [](ThemedTextField* field) { return field->text(); };
        if (name == QLatin1String("timing"))
            return {QStringLiteral("calendar_timings"),
                    QStringLiteral("tm_1"),
                    QStringLiteral("timings"),
                    QStringLiteral("title, description"),
                    wire(QStringLiteral("srv-t1"), {{"date", "2025-03-07"},
                                                    {"title", "Standup"},
                                                    {"color", "4CAF50"},
                                                    {"time_start", "09:00:00"},
                                                    {"time_stop", "10:30:00"}}),
                    QStringLiteral("description"),
                    [](Registry& r, QWidget* parent) {
                        return new TimingAddEditPage(r, ws, QStringLiteral("tm_1"),
                                                     QStringLiteral("2025-03-07"), parent);
                    },
                    [](EditorPage* e, const QString& v) {
                        static_cast<TimingAddEditPage*>(e)->titleField()->setText(v);
                    },
                    [text](EditorPage* e) {
                        return text(static_cast<TimingAddEditPage*>(e)->descriptionField());
                    },
                    [](EditorPage* e) { return static_cast<TimingAddEditPage*>(e)->_save(); }};
        if (name == QLatin1String("summary"))
            return {QStringLiteral("calendar_summaries"),
                    QStringLiteral("sm_1"),
                    QStringLiteral("summaries"),
                    QStringLiteral("title, description"),
                    wire(QStringLiteral("srv-s1"), {{"title", "Weekly review"}, {"importance", "Standard"}}),
                    QStringLiteral("description"),
                    [](Registry& r, QWidget* parent) {
                        return new SummaryAddEditPage(r, ws, QStringLiteral("sm_1"), parent);
                    },
                    [](EditorPage* e, const QString& v) {
                        static_cast<SummaryAddEditPage*>(e)->titleField()->setText(v);
                    },
                    [text](EditorPage* e) {
                        return text(static_cast<SummaryAddEditPage*>(e)->descriptionField());
                    },
                    [](EditorPage* e) { return static_cast<SummaryAddEditPage*>(e)->_save(); }};
        // The same summary as above, but the pull changes the title, the field the user types
        // into. The record repeats the stored description 'Wins', so the title is the only
        // difference the pull brings.
        if (name == QLatin1String("summary title"))
            return {QStringLiteral("calendar_summaries"),
                    QStringLiteral("sm_1"),
                    QStringLiteral("summaries"),
                    QStringLiteral("title, description"),
                    wire(QStringLiteral("srv-s1"), {{"importance", "Standard"}, {"description", "Wins"}}),
                    QStringLiteral("title"),
                    [](Registry& r, QWidget* parent) {
                        return new SummaryAddEditPage(r, ws, QStringLiteral("sm_1"), parent);
                    },
                    [](EditorPage* e, const QString& v) {
                        static_cast<SummaryAddEditPage*>(e)->titleField()->setText(v);
                    },
                    [text](EditorPage* e) { return text(static_cast<SummaryAddEditPage*>(e)->titleField()); },
                    [](EditorPage* e) { return static_cast<SummaryAddEditPage*>(e)->_save(); }};
        if (name == QLatin1String("alarm"))
            return {QStringLiteral("alarms"),
                    QStringLiteral("al_1"),
                    QStringLiteral("alarms"),
                    QStringLiteral("title, time, days_of_week"),
                    wire(QStringLiteral("srv-a1"), {{"title", "Wake up"}, {"days_of_week", "1,2,3"}}),
                    QStringLiteral("time"),
                    [](Registry& r, QWidget* parent) {
                        return new AlarmAddEditPage(r, ws, QStringLiteral("al_1"), parent);
                    },
                    [](EditorPage* e, const QString& v) {
                        QLineEdit* title = static_cast<AlarmAddEditPage*>(e)->titleField();
                        // Selecting the old title first makes the first key replace it. Without
                        // this the typed "Get up" would be added to "Wake up". Here the text
                        // arrives as key presses, not through setText as in the other subjects.
                        title->selectAll();
                        QTest::keyClicks(title, v);
                    },
                    [](EditorPage* e) {
                        // The page holds a time, not a text, so it is formatted first and can be
                        // compared with the pulled "07:30".
                        return AlarmAddEditPage::timeText(static_cast<AlarmAddEditPage*>(e)->selectedTime());
                    },
                    [](EditorPage* e) { return static_cast<AlarmAddEditPage*>(e)->_save(); }};
        // The goal book: its title is all the form holds.
        return {QStringLiteral("goal_books"),
                QStringLiteral("gb_1"),
                QStringLiteral("goal_books"),
                QStringLiteral("title"),
                wire(QStringLiteral("srv-g1"), {}),
                QStringLiteral("title"),
                [](Registry& r, QWidget* parent) {
                    // The title is both typed and pulled here, so a typed value always meets the
                    // other device's in the same field.
                    return new GoalAddEditPage(r, ws, QStringLiteral("gb_1"), parent);
                },
                [](EditorPage* e, const QString& v) {
                    static_cast<GoalAddEditPage*>(e)->titleField()->setText(v);
                },
                [](EditorPage* e) { return static_cast<GoalAddEditPage*>(e)->titleField()->text(); },
                [](EditorPage* e) { return static_cast<GoalAddEditPage*>(e)->_save(); }};
    }

    // Returns the page only after its loading has been waited for, so that typing does not meet
    // inputs which the stored record has yet to fill. The window is the page's parent and owns it.
    EditorPage* open(const Subject& s) {
        EditorPage* editor = s.open(registry, &window);
        editor->setBackStep([] {});
        // The question whether to discard changes gets the answer false at once, so no dialog can
        // hold up the test, and the back step set above does nothing.
        editor->setDiscardConfirmation([](QWidget*) { return answered(false); });
        layout->addWidget(editor);
        window.show();
        // QTRY_VERIFY leaves the enclosing function with a plain return, which does not compile in
        // a function that returns a pointer. The lambda gives it a void function to leave; after a
        // timeout the test is marked failed, but open() still returns the page.
        [&] { QTRY_VERIFY(!editor->isLoading()); }();
        return editor;
    }

    // An empty result means that no bar is shown, or one without text, so a test can use isEmpty()
    // for "the user was told nothing".
    QString snack() {
        SnackBar* bar = SnackBar::current(&window);
        return bar ? bar->text() : QString();
    }

    // The listed columns of every row of the table, "|"-joined, sorted.
    QStringList contents(const Subject& s) {
        QStringList out;
        // Reads the database and not the provider, so it proves what was stored. All rows of the
        // workspace are read, which makes an extra copy visible as one more line. A null column
        // becomes an empty part: the seeded timing reads "Standup|".
        for (const SqlRow& row : TestSupport::run(
                 db()->customSelect(QStringLiteral("SELECT ") + s.columns + QStringLiteral(" FROM ") +
                                    s.table + QStringLiteral(" WHERE workspace_id = 'ws_1'")))) {
            QStringList values;
            for (int i = 0; i < row.size(); ++i)
                values << (row.at(i).isNull() ? QString() : row.at(i).toText());
            out << values.join(QLatin1Char('|'));
        }
        // Sorting makes the result independent of the order of the rows, but expected lists must
        // be sorted too: "Standup (from another device)" comes before "Standup at 10", since "("
        // sorts before "a".
        out.sort();
        return out;
    }
};
} // namespace

// The first test runs one sequence, of typing, pull, typing and save, over a table of cases; the
// second looks at the alarms list. Each run builds its own Fixture, so no record or unsaved mark
// passes from one case to the next.
class RecordEditorsSyncTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aPullAndTheFormKeepEveryEdit_data() {
        QTest::addColumn<QString>("editor");
        // Typed before the pull / after it (nothing when empty).
        QTest::addColumn<QString>("typedBefore");
        // The value put under the subject's pulledKey, so which field it belongs to depends on the
        // editor named in the row.
        QTest::addColumn<QString>("pulled");
        QTest::addColumn<QString>("typedAfter");
        // What the form shows of the field another device changed, once the pull is in.
        QTest::addColumn<QString>("shown");
        // A part of the notice the user is given (none expected when empty).
        QTest::addColumn<QString>("told");
        // All lines expected from contents() after the save. The whole list is compared, so a
        // missing row and an unexpected copy both fail the case.
        QTest::addColumn<QStringList>("stored");

        // The record takes the pulled version under the form, whose untouched inputs show it: the
        // save keeps both changes there, and the other version whole in the copy.
        QTest::newRow("timing, typed: the other version is a copy")
            << "timing"
            << "Standup at 10"
            << "Notes from Ana"
            << ""
            << "Notes from Ana"
            << "Standup (from another device)"
            << QStringList{"Standup (from another device)|Notes from Ana", "Standup at 10|Notes from Ana"};
        // With nothing typed before the pull there is nothing to keep apart, so one row is
        // expected and no notice. The title typed afterwards must be saved together with the
        // pulled notes.
        QTest::newRow("timing, untouched: shows the pulled version")
            << "timing"
            << ""
            << "Notes from Ana"
            << "Standup at 10"
            << "Notes from Ana"
            << "" << QStringList{"Standup at 10|Notes from Ana"};
        QTest::newRow("summary, typed: another field merges in")
            << "summary"
            << "Weekly review 12"
            << "Wins and misses"
            << ""
            << "Wins and misses"
            << "" << QStringList{"Weekly review 12|Wins and misses"};
        QTest::newRow("summary, untouched: shows the pulled version")
            << "summary"
            << ""
            << "Wins and misses"
            << "Weekly review 12"
            << "Wins and misses"
            << "" << QStringList{"Weekly review 12|Wins and misses"};
        // The typed title is expected three times: in the input, in the notice and in the table.
        // "Week in review" must not be stored, and "Wins" stays from the record.
        QTest::newRow("summary, same field: the user's stays, and is told")
            << "summary title"
            << "Weekly review 12"
            << "Week in review"
            << ""
            << "Weekly review 12"
            << "Weekly review 12" << QStringList{"Weekly review 12|Wins"};
        QTest::newRow("alarm, typed: another field merges in") << "alarm"
                                                               << "Get up"
                                                               << "07:30"
                                                               << ""
                                                               << "07:30"
                                                               << "" << QStringList{"Get up|07:30|1,2,3"};
        QTest::newRow("alarm, untouched: shows the pulled version")
            << "alarm"
            << ""
            << "07:30"
            << "Get up"
            << "07:30"
            << "" << QStringList{"Get up|07:30|1,2,3"};
        QTest::newRow("goal book, same field: the user's stays, and is told")
            << "goal book"
            << "Reading 2026"
            << "Books"
            << ""
            << "Reading 2026"
            << "Reading 2026" << QStringList{"Reading 2026"};
        // Nothing is typed at all, yet the form is saved. A form still holding the title it loaded
        // would write "Reading" back over "Books".
        QTest::newRow("goal book, untouched: a save keeps the pulled title") << "goal book"
                                                                             << ""
                                                                             << "Books"
                                                                             << ""
                                                                             << "Books"
                                                                             << "" << QStringList{"Books"};
    }

    void aPullAndTheFormKeepEveryEdit() {
        QFETCH(QString, editor);
        QFETCH(QString, typedBefore);
        QFETCH(QString, pulled);
        QFETCH(QString, typedAfter);
        QFETCH(QString, shown);
        QFETCH(QString, told);
        QFETCH(QStringList, stored);

        Fixture f;
        const Subject s = Fixture::subject(editor);
        EditorPage* page = f.open(s);
        // The form of the keys in the unsaved set: kind, slash, local id, for example
        // "calendar_timings/tm_1".
        const QString key = s.kind + QLatin1Char('/') + s.id;
        if (!typedBefore.isEmpty()) {
            s.type(page, typedBefore);
            QVERIFY(page->hasUnsavedChanges());
        }
        // Only a kind with copies asks the engine to leave the record under the form alone.
        QCOMPARE(f.sync->unsavedInEditor().contains(key),
                 !typedBefore.isEmpty() && s.kind == QLatin1String("calendar_timings"));

        // Works on a copy, as the subject is constant. insert() replaces the field if the record
        // has it and adds it otherwise.
        QJsonObject record = s.record;
        record.insert(s.pulledKey, pulled);
        pullFromElsewhere(f, s.kind, record, QStringLiteral("2025-03-07T09:00:01Z"));
        // Lets the work started by the pull finish. The check that no notice is shown does not
        // wait, so it means something only after this and after the form shows the expected value.
        TestSupport::settle(*f.db());
        QTRY_COMPARE(s.shown(page), shown);
        if (!told.isEmpty())
            QTRY_VERIFY2(f.snack().contains(told), qPrintable(f.snack()));
        else
            QVERIFY2(f.snack().isEmpty(), qPrintable(f.snack()));
        // The pull must change neither answer: taking a pulled value into an untouched input does
        // not count as an edit, and merging does not clear the mark of what the user typed.
        QCOMPARE(page->hasUnsavedChanges(), !typedBefore.isEmpty());

        if (!typedAfter.isEmpty())
            s.type(page, typedAfter);
        TestSupport::run(s.save(page));
        QCOMPARE(f.contents(s), stored);
        // The save must also release the record, or its key would stay in the set after the edits
        // are stored.
        QVERIFY(f.sync->unsavedInEditor().isEmpty());
    }

    // The alarms list shows what a pull changed without a reload by hand.
    void theAlarmsListShowsAPull() {
        Fixture f;
        auto* list = new AlarmListScreen(f.registry, ws, &f.window);
        f.layout->addWidget(list);
        f.window.show();
        // Waits for the tile of the one seeded alarm, so that the change below reaches a list that
        // is already filled.
        QTRY_COMPARE(list->tiles().size(), 1);
        QJsonObject record = Fixture::subject(QStringLiteral("alarm")).record;
        // The alarm subject's record has no time, since its own test supplies one. Here it gets
        // the stored 07:00, which leaves the title as the only change.
        record.insert(QStringLiteral("time"), QStringLiteral("07:00"));
        record.insert(QStringLiteral("title"), QStringLiteral("Get up"));
        pullFromElsewhere(f, QStringLiteral("alarms"), record, QStringLiteral("2025-03-07T09:00:01Z"));
        // Asks the list for its first tile on every try, so the test accepts an updated tile as
        // well as a new one in its place.
        QTRY_COMPARE(list->tiles().first()->alarm().title, QStringLiteral("Get up"));
    }
};

// The .moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
TOLVANE_TEST_MAIN(RecordEditorsSyncTest)
#include "tst_record_editors_sync.moc"
