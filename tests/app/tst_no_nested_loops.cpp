#include "core/database/database_provider.h"
#include "core/router/route_location.h"
#include "core/router/route_table.h"
#include "core/router/ui/root_navigator.h"
#include "features/alarms/providers/alarm_provider.h"
#include "features/alarms/screens/alarm_add_edit_page.h"
#include "features/events/providers/event_provider.h"
#include "features/events/screens/event_add_edit_page.h"
#include "features/events/screens/event_list_screen.h"
#include "features/events/widgets/event_card.h"
#include "features/notes/screens/note_add_edit_page.h"
#include "features/notes/widgets/quill_toolbar.h"
#include "features/notes/widgets/toolbar/font_size_button.h"
#include "features/timings/screens/timing_page.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/workspace_tab_views.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/global_title_bar.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/ui/app_fixture.h"

#include <QAccessible>
#include <QDialog>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {
QString firstWorkspace(AppFixture& f) {
    auto* workspaces = f.registry.read(workspaceListProvider);
    (void)QTest::qWaitFor([workspaces] { return !workspaces->state().isEmpty(); }, 5000);
    return workspaces->state().isEmpty() ? QString() : workspaces->state().first().id;
}

// Opens `location` over the workspace, as the user reaches an editor, and waits for it on top,
// read and shown.
template <typename Page> Page* openOnTop(AppFixture& f, const QString& location) {
    f.navigator()->go(RoutePaths::workspace(firstWorkspace(f)), RootNavigator::Leave::Now);
    f.navigator()->push(location);
    Page* page = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            page = qobject_cast<Page*>(f.navigator()->currentPage());
            return page && page->isVisible() && !page->isLoading();
        },
        5000);
    return page;
}

// A new alarm's editor with "Typed" in its title: it asks before it goes.
AlarmAddEditPage* typedEditor(AppFixture& f) {
    auto* editor = openOnTop<AlarmAddEditPage>(f, routeLocation(RouteId::AlarmAdd, {firstWorkspace(f)}));
    if (editor)
        QTest::keyClicks(editor->titleField(), QStringLiteral("Typed"));
    return editor;
}

// The dialog or the menu open over the window, if any.
QWidget* shownOver() {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() ? modal : nullptr;
}

// Runs `call` and answers whether it was held: whether something inside it ran an event loop of
// its own, the only way a timer fires before the call returns. What was open then is closed
// from within, so that the call ends.
bool heldBy(const std::function<void()>& call) {
    bool inside = true;
    bool held = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (!inside)
            return;
        held = true;
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    watch.start();
    call();
    inside = false;
    return held;
}

// A screen reader's press, as AT-SPI's "Press" makes it.
void readerPress(QWidget* control) {
    QAccessible::queryAccessibleInterface(control)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
}

