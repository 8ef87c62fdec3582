// Every record editor against the real sync engine, two homes on one account and the fake
// server: a form open on one device while the other device changes another field of the same
// record never writes that change over when it is saved; a form left with Discard after a pull
// kept what was typed leaves the server's version on its device; a list shows pulled records as
// soon as their pull commits.
#include "../events/event_reminders_spy.h"
#include "core/database/database_provider.h"
#include "core/platform/clipboard.h"
#include "core/platform/url_opener.h"
#include "core/providers/selected_user_provider.h"
#include "core/sync/sync_kinds.h"
#include "core/sync/sync_status_text.h"
#include "core/utils/spawn.h"
#include "features/events/providers/event_provider.h"
#include "features/events/screens/event_add_edit_page.h"
#include "features/notes/widgets/note_card.h"
#include "features/notes/widgets/notes_list.h"
#include "features/pages/providers/pages_provider.h"
#include "features/pages/screens/page_add_edit_page.h"
#include "features/pages/widgets/html_source_field.h"
#include "features/settings/providers/custom_theme_provider.h"
#include "features/settings/screens/theme_add_edit_page.h"
#include "features/summaries/providers/summary_provider.h"
#include "features/summaries/screens/summary_add_edit_page.h"
#include "features/timelines/providers/timeline_provider.h"
#include "features/timelines/screens/timeline_add_edit_page.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/workspace_add_edit_page.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_text_field.h"
#include "support/answered.h"
#include "support/fake_platform.h"
#include "support/settle.h"
#include "support/sync_device.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
const QString kUser = QStringLiteral("ann");
const QString kPassword = QStringLiteral("pw");

// Two homes of one user; the editors run on home A, over its store and engine.
struct Homes {
    Homes() {
        twoHomesOnOneAccount(server, a, b, kUser, kPassword);
        registry = std::make_unique<Registry>();
        a->lendTo(*registry);
        registry->read(selectedWorkspaceIdProvider)->set(workspaceOn(*a));
        const auto user = registry->read(selectedUserIdProvider);
        const QString userId = server->user(kUser)->id;
        const auto signedIn = [userId]() -> std::optional<QString> { return userId; };
        registry->override<UrlOpener>(urlOpenerProvider, new FakeUrlOpener);
        registry->override<Clipboard>(clipboardProvider, new FakeClipboard);
        registry->override(pagesProvider, new PagesNotifier(&a->db(), &a->engine(), user, signedIn));
        auto* reminders = new EventRemindersSpy;
        registry->override<EventReminders>(eventRemindersProvider, reminders);
        registry->override(eventsProvider,
                           new EventsNotifier(&a->db(), &a->engine(), reminders, user, signedIn));
        window.resize(1000, 760);
        layout = new QVBoxLayout(&window);
    }
    ~Homes() {
        delete editor;
        a->settle();
        registry.reset();
    }

    static QString text(SyncDevice& device, const QString& sql, const QList<SqlValue>& args = {}) {
        const QList<SqlRow> rows = TestSupport::run(device.db().customSelect(sql, args));
        return rows.isEmpty() || rows.first().at(0).isNull() ? QString() : rows.first().at(0).toText();
    }
    static QString workspaceOn(SyncDevice& device) {
        return text(device, QStringLiteral("SELECT id FROM workspaces ORDER BY created_at LIMIT 1"));
    }
    QString serverIdOf(const QString& table, const QString& localId) {
        return text(*a, QStringLiteral("SELECT server_id FROM \"%1\" WHERE id = ?").arg(table),
                    {SqlValue(localId)});
    }
    // One column of the record on a device, found by its server id.
    static QString column(SyncDevice& device, const QString& table, const QString& column,
                          const QString& serverId) {
        return text(device,
                    QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE server_id = ?").arg(column, table),
                    {SqlValue(serverId)});
    }
    // One field of the server's record, as a text ("1"/"0" for flags).
    QString onServer(const QString& kind, const QString& key, const QString& serverId) {
        for (const QJsonObject& r : server->sync().records(kind)) {
            if (r.value(QStringLiteral("server_id")).toString() != serverId)
                continue;
            const QJsonValue v = r.value(key);
            return v.isBool() ? (v.toBool() ? QStringLiteral("1") : QStringLiteral("0")) : v.toString();
        }
        return QStringLiteral("<missing>");
    }
    // Another device changes one column of the record and syncs.
    void changeOnB(const QString& table, const QString& column, const QString& value,
                   const QString& serverId) {
        b->exec(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?, needs_push = 1, updated_at = updated_at + 5 "
                               "WHERE server_id = ?")
                    .arg(table, column),
                {SqlValue(value), SqlValue(serverId)});
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
    }
    QString snack() {
        SnackBar* bar = SnackBar::current(&window);
        return bar ? bar->text() : QString();
    }
    EditorPage* show(EditorPage* page) {
        editor = page;
        // Left, the editor goes from view, as the navigator takes it away.
        editor->setBackStep([page = QPointer<EditorPage>(page)] {
            if (page)
                page->hide();
        });
        layout->addWidget(editor);
        window.show();
        [&] { QTRY_VERIFY(!editor->isLoading()); }();
        return editor;
    }

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<SyncDevice> a;
    std::unique_ptr<SyncDevice> b;
    std::unique_ptr<Registry> registry;
    QWidget window;
    QVBoxLayout* layout = nullptr;
    QPointer<EditorPage> editor;
};

