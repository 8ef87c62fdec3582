// The event editor against the sync: a pull that changes the open event never lets the form's
// save overwrite the other device's version (it is kept as a copy and the user is told), and a
// form without changes shows the pulled version, so that a later save starts from it.
#include "../event_view_fixture.h"
#include "features/events/screens/event_add_edit_page.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_text_field.h"
#include "support/answered.h"
#include "support/settle.h"
#include "support/ui/pull_from_elsewhere.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Starts from a workspace and an event that the server already knows, with nothing waiting to be
// pushed. Any difference after a pull then comes from the pulled record or from the open form.
struct EditorFixture : EventViewFixture {
    EditorFixture() {
        // The workspace needs a row with a server id, because the pulled event names its workspace
        // as "srv-ws", not by the local "ws_1".
        TestSupport::run(db()->customStatement(QStringLiteral(
            "INSERT INTO workspaces (id, server_id, name, icon, color, created_at, needs_push) "
            "VALUES ('ws_1', 'srv-ws', 'Home', 'home', '#000000', 1, 0)")));
        seed(QStringLiteral("ev_1"), QStringLiteral("Dentist"), QDateTime(QDate(2025, 3, 9), QTime(15, 0)));
        // Sets the columns that seed() does not take. As Unix seconds, 1600000000 is 2020-09-13
        // 12:26:40 UTC, the created_at of the pulled record, whose updated_at in March 2025 is
        // therefore the later one.
        TestSupport::run(db()->customStatement(QStringLiteral(
            "UPDATE events SET server_id = 'srv-e1', description = 'bring X-rays', updated_at = 1600000000 "
            "WHERE id = 'ev_1'")));
    }

    void open() {
        TestSupport::run(events()->loadEvents(QStringLiteral("ws_1")));
        editor = new EventAddEditPage(registry, QStringLiteral("ws_1"), QStringLiteral("ev_1"), &window);
        // Does nothing, so the page stays in place after a save.
        editor->setBackStep([] {});
        editor->setDiscardConfirmation([](QWidget*) { return answered(false); });
        layout->addWidget(editor);
        window.show();
        QTRY_VERIFY(!editor->isLoading());
    }

    // Another device changed the event's description on the server; this is the pull that
    // brings it, and what the engine then publishes.
    PullReport pull(const QString& description) {
        // The server id "srv-e1" ties this record to the seeded row. The title stays "Dentist", so
        // the tests can tell the pulled version by its description and by the name given to a
        // copy.
        return pullFromElsewhere(*this, QStringLiteral("events"),
                                 QJsonObject{{"server_id", "srv-e1"},
                                             {"id", "ev_1"},
                                             {"workspace", "srv-ws"},
                                             {"title", "Dentist"},
                                             {"description", description},
                                             {"date", "2025-03-09T14:00:00Z"},
                                             {"recurrence", "none"},
                                             {"created_at", "2020-09-13T12:26:40Z"},
                                             {"updated_at", "2025-03-07T09:00:00Z"}},
                                 QStringLiteral("2025-03-07T09:00:01Z"));
    }

    // Gives an empty string while no snack bar is up, so a test can poll it until the message
    // appears.
    QString snack() {
        SnackBar* bar = SnackBar::current(&window);
        return bar ? bar->text() : QString();
    }

    // "title=description" of every event, sorted.
    QStringList contents() {
        QStringList out;
        for (const Event& e : TestSupport::run(db()->getByWorkspace<Event>(QStringLiteral("ws_1"))))
            out << e.title + QLatin1Char('=') + e.description.value_or(QString());
        // Sorting makes the comparison independent of the order in which the store returns the
        // rows.
        out.sort();
        return out;
    }

    EventAddEditPage* editor = nullptr;
};
} // namespace

class EventEditorSyncTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aPullNeverLetsTheFormOverwriteTheOtherVersion() {
        EditorFixture f;
        f.open();
        f.editor->titleField()->setText(QStringLiteral("Dentist at 3pm"));
        QVERIFY(f.editor->hasUnsavedChanges());
        // Typing into the form registers the open event as "events/ev_1" with the sync engine.
        // This is how a pull learns that the record has unsaved edits and must be kept apart.
        QVERIFY(f.sync->unsavedInEditor().contains(QStringLiteral("events/ev_1")));

        const PullReport report = f.pull(QStringLiteral("bring X-rays and the insurance card"));
        // The pulled version goes into a separate event with a marked title, leaving the row that
        // the form is editing as it was.
        QCOMPARE(report.copies, (QList<SyncRecordName>{{QStringLiteral("Event"),
                                                        QStringLiteral("Dentist (from another device)")}}));
        // Lets the work that follows the pull finish first, so that a reload of the form would
        // have had its chance to replace the typed title before it is checked.
        TestSupport::settle(*f.db());
        QCOMPARE(f.editor->titleField()->text(), QStringLiteral("Dentist at 3pm"));
        QTRY_VERIFY2(f.snack().contains(QStringLiteral("Dentist (from another device)")),
                     qPrintable(f.snack()));

        // The form saves over its own row with the description it loaded, "bring X-rays". The
        // other device's text survives only in the copy.
        TestSupport::run(f.editor->_save());
        // Both versions are kept, each once.
        QCOMPARE(
            f.contents(),
            (QStringList{QStringLiteral("Dentist (from another device)=bring X-rays and the insurance card"),
                         QStringLiteral("Dentist at 3pm=bring X-rays")}));
        // Saving also withdraws the registration; otherwise later pulls would still treat the
        // event as being edited.
        QVERIFY(f.sync->unsavedInEditor().isEmpty());
    }

    void withoutChangesThePulledVersionIsShownAndSavedOn() {
        EditorFixture f;
        f.open();
        // Nothing was typed, so the event is not registered as unsaved and the pull writes
        // straight into its row: one record written, no copy.
        const PullReport report = f.pull(QStringLiteral("bring X-rays and the insurance card"));
        QCOMPARE(report.written, 1);
        QVERIFY(report.copies.isEmpty());
        // The form catches up with the store only after the pull returns, hence the wait.
        QTRY_COMPARE(f.editor->descriptionField()->text(),
                     QStringLiteral("bring X-rays and the insurance card"));
        // Taking over the pulled text must also renew what the form compares against, or the new
        // description would count as the user's own change.
        QVERIFY(!f.editor->hasUnsavedChanges());
        QVERIFY(f.sync->unsavedInEditor().isEmpty());

        // A change made after the pull starts from the pulled version.
        f.editor->titleField()->setText(QStringLiteral("Dentist at 3pm"));
        TestSupport::run(f.editor->_save());
        // Only the title was typed. Had the form still held the description it loaded at first,
        // this save would have put "bring X-rays" back.
        QCOMPARE(f.contents(),
                 QStringList{QStringLiteral("Dentist at 3pm=bring X-rays and the insurance card")});
    }
};

TOLVANE_TEST_MAIN(EventEditorSyncTest)
#include "tst_event_editor_sync.moc"