QPushButton* choiceOf(QWidget* question, const QString& text) {
    for (QPushButton* button : question->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Shows a tab of the first workspace and waits for its screen.
template <typename Screen> Screen* openTab(AppFixture& f, WorkspaceTab tab) {
    f.registry.read(selectedWorkspaceTabProvider)->set(int(tab));
    f.navigator()->go(RoutePaths::workspace(firstWorkspace(f)), RootNavigator::Leave::Now);
    Screen* screen = nullptr;
    (void)QTest::qWaitFor([&] { return (screen = f.app->findChild<Screen*>()) && screen->isVisible(); },
                          5000);
    return screen;
}

// What a page opens over itself: the page, made ready and given back in `page`, and the press
// that opens it, as the user opens it.
using Opener = std::function<std::function<void()>(AppFixture& f, QPointer<QWidget>& page)>;

// An editor of `route` opened, and `press` done on it.
template <typename Editor> Opener onEditor(RouteId route, std::function<void(Editor*)> press) {
    return [route, press](AppFixture& f, QPointer<QWidget>& page) -> std::function<void()> {
        auto* editor = openOnTop<Editor>(f, routeLocation(route, {firstWorkspace(f)}));
        page = editor;
        if (!editor)
            return {};
        return [editor, press] { press(editor); };
    };
}

const QMap<QString, Opener>& openers() {
    static const QMap<QString, Opener> all{
        {QStringLiteral("discard question"),
         [](AppFixture& f, QPointer<QWidget>& page) -> std::function<void()> {
             page = typedEditor(f);
             if (!page)
                 return {};
             // The rail's move waits on the question.
             QWidget* rail = f.app->findChild<QWidget*>(QStringLiteral("railAnalytics"));
             return [rail] { readerPress(rail); };
         }},
        {QStringLiteral("alarm time"), onEditor<AlarmAddEditPage>(RouteId::AlarmAdd,
                                                                  [](AlarmAddEditPage* editor) {
                                                                      QTest::mouseClick(editor->timeButton(),
                                                                                        Qt::LeftButton);
                                                                  })},
        {QStringLiteral("event date"), onEditor<EventAddEditPage>(RouteId::EventAdd,
                                                                  [](EventAddEditPage* editor) {
                                                                      QTest::mouseClick(editor->dateButton(),
                                                                                        Qt::LeftButton);
                                                                  })},
        {QStringLiteral("note link"),
         onEditor<NoteAddEditPage>(RouteId::NoteAdd,
                                   [](NoteAddEditPage* editor) { editor->toolbar()->_showLinkDialog(); })},
        {QStringLiteral("note font size"),
         onEditor<NoteAddEditPage>(
             RouteId::NoteAdd, [](NoteAddEditPage* editor) { readerPress(editor->toolbar()->fontSize()); })},
        {QStringLiteral("note template"), onEditor<NoteAddEditPage>(RouteId::NoteAdd,
                                                                    [](NoteAddEditPage* editor) {
                                                                        editor->onMenuSelected(
                                                                            QStringLiteral("template"));
                                                                    })},
        {QStringLiteral("timing date"),
         [](AppFixture& f, QPointer<QWidget>& page) -> std::function<void()> {
             auto* timings = openTab<TimingPage>(f, WorkspaceTab::Timings);
             page = timings;
             if (!timings)
                 return {};
             return [timings] { QTest::mouseClick(timings->datePill(), Qt::LeftButton); };
         }},
        {QStringLiteral("event menu"),
         [](AppFixture& f, QPointer<QWidget>& page) -> std::function<void()> {
             TestSupport::run(f.registry.read(eventsProvider)
                                  ->addEvent(NewEvent{firstWorkspace(f),
                                                      QStringLiteral("Standup"),
                                                      {},
                                                      QDateTime::currentDateTime().addDays(1)}));
             auto* events = openTab<EventListScreen>(f, WorkspaceTab::Events);
             page = events;
             if (!events || !QTest::qWaitFor([events] { return !events->cards().isEmpty(); }, 5000))
                 return {};
             QWidget* menu = events->cards().first()->menuButton();
             return [menu] { QTest::mouseClick(menu, Qt::LeftButton); };
         }},
    };
    return all;
}

// Whether `widget` (a window of its own too) belongs to `page`.
bool belongsTo(const QWidget* widget, const QWidget* page) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == page)
            return true;
    }
    return false;
}

// The control a screen reader presses to leave an editor: the editor's back arrow, the title
// bar's Close, or an entry of the main rail.
QWidget* wayOut(AppFixture& f, QWidget* editor, const QString& which) {
    if (which == QLatin1String("back"))
        return editor->findChild<QAbstractButton*>(QStringLiteral("backButton"));
    if (which == QLatin1String("close")) {
        for (TitleBarWindowButton* button : f.app->findChildren<TitleBarWindowButton*>()) {
            if (button->toolTip() == t().tooltipClose() && button->isVisible())
                return button;
        }
        return nullptr;
    }
    return f.app->findChild<QWidget*>(which);
}
} // namespace

class NoNestedLoopsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The title bar's Close closes the only window: the test goes on.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // An editor saved (by a screen reader's press of its Save) while its time dialog is open
    // leaves, and the dialog goes with it.
    void anEditorSavedUnderItsTimeDialogTakesTheDialogAlong() {
        AppFixture f(true);
        const QString ws = firstWorkspace(f);
        const QString id = TestSupport::run(
            f.registry.read(alarmsProvider)
                ->addAlarm(ws, QStringLiteral("Wake"), QStringLiteral("07:00"), {1}, false, false));
        auto* editor = openOnTop<AlarmAddEditPage>(f, routeLocation(RouteId::AlarmEdit, {ws, id}));
        QVERIFY(editor);
        const QPointer<AlarmAddEditPage> page(editor);
        // The reader presses Save once the dialog shows, wherever the events run then.
        QPointer<QDialog> dialog;
        QTimer reader;
        reader.setInterval(10);
        connect(&reader, &QTimer::timeout, &reader, [&] {
            auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!shown || !shown->isVisible() || !page)
                return;
            reader.stop();
            dialog = shown;
            readerPress(page->saveButton());
        });
        reader.start();
        QTest::mouseClick(editor->timeButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog || !page);
        QTRY_VERIFY(!page);
        QVERIFY(!dialog);
        QVERIFY(!shownOver());
        QCOMPARE(f.navigator()->location(), RoutePaths::workspace(ws));
    }

    // A screen reader's press of a control that leads to "Discard changes?" returns at once,
    // with the question open, so the reader can read it; the question answers as it always did.
    void aReaderPressReturnsWhileItsQuestionShows_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("editor's back") << QStringLiteral("back");
        QTest::newRow("title bar's close") << QStringLiteral("close");
        QTest::newRow("rail's settings") << QStringLiteral("railSettings");
        QTest::newRow("rail's workspaces") << QStringLiteral("railWorkspaces");
    }
    void aReaderPressReturnsWhileItsQuestionShows() {
        QFETCH(QString, control);
        AppFixture f(true);
        const QString ws = firstWorkspace(f);
        auto* editor = typedEditor(f);
        QVERIFY(editor);
        const QPointer<AlarmAddEditPage> page(editor);
        QWidget* way = wayOut(f, editor, control);
        QVERIFY(way);
        const QString where = f.navigator()->location();

        QVERIFY2(!heldBy([way] { readerPress(way); }), "the reader's call waited for the question");
        QWidget* question = shownOver();
        QVERIFY(question);
        QCOMPARE(question->windowTitle(), t().discardChanges());
        // Kept: the editor stays with its text.
        QTest::mouseClick(choiceOf(question, t().keepEditing()), Qt::LeftButton);
        QTRY_VERIFY(!shownOver());
        TestSupport::settle(*f.registry.read(databaseProvider));
        QCOMPARE(f.navigator()->currentPage(), static_cast<QWidget*>(editor));
        QCOMPARE(f.navigator()->location(), where);
        QCOMPARE(editor->titleField()->text(), QStringLiteral("Typed"));
        QVERIFY(f.app->isVisible());

        // Discarded: the move goes on.
        QVERIFY2(!heldBy([way] { readerPress(way); }), "the reader's call waited for the question");
        question = shownOver();
        QVERIFY(question);
        QTest::mouseClick(choiceOf(question, t().discard()), Qt::LeftButton);
        if (control == QLatin1String("close")) {
            QTRY_VERIFY(!f.app->isVisible());
        } else {
            QTRY_VERIFY(!page);
            QVERIFY(f.navigator()->location() != where);
        }
    }

    // A page that goes (a move that asks nothing: a sign-out, an alarm, a notification) while a
    // question, a picker or a menu of its own is open takes it along, and what waited on it ends
    // without touching the page: nothing it would have done happens later.
    void aPageThatGoesTakesWhatItOpenedAlong_data() {
        QTest::addColumn<QString>("open");
        for (const QString& name : openers().keys())
            QTest::newRow(qPrintable(name)) << name;
    }
    void aPageThatGoesTakesWhatItOpenedAlong() {
        QFETCH(QString, open);
        AppFixture f(true);
        QPointer<QWidget> page;
        const std::function<void()> press = openers().value(open)(f, page);
        QVERIFY(page && press);
        QVERIFY2(!heldBy(press), "the press waited for what it opened");
        const QPointer<QWidget> shown = shownOver();
        QVERIFY(shown);
        QVERIFY(belongsTo(shown, page));
        f.navigator()->go(RoutePaths::settings, RootNavigator::Leave::Now);
        QTRY_VERIFY(!page);
        QVERIFY(!shown);
        TestSupport::settle(*f.registry.read(databaseProvider));
        QCOMPARE(f.navigator()->location(), RoutePaths::settings);
        QVERIFY(!shownOver());
    }

    // While an editor's question is open, every other way out (Back again, Escape, the rail, the
    // window's close, by keys or a screen reader) leaves the one question open and goes nowhere;
    // its answer then moves the way it was asked for.
    void aSecondWayOutStacksNoSecondQuestion() {
        AppFixture f(true);
        const QString ws = firstWorkspace(f);
        auto* editor = typedEditor(f);
        QVERIFY(editor);
        const QPointer<AlarmAddEditPage> page(editor);
        const QString where = f.navigator()->location();
        QWidget* back = wayOut(f, editor, QStringLiteral("back"));
        QVERIFY2(!heldBy([back] { readerPress(back); }), "the reader's call waited for the question");
        const QPointer<QWidget> question = shownOver();
        QVERIFY(question);
        for (const QString& way : {QStringLiteral("back"), QStringLiteral("railSettings"),
                                   QStringLiteral("railWorkspaces"), QStringLiteral("close")}) {
            QWidget* control = wayOut(f, editor, way);
            QVERIFY2(!heldBy([control] { readerPress(control); }), qPrintable(way));
        }
        QVERIFY(!heldBy([&f] { f.navigator()->goBack(); }));
        QVERIFY(!heldBy([&f] { f.navigator()->go(RoutePaths::community); }));
        TestSupport::settle(*f.registry.read(databaseProvider));
        int questions = 0;
        for (QDialog* dialog : f.app->findChildren<QDialog*>())
            questions += dialog->isVisible() ? 1 : 0;
        QCOMPARE(questions, 1);
        QCOMPARE(shownOver(), question.data());
        QCOMPARE(f.navigator()->location(), where);
        QVERIFY(f.app->isVisible());
        // Discarded: the editor's own way back, the one asked for.
        QTest::mouseClick(choiceOf(question, t().discard()), Qt::LeftButton);
        QTRY_VERIFY(!page);
        QCOMPARE(f.navigator()->location(), RoutePaths::workspace(ws));
        QVERIFY(f.app->isVisible());
    }

    // A move that must happen without a word (the program ends) closes the question an editor
    // has open, unanswered, and the editor asks nothing from then on, its window's close
    // included.
    void aLeaveUnaskedClosesTheQuestionAndAsksNothing() {
        AppFixture f(true);
        auto* editor = typedEditor(f);
        QVERIFY(editor);
        const QString where = f.navigator()->location();
        readerPress(wayOut(f, editor, QStringLiteral("railSettings")));
        const QPointer<QWidget> question = shownOver();
        QVERIFY(question);
        f.navigator()->leaveUnasked();
        QVERIFY(!question || !question->isVisible());
        TestSupport::settle(*f.registry.read(databaseProvider));
        // The move the question was asked for does not happen.
        QCOMPARE(f.navigator()->location(), where);
        QCOMPARE(editor->titleField()->text(), QStringLiteral("Typed"));
        QVERIFY(TestSupport::run(f.navigator()->mayLeavePages()));
        QVERIFY(f.app->close());
        QVERIFY(!shownOver());
    }
};

TOLVANE_TEST_MAIN(NoNestedLoopsTest)
#include "tst_no_nested_loops.moc"