// One editor of a kind merged field by field: the field the user types into and the one the
// other device changes.
struct Form {
    QString kind;
    QString table;
    QString typedColumn;
    QString pulledColumn;
    QString pulledValue;
    // Makes the record on home A; returns its local id.
    std::function<QString(Homes&)> create;
    std::function<EditorPage*(Homes&, const QString& id)> open;
    std::function<void(EditorPage*, const QString&)> type;
    // What the form shows of the field the other device changed.
    std::function<QString(EditorPage*)> shown;
    std::function<void(EditorPage*)> save;
};

Form form(const QString& name) {
    const auto saveTask = [](auto* page) { TestSupport::run(page->_save()); };
    if (name == QLatin1String("workspace"))
        return {
            QStringLiteral("workspaces"),
            QStringLiteral("workspaces"),
            QStringLiteral("name"),
            QStringLiteral("description"),
            QStringLiteral("Trips and tickets"),
            [](Homes& h) {
                return TestSupport::run(
                    h.registry->read(workspaceListProvider)
                        ->createWorkspace(QStringLiteral("Travel"), QStringLiteral("#112233"),
                                          QStringLiteral("Trips"), QStringLiteral("x"), false));
            },
            [](Homes& h, const QString& id) {
                return h.show(new WorkspaceAddEditPage(*h.registry, id, &h.window));
            },
            [](EditorPage* e, const QString& v) {
                static_cast<WorkspaceAddEditPage*>(e)->nameField()->setText(v);
            },
            [](EditorPage* e) { return static_cast<WorkspaceAddEditPage*>(e)->descriptionField()->text(); },
            [](EditorPage* e) {
                static_cast<WorkspaceAddEditPage*>(e)->save();
                QTRY_VERIFY(!e->isSaving());
            }};
    if (name == QLatin1String("timeline"))
        return {
            QStringLiteral("calendar_timelines"),
            QStringLiteral("timelines"),
            QStringLiteral("title"),
            QStringLiteral("description"),
            QStringLiteral("Chapter two"),
            [](Homes& h) {
                return TestSupport::run(
                    h.registry->read(timelineProvider)
                        ->addTimeline({QStringLiteral("Thesis"), QString(), QStringLiteral("Chapter one"),
                                       QStringLiteral("01:00:00"), Homes::workspaceOn(*h.a)}));
            },
            [](Homes& h, const QString& id) {
                return h.show(new TimelineAddEditPage(*h.registry, Homes::workspaceOn(*h.a), id, &h.window));
            },
            [](EditorPage* e, const QString& v) {
                static_cast<TimelineAddEditPage*>(e)->titleField()->setText(v);
            },
            [](EditorPage* e) { return static_cast<TimelineAddEditPage*>(e)->descriptionField()->text(); },
            [saveTask](EditorPage* e) { saveTask(static_cast<TimelineAddEditPage*>(e)); }};
    if (name == QLatin1String("summary"))
        return {QStringLiteral("calendar_summaries"),
                QStringLiteral("summaries"),
                QStringLiteral("title"),
                QStringLiteral("description"),
                QStringLiteral("Wins and misses"),
                [](Homes& h) {
                    return TestSupport::run(
                        h.registry->read(summariesProvider)
                            ->addSummary({QStringLiteral("Weekly review"), QStringLiteral("Standard"),
                                          QStringLiteral("Wins"), Homes::workspaceOn(*h.a)}));
                },
                [](Homes& h, const QString& id) {
                    return h.show(
                        new SummaryAddEditPage(*h.registry, Homes::workspaceOn(*h.a), id, &h.window));
                },
                [](EditorPage* e, const QString& v) {
                    static_cast<SummaryAddEditPage*>(e)->titleField()->setText(v);
                },
                [](EditorPage* e) { return static_cast<SummaryAddEditPage*>(e)->descriptionField()->text(); },
                [saveTask](EditorPage* e) { saveTask(static_cast<SummaryAddEditPage*>(e)); }};
    // The custom theme: the user renames it while the other device makes it dark.
    return {
        QStringLiteral("custom_themes"),
        QStringLiteral("custom_themes"),
        QStringLiteral("name"),
        QStringLiteral("is_dark"),
        QStringLiteral("1"),
        [](Homes& h) {
            return TestSupport::run(
                h.registry->read(customThemesProvider)
                    ->addCustomTheme(QStringLiteral("Dusk"), defaultCustomThemeColors(), false));
        },
        [](Homes& h, const QString& id) {
            std::optional<CustomThemeModel> theme;
            for (const CustomThemeModel& t : h.registry->read(customThemesProvider)->state()) {
                if (t.id == id)
                    theme = t;
            }
            return h.show(new ThemeAddEditPage(*h.registry, theme, &h.window));
        },
        [](EditorPage* e, const QString& v) { static_cast<ThemeAddEditPage*>(e)->nameField()->setText(v); },
        [](EditorPage* e) {
            return static_cast<ThemeAddEditPage*>(e)->isDark() ? QStringLiteral("1") : QStringLiteral("0");
        },
        [](EditorPage* e) { TestSupport::run(static_cast<ThemeAddEditPage*>(e)->save()); }};
}
// The form's record made on home A and synced to the server and home B: its local id on A and
// its server id.
std::pair<QString, QString> sharedRecord(Homes& h, const Form& f) {
    const QString id = f.create(h);
    h.a->settle();
    [&] { QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done); }();
    const QString serverId = h.serverIdOf(f.table, id);
    [&] { QVERIFY(!serverId.isEmpty()); }();
    [&] { QCOMPARE(h.b->sync().kind, SyncOutcome::Kind::Done); }();
    return {id, serverId};
}

// Saved on home A, and synced to the server and on to home B.
void saveAndSyncBoth(Homes& h, const Form& f, EditorPage* page) {
    f.save(page);
    h.a->settle();
    [&] { QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done); }();
    [&] { QCOMPARE(h.b->sync().kind, SyncOutcome::Kind::Done); }();
}

// What A typed and what B changed, both on the server and in both stores.
void keptBothEverywhere(Homes& h, const Form& f, const QString& serverId) {
    const QStringList both{QStringLiteral("Typed on A"), f.pulledValue};
    QCOMPARE((QStringList{h.onServer(f.kind, f.typedColumn, serverId),
                          h.onServer(f.kind, f.pulledColumn, serverId)}),
             both);
    for (SyncDevice* device : {h.a.get(), h.b.get()})
        QCOMPARE((QStringList{Homes::column(*device, f.table, f.typedColumn, serverId),
                              Homes::column(*device, f.table, f.pulledColumn, serverId)}),
                 both);
}

// The editor goes as it goes when the program ends (SIGTERM): what the user left undecided is
// kept as its draft, which reaches the store before anything asked of it afterwards.
void keepDraft(Homes& h) {
    h.editor->leaveUnasked();
    delete h.editor;
}

// The draft home A kept last, as the store holds it.
QJsonObject lastDraft(Homes& h) {
    const QString text = Homes::text(
        *h.a, QStringLiteral("SELECT \"draft\" FROM \"editor_drafts\" ORDER BY \"seq\" DESC LIMIT 1"));
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QStringList draftPlacesOn(SyncDevice& device) {
    QStringList places;
    for (const SqlRow& row : TestSupport::run(device.db().customSelect(
             QStringLiteral("SELECT \"place\" FROM \"editor_drafts\" ORDER BY \"seq\""))))
        places << row.at(0).toText();
    return places;
}

// An event of home A that the server and home B have too; its local id on A and its server id.
std::pair<QString, QString> sharedEvent(Homes& h) {
    const QString id = QStringLiteral("ev_dentist");
    h.a->exec(QStringLiteral("INSERT INTO events (id, user_id, workspace_id, title, description, date, "
                             "recurrence, is_completed, created_at, updated_at, needs_push) VALUES (?, ?, ?, "
                             "'Dentist', 'bring X-rays', 1741532400, 'none', 0, 1600000000, 1600000000, 1)"),
              {SqlValue(id), SqlValue(h.server->user(kUser)->id), SqlValue(Homes::workspaceOn(*h.a))});
    [&] { QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done); }();
    [&] { QCOMPARE(h.b->sync().kind, SyncOutcome::Kind::Done); }();
    return {id, h.serverIdOf(QStringLiteral("events"), id)};
}

} // namespace

class EditorFormsSyncTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A note another device made shows in the list as soon as the pull that brings it commits,
    // while the rest of the cycle (its push, which the server holds here) still runs.
    void aPulledNoteShowsInTheListBeforeTheCycleEnds() {
        Homes h;
        auto* list = new NotesList(*h.registry, &h.window);
        h.layout->addWidget(list);
        h.window.show();
        QTRY_VERIFY(list->messageLabel()->isVisible());
        h.b->exec(
            QStringLiteral("INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at) "
                           "VALUES ('n_b', ?, 'From B', 'hello', '', 1)"),
            {SqlValue(Homes::workspaceOn(*h.b))});
        QCOMPARE(h.b->sync().kind, SyncOutcome::Kind::Done);
        // An edit here of a record the server has: the cycle pulls before it pushes.
        h.a->exec(QStringLiteral("UPDATE workspaces SET description = 'edited here', needs_push = 1"));
        h.server->hold(QStringLiteral("POST"), QStringLiteral("sync/push/"));
        spawn(h.a->engine().syncNow(), QStringLiteral("test.cycle"));
        QTRY_COMPARE(list->visibleCards().size(), 1);
        // The push may still be on its way on a busy machine; held, the cycle cannot end.
        QTRY_COMPARE(h.server->heldCount(), 1);
        QCOMPARE(h.a->engine().syncState().phase, SyncPhase::syncing);
        QVERIFY(h.server->releaseHeld());
        h.a->settle();
        QCOMPARE(h.a->engine().syncState().phase, SyncPhase::success);
        delete list;
    }

    void aFormSavedAfterAPullKeepsTheOtherDevicesChange_data() {
        QTest::addColumn<QString>("editor");
        for (const char* name : {"workspace", "timeline", "summary", "custom theme"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // Home A's form is open and typed in; home B changes another field of the record and syncs;
    // A's sync brings it into the row and the form; A's save then keeps both changes, on the
    // server and on both homes.
    void aFormSavedAfterAPullKeepsTheOtherDevicesChange() {
        QFETCH(QString, editor);
        Homes h;
        const Form f = form(editor);
        const auto [id, serverId] = sharedRecord(h, f);

        EditorPage* page = f.open(h, id);
        f.type(page, QStringLiteral("Typed on A"));
        QVERIFY(page->hasUnsavedChanges() || editor == QLatin1String("custom theme"));
        h.changeOnB(f.table, f.pulledColumn, f.pulledValue, serverId);
        QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done);
        // The form shows what the other device changed, and keeps what was typed.
        QTRY_COMPARE(f.shown(page), f.pulledValue);
        saveAndSyncBoth(h, f, page);

        keptBothEverywhere(h, f, serverId);
    }

    void aSaveAskedForAsAPullLandsKeepsTheOtherDevicesChange_data() {
        aFormSavedAfterAPullKeepsTheOtherDevicesChange_data();
    }

    // As above, but the user presses Save right as the pull's write reaches the screen, before
    // the form could show it: the save waits for the form to show the stored record, then writes.
    void aSaveAskedForAsAPullLandsKeepsTheOtherDevicesChange() {
        QFETCH(QString, editor);
        Homes h;
        const Form f = form(editor);
        const auto [id, serverId] = sharedRecord(h, f);

        EditorPage* page = f.open(h, id);
        f.type(page, QStringLiteral("Typed on A"));
        h.changeOnB(f.table, f.pulledColumn, f.pulledValue, serverId);
        const TableMask table = tableBit(SyncKinds::byTypeKey(f.kind)->table);
        bool pressed = false;
        connect(&h.a->db(), &AppDatabase::tablesChanged, page, [&, page](TableMask changed) {
            if (!(changed & table) || pressed)
                return;
            pressed = true;
            // The next thing the window does.
            QMetaObject::invokeMethod(
                page, [&f, page] { f.save(page); }, Qt::QueuedConnection);
        });
        QSignalSpy saved(page, &EditorPage::saved);
        QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done);
        QTRY_COMPARE(saved.count(), 1);
        QVERIFY(pressed);
        h.a->settle();
        QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(h.b->sync().kind, SyncOutcome::Kind::Done);

        keptBothEverywhere(h, f, serverId);
    }

    void aRestoredDraftLeavesTheOtherDevicesChange_data() {
        QTest::addColumn<QString>("editor");
        // Whether home B's change reaches home A after the draft was kept, or while the form was
        // still open (the form then showed it before the draft was kept).
        QTest::addColumn<bool>("pulledUnderTheForm");
        for (const char* name : {"workspace", "timeline", "summary"}) {
            QTest::addRow("%s, changed elsewhere after the draft", name)
                << QString::fromLatin1(name) << false;
            QTest::addRow("%s, changed elsewhere under the form", name) << QString::fromLatin1(name) << true;
        }
    }

    // Home A's form is typed in and goes with the program's end, keeping a draft; home B changes
    // another field of the record. The draft holds the field typed (and what it held before)
    // only; opened again on A, it shows over the record as it is now, so B's change stays, and a
    // save keeps both, on the server and on both homes.
    void aRestoredDraftLeavesTheOtherDevicesChange() {
        QFETCH(QString, editor);
        QFETCH(bool, pulledUnderTheForm);
        Homes h;
        const Form f = form(editor);
        const auto [id, serverId] = sharedRecord(h, f);
        const QString typedBefore = Homes::column(*h.a, f.table, f.typedColumn, serverId);

        EditorPage* page = f.open(h, id);
        f.type(page, QStringLiteral("Typed on A"));
        if (pulledUnderTheForm) {
            h.changeOnB(f.table, f.pulledColumn, f.pulledValue, serverId);
            QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done);
            QTRY_COMPARE(f.shown(page), f.pulledValue);
        }
        keepDraft(h);
        const QJsonObject draft = lastDraft(h);
        QCOMPARE(draft.value(QStringLiteral("changed")).toObject(),
                 (QJsonObject{{f.typedColumn, QStringLiteral("Typed on A")}}));
        QCOMPARE(draft.value(QStringLiteral("from")).toObject(), (QJsonObject{{f.typedColumn, typedBefore}}));
        if (!pulledUnderTheForm) {
            h.changeOnB(f.table, f.pulledColumn, f.pulledValue, serverId);
            QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done);
        }

        page = f.open(h, id);
        QTRY_VERIFY(page->hasUnsavedChanges());
        QCOMPARE(f.shown(page), f.pulledValue);
        QCOMPARE(h.snack(), t().draftRestored());
        saveAndSyncBoth(h, f, page);
        keptBothEverywhere(h, f, serverId);
        QCOMPARE(draftPlacesOn(*h.a), QStringList());
    }

    void aDraftOfAFieldChangedElsewhereTooIsTold_data() {
        QTest::addColumn<QString>("editor");
        // A draft of the version before, which held every input and not what they were changed
        // from, is read too: each input that differs from the record now is told the same way.
        QTest::addColumn<bool>("earlierDraft");
        QTest::newRow("workspace") << QStringLiteral("workspace") << false;
        QTest::newRow("summary") << QStringLiteral("summary") << false;
        QTest::newRow("workspace, a draft of the version before") << QStringLiteral("workspace") << true;
    }

    // The draft changed a field that home B changed too: as a pull does while the form is open,
    // the form keeps the user's value and says which value it replaces on saving.
    void aDraftOfAFieldChangedElsewhereTooIsTold() {
        QFETCH(QString, editor);
        QFETCH(bool, earlierDraft);
        Homes h;
        const Form f = form(editor);
        const auto [id, serverId] = sharedRecord(h, f);
        const auto description = [&f](EditorPage* page) {
            return f.kind == QLatin1String("workspaces")
                       ? static_cast<WorkspaceAddEditPage*>(page)->descriptionField()
                       : static_cast<SummaryAddEditPage*>(page)->descriptionField();
        };

        EditorPage* page = f.open(h, id);
        description(page)->setText(QStringLiteral("Typed on A"));
        keepDraft(h);
        if (earlierDraft) {
            // As the version before kept it: every input by name.
            const QJsonObject form = lastDraft(h).value(QStringLiteral("form")).toObject();
            QVERIFY(!form.isEmpty());
            h.a->exec(QStringLiteral("UPDATE \"editor_drafts\" SET \"draft\" = ?"),
                      {SqlValue(QString::fromUtf8(QJsonDocument(form).toJson(QJsonDocument::Compact)))});
        }
        h.changeOnB(f.table, f.pulledColumn, f.pulledValue, serverId);
        QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done);

        page = f.open(h, id);
        QTRY_VERIFY(page->hasUnsavedChanges());
        QCOMPARE(description(page)->text(), QStringLiteral("Typed on A"));
        const QString told = t().syncFormKeepsYourValue(
            SyncStatusText::fieldName(f.pulledColumn),
            SyncStatusText::fieldValue(f.pulledColumn, f.pulledValue),
            SyncStatusText::fieldValue(f.pulledColumn, QStringLiteral("Typed on A")));
        QVERIFY2(h.snack().contains(told), qPrintable(h.snack()));
        // Nothing else of the record moved back.
        f.save(page);
        h.a->settle();
        QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(h.onServer(f.kind, f.pulledColumn, serverId), QStringLiteral("Typed on A"));
        QCOMPARE(h.onServer(f.kind, f.typedColumn, serverId),
                 Homes::column(*h.b, f.table, f.typedColumn, serverId));
    }

    void aDraftOfAKindKeptTwice_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("save");
        QTest::newRow("another field than elsewhere") << QStringLiteral("title") << true;
        QTest::newRow("the field changed elsewhere, saved") << QStringLiteral("description") << true;
        QTest::newRow("the field changed elsewhere, discarded") << QStringLiteral("description") << false;
    }

    // An event's draft over home B's change: B's change of another field stays; where B changed
    // the field the draft changed, both versions are kept as the engine keeps them, the record as
    // it is now beside the form as a copy, named to the user. Saved, the record holds the draft's
    // text and the copy B's; discarded, the copy goes and the record holds B's version.
    void aDraftOfAKindKeptTwice() {
        QFETCH(QString, typed);
        QFETCH(bool, save);
        Homes h;
        const auto [id, serverId] = sharedEvent(h);
        const QString ws = Homes::workspaceOn(*h.a);
        const bool clash = typed == QLatin1String("description");
        const QString mine = clash ? QStringLiteral("bring the forms") : QStringLiteral("Dentist at 3");

        auto* form =
            static_cast<EventAddEditPage*>(h.show(new EventAddEditPage(*h.registry, ws, id, &h.window)));
        (clash ? form->descriptionField() : form->titleField())->setText(mine);
        QVERIFY(form->hasUnsavedChanges());
        keepDraft(h);
        h.changeOnB(QStringLiteral("events"), QStringLiteral("description"), QStringLiteral("bring the card"),
                    serverId);
        QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done);

        form = static_cast<EventAddEditPage*>(h.show(new EventAddEditPage(*h.registry, ws, id, &h.window)));
        QTRY_VERIFY(form->hasUnsavedChanges());
        const QString copyTitle = QStringLiteral("Dentist (from another device)");
        const QString copies =
            QStringLiteral("SELECT COUNT(*) FROM events WHERE title = '%1'").arg(copyTitle);
        if (clash) {
            QCOMPARE(form->descriptionField()->text(), mine);
            QTRY_COMPARE(h.a->scalar(copies), 1);
            QTRY_VERIFY2(h.snack().contains(copyTitle), qPrintable(h.snack()));
            QCOMPARE(h.text(*h.a, QStringLiteral("SELECT description FROM events WHERE title = ?"),
                            {SqlValue(copyTitle)}),
                     QStringLiteral("bring the card"));
        } else {
            QCOMPARE(form->titleField()->text(), mine);
            QCOMPARE(form->descriptionField()->text(), QStringLiteral("bring the card"));
            QCOMPARE(h.a->scalar(copies), 0);
        }
        if (save) {
            TestSupport::run(form->_save());
        } else {
            form->setDiscardConfirmation([](QWidget*) { return answered(true); });
            form->requestBack();
            delete h.editor;
        }
        h.a->settle();
        QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(h.b->sync().kind, SyncOutcome::Kind::Done);
        const QString description = !save   ? QStringLiteral("bring the card")
                                    : clash ? mine
                                            : QStringLiteral("bring the card");
        for (SyncDevice* device : {h.a.get(), h.b.get()}) {
            QCOMPARE(
                Homes::column(*device, QStringLiteral("events"), QStringLiteral("description"), serverId),
                description);
            QCOMPARE(Homes::column(*device, QStringLiteral("events"), QStringLiteral("title"), serverId),
                     save && !clash ? mine : QStringLiteral("Dentist"));
            QCOMPARE(device->scalar(copies), clash && save ? 1 : 0);
        }
        QCOMPARE(draftPlacesOn(*h.a), QStringList());
    }

    // Home B deletes an event while home A keeps a draft of it. When A's editor finds the event
    // gone, the draft becomes the draft of a new event, said once; the new event's editor shows
    // what was typed, and the deleted event is not brought back by itself.
    void aDraftOfADeletedRecordIsOfferedAsANewOne() {
        Homes h;
        const auto [id, serverId] = sharedEvent(h);
        const QString ws = Homes::workspaceOn(*h.a);
        auto* form =
            static_cast<EventAddEditPage*>(h.show(new EventAddEditPage(*h.registry, ws, id, &h.window)));
        form->titleField()->setText(QStringLiteral("Dentist at 3"));
        keepDraft(h);
        TestSupport::run(h.b->engine().deleteFromServer(QStringLiteral("Event"), serverId));
        h.b->exec(QStringLiteral("DELETE FROM events WHERE server_id = ?"), {SqlValue(serverId)});
        QCOMPARE(h.b->sync().kind, SyncOutcome::Kind::Done);
        h.a->engine().checkServerNextCycle();
        QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(h.a->scalar(QStringLiteral("SELECT COUNT(*) FROM events")), 0);

        // Told where the event was looked for, with the way to the new one.
        const auto told = [&h] {
            const QString text = t().draftOfDeletedRecord(
                SyncStatusText::names({{QStringLiteral("Event"), QStringLiteral("Dentist")}}));
            QStringList shown;
            for (const QLabel* label : h.editor->findChildren<QLabel*>())
                shown << label->text();
            return !shown.filter(text).isEmpty();
        };
        form = static_cast<EventAddEditPage*>(h.show(new EventAddEditPage(*h.registry, ws, id, &h.window)));
        QVERIFY(form->isNotFound());
        QTRY_VERIFY(told());
        QTRY_VERIFY(form->findChild<QPushButton*>(QStringLiteral("openKeptDraft")));
        const QString newPlace = QStringLiteral("/workspace/%1/event/add").arg(ws);
        QCOMPARE(draftPlacesOn(*h.a), QStringList{newPlace});
        delete h.editor;

        // Told once: the editor of the deleted event says nothing more.
        form = static_cast<EventAddEditPage*>(h.show(new EventAddEditPage(*h.registry, ws, id, &h.window)));
        QVERIFY(form->isNotFound());
        QCOMPARE(draftPlacesOn(*h.a), QStringList{newPlace});
        QCoreApplication::processEvents();
        QVERIFY(!told());
        QVERIFY(!form->findChild<QPushButton*>(QStringLiteral("openKeptDraft")));
        delete h.editor;

        form = static_cast<EventAddEditPage*>(
            h.show(new EventAddEditPage(*h.registry, ws, std::nullopt, &h.window)));
        QTRY_COMPARE(form->titleField()->text(), QStringLiteral("Dentist at 3"));
        QCOMPARE(form->descriptionField()->text(), QStringLiteral("bring X-rays"));
        QVERIFY(form->hasUnsavedChanges());
        QCOMPARE(h.a->scalar(QStringLiteral("SELECT COUNT(*) FROM events")), 0);
    }

    void discardAfterAProtectedEditLeavesTheServersVersion_data() {
        QTest::addColumn<QString>("editor");
        // What happens to the copy before the user leaves: nothing, sent to the server, changed
        // on this home, changed on the other home.
        QTest::addColumn<QString>("copy");
        QTest::addColumn<bool>("copyStays");
        QTest::newRow("page") << QStringLiteral("page") << QString() << false;
        QTest::newRow("event") << QStringLiteral("event") << QString() << false;
        QTest::newRow("page, copy sent") << QStringLiteral("page") << QStringLiteral("sent") << false;
        QTest::newRow("event, copy sent") << QStringLiteral("event") << QStringLiteral("sent") << false;
        QTest::newRow("page, copy changed here") << QStringLiteral("page") << QStringLiteral("here") << true;
        QTest::newRow("event, copy changed on B") << QStringLiteral("event") << QStringLiteral("B") << true;
    }

    // Home A's editor holds typed text when home B's change of the record arrives: the other
    // version is kept as a copy and the user is told. The user then leaves with Discard: home A
    // holds the server's version, as home B and the server do, and the later cycles keep it so.
    // The copy, made only for the typed text, held that version twice: it goes (from the server
    // too), unless it was changed since.
    void discardAfterAProtectedEditLeavesTheServersVersion() {
        QFETCH(QString, editor);
        QFETCH(QString, copy);
        QFETCH(bool, copyStays);
        Homes h;
        const bool page = editor == QLatin1String("page");
        const QString table = page ? QStringLiteral("pages") : QStringLiteral("events");
        const QString body = page ? QStringLiteral("html_content") : QStringLiteral("description");
        const QString ws = Homes::workspaceOn(*h.a);
        const QString id = page ? QStringLiteral("pag_plan") : QStringLiteral("ev_dentist");
        h.a->exec(page ? QStringLiteral(
                             "INSERT INTO pages (id, user_id, workspace_id, title, html_content, is_public, "
                             "community_visible, created_at, updated_at, needs_push) VALUES (?, ?, ?, "
                             "'Plan', '<p>Agenda</p>', 0, 1, 1600000000, 1600000000, 1)")
                       : QStringLiteral(
                             "INSERT INTO events (id, user_id, workspace_id, title, description, date, "
                             "recurrence, is_completed, created_at, updated_at, needs_push) VALUES (?, ?, ?, "
                             "'Dentist', 'bring X-rays', 1741532400, 'none', 0, 1600000000, 1600000000, 1)"),
                  {SqlValue(id), SqlValue(h.server->user(kUser)->id), SqlValue(ws)});
        QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done);
        const QString serverId = h.serverIdOf(table, id);
        QVERIFY(!serverId.isEmpty());
        QCOMPARE(h.b->sync().kind, SyncOutcome::Kind::Done);

        EditorPage* form = page ? h.show(new PageAddEditPage(*h.registry, ws, id, &h.window))
                                : h.show(new EventAddEditPage(*h.registry, ws, id, &h.window));
        if (page) {
            auto* source = static_cast<PageAddEditPage*>(form)->sourceField()->editor();
            source->setFocus();
            QTest::keyClicks(source, QStringLiteral("<p>typed on A</p>"));
        } else {
            QTest::keyClicks(static_cast<EventAddEditPage*>(form)->titleField()->lineEdit(),
                             QStringLiteral(" at 3"));
        }
        QVERIFY(form->hasUnsavedChanges());
        const QString other = page ? QStringLiteral("<p>from B</p>") : QStringLiteral("bring the card");
        h.changeOnB(table, body, other, serverId);
        QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done);
        // The typed text stays in the form, and the user learns where the other version is.
        QVERIFY(form->hasUnsavedChanges());
        QTRY_VERIFY2(h.snack().contains(QStringLiteral("(from another device)")), qPrintable(h.snack()));
        const QString copyTitle = (page ? QStringLiteral("Plan") : QStringLiteral("Dentist")) +
                                  QStringLiteral(" (from another device)");
        const QString copies =
            QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE title = '%2'").arg(table, copyTitle);
        QCOMPARE(h.a->scalar(copies), 1);
        const QString changeCopy = QStringLiteral("UPDATE \"%1\" SET \"%2\" = 'kept apart', needs_push = 1, "
                                                  "updated_at = updated_at + 5 WHERE title = '%3'")
                                       .arg(table, body, copyTitle);
        if (copy == QLatin1String("sent") || copy == QLatin1String("B"))
            QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done);
        if (copy == QLatin1String("here"))
            h.a->exec(changeCopy);
        if (copy == QLatin1String("B")) {
            QCOMPARE(h.b->sync().kind, SyncOutcome::Kind::Done);
            h.b->exec(changeCopy);
            QCOMPARE(h.b->sync().kind, SyncOutcome::Kind::Done);
            QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done);
        }

        form->setDiscardConfirmation([](QWidget*) { return answered(true); });
        form->requestBack();
        delete h.editor;
        QTRY_COMPARE(h.a->scalar(copies), copyStays ? 1 : 0);
        h.a->settle();
        QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(h.b->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(h.a->sync().kind, SyncOutcome::Kind::Done);
        // The record holds the server's version on both homes and on the server.
        QCOMPARE(Homes::column(*h.a, table, body, serverId), other);
        QCOMPARE(Homes::column(*h.b, table, body, serverId), other);
        QCOMPARE(h.onServer(table, body, serverId), other);
        QCOMPARE(h.a->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE needs_push = 1").arg(table)),
                 0);
        // Each text once: the copy only where it holds a text of its own.
        int onServer = 0;
        for (const QJsonObject& r : h.server->sync().records(table))
            onServer += r.value(QStringLiteral("title")).toString() == copyTitle;
        QCOMPARE(onServer, copyStays ? 1 : 0);
        QCOMPARE(h.a->scalar(copies), copyStays ? 1 : 0);
        QCOMPARE(h.b->scalar(copies), copyStays ? 1 : 0);
    }
};

TOLVANE_TEST_MAIN(EditorFormsSyncTest)
#include "tst_editor_forms_sync.moc"
