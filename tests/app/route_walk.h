#pragma once

#include "app/account_walk.h"
#include "app/question_answerer.h"
#include "core/router/route_location.h"
#include "core/router/route_table.h"
#include "features/alarms/providers/alarm_provider.h"
#include "features/events/providers/event_provider.h"
#include "features/goals/providers/goal_provider.h"
#include "features/notes/providers/note_provider.h"
#include "features/pages/providers/pages_provider.h"
#include "features/summaries/providers/summary_provider.h"
#include "features/timelines/providers/timeline_provider.h"
#include "features/timings/models/timing_rules.h"
#include "features/timings/providers/timing_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_page.h"

#include <QDate>
#include <QDateTime>
#include <QMap>

// How the user goes back from a page: Escape, the page's own back arrow, or Alt+Left (which goes
// nowhere in this application) and then Escape.
enum class Back { Escape, Arrow, AltLeftThenEscape };

// The page's own back arrow, when it shows one.
inline QAbstractButton* backArrowOf(QWidget* page) {
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        const bool back = button->property(RootNavigator::kBackActionProperty).toBool() ||
                          button->accessibleName() == t().tooltipBack();
        if (back && button->isVisible() && button->isEnabled())
            return button;
    }
    return nullptr;
}

// The signed-in application walked through its routes, each opened over the routes a user
// passes on the way to it.
class RouteWalk {
public:
    explicit RouteWalk(WalkedApp& app)
        : _app(app) {}

    // Signs in through the sign-in page and keeps a record of each kind in the first workspace.
    bool start() {
        AccountWalk account(_app);
        if (!account.whole(QStringLiteral("sign-in page")) || !account.signIn() || !account.inWorkspaces())
            return false;
        auto* workspaces = _app.registry().read(workspaceListProvider);
        if (!QTest::qWaitFor([&] { return !workspaces->state().isEmpty(); }))
            return false;
        _ws = workspaces->state().first().id;
        Registry& r = _app.registry();
        const QDateTime tomorrow = QDateTime::currentDateTime().addDays(1);
        _ids[RouteId::EventEdit] = TestSupport::run(
            r.read(eventsProvider)->addEvent(NewEvent{_ws, QStringLiteral("Walk"), {}, tomorrow}));
        _ids[RouteId::AlarmEdit] = TestSupport::run(
            r.read(alarmsProvider)
                ->addAlarm(_ws, QStringLiteral("Walk"), QStringLiteral("07:30"), {1}, false, false));
        _ids[RouteId::PageEdit] =
            TestSupport::run(r.read(pagesProvider)
                                 ->addPage(_ws, QStringLiteral("Walk"), QStringLiteral("<p>Walk</p>"), false,
                                           false, std::nullopt));
        _ids[RouteId::PagePreview] = _ids[RouteId::PageEdit];
        _ids[RouteId::NoteEdit] = TestSupport::run(
            r.read(notesProvider)
                ->addNote(
                    NoteFields{_ws, QStringLiteral("Walk"), QStringLiteral("Walk"), {}, {}, false, true}));
        _ids[RouteId::GoalEdit] =
            TestSupport::run(r.read(goalBooksProvider)->addGoalBook(_ws, QStringLiteral("Walk")));
        _ids[RouteId::TimelineEdit] = TestSupport::run(
            r.read(timelineProvider)->addTimeline(TimelineInput{QStringLiteral("Walk"), {}, {}, {}, _ws}));
        _ids[RouteId::TimingEdit] =
            TestSupport::run(r.read(timingsProvider)
                                 ->addTiming(NewTiming{_ws,
                                                       TimingRules::dayKey(QDate::currentDate()),
                                                       QStringLiteral("Walk"),
                                                       {},
                                                       QStringLiteral("#E85B4E"),
                                                       {},
                                                       QStringLiteral("09:00"),
                                                       QStringLiteral("10:00")}));
        _ids[RouteId::SummaryEdit] = TestSupport::run(
            r.read(summariesProvider)
                ->addSummary(SummaryInput{QStringLiteral("Walk"), QStringLiteral("low"), {}, _ws}));
        return true;
    }

    QString location(RouteId id) const {
        QStringList values;
        if (routeDef(id).pattern.contains(QStringLiteral(":workspaceId")))
            values << _ws;
        if (_ids.contains(id))
            values << _ids.value(id);
        else if (routeDef(id).pattern.count(QLatin1Char(':')) > values.size())
            values << QStringLiteral("walk");
        return routeLocation(id, values);
    }

    // Opens the route over the ones before it, each shown before the next opens.
    bool open(const QList<RouteId>& chain) {
        _app.navigator()->go(location(chain.first()), RootNavigator::Leave::Now);
        if (!shows(chain.first()))
            return fail(chain.first(), QStringLiteral("not shown after going there"));
        for (qsizetype i = 1; i < chain.size(); ++i) {
            _app.navigator()->push(location(chain.at(i)));
            if (!shows(chain.at(i)))
                return fail(chain.at(i),
                            QStringLiteral("not shown when opened over ") + location(chain.at(i - 1)));
        }
        return true;
    }

    // Goes back from the page shown, the questions it opens answered with `answer`; false when
    // Alt+Left went somewhere or the page's back arrow never became clickable. A page without a
    // back arrow of its own is left by Escape.
    bool back(Back how, const QString& answer = QString()) {
        QWidget* page = _app.navigator()->currentPage() ? _app.navigator()->currentPage() : _app.window();
        const QString location = _app.navigator()->location();
        if (how == Back::AltLeftThenEscape) {
            key(page, Qt::Key_Left, Qt::AltModifier);
            userPause();
            if (_app.navigator()->currentPage() != page || _app.navigator()->location() != location)
                return false;
        }
        QAbstractButton* arrow = how == Back::Arrow ? backArrowOf(page) : nullptr;
        // Clicked once the user can see it: a page still loading lays out its header later.
        if (arrow && !QTest::qWaitFor([arrow] { return !arrow->visibleRegion().isEmpty(); }))
            return false;
        _questions.expect(answer);
        if (arrow)
            QTest::mouseClick(arrow, Qt::LeftButton);
        else
            key(page, Qt::Key_Escape);
        return true;
    }

    int questionsAsked() const { return _questions.asked(); }
    // The questions of a step taken outside the walk are answered with `answer`.
    void expectQuestions(const QString& answer) { _questions.expect(answer); }

    // An editor with text typed in it asks before it goes: kept, it stays; discarded, the page
    // below shows. An editor that keeps what is typed by itself (a note) goes without asking.
    bool leaveWithTypedText(const QList<RouteId>& chain, Back how) {
        auto* editor = qobject_cast<EditorPage*>(_app.navigator()->currentPage());
        if (!editor)
            return true;
        const RouteId below = chain.at(chain.size() - 2);
        if (!QTest::qWaitFor([&] { return !editor->isLoading(); }))
            return fail(chain.last(), QStringLiteral("still loading"));
        QWidget* field = QApplication::focusWidget();
        if (!editor->isAncestorOf(field) ||
            !(qobject_cast<QLineEdit*>(field) || field->inherits("QTextEdit"))) {
            field = editor->findChild<QLineEdit*>();
            if (!field)
                return fail(chain.last(), QStringLiteral("no field to type in"));
            field->setFocus(Qt::OtherFocusReason);
        }
        QTest::keyClicks(field, QStringLiteral(" typed"));
        if (!back(how, t().keepEditing()))
            return fail(chain.last(), QStringLiteral("no way back"));
        QWidget* page = _app.navigator()->currentPage();
        if (!QTest::qWaitFor(
                [&] { return _questions.asked() > 0 || _app.navigator()->currentPage() != page; }))
            return fail(chain.last(), QStringLiteral("neither asked nor left"));
        if (_questions.asked() > 0) {
            if (!shows(chain.last()))
                return fail(chain.last(), QStringLiteral("left although kept"));
            if (!back(how, t().discard()) || !QTest::qWaitFor([&] { return _questions.asked() > 0; }))
                return fail(chain.last(), QStringLiteral("not asked again"));
        }
        return shows(below) || fail(chain.last(), QStringLiteral("not left"));
    }

    // The route's page is the one on top, shown, and the navigator is at its location.
    bool shows(RouteId id) {
        const QString screen = routeDef(id).screen;
        const QString where = location(id);
        return QTest::qWaitFor([&] {
            QWidget* page = _app.navigator()->currentPage();
            return page && page->isVisible() && _app.navigator()->location() == where &&
                   (page->inherits(qPrintable(screen)) || page->objectName() == screen ||
                    page->findChild<QWidget*>(screen));
        });
    }

    bool fail(RouteId id, const QString& what) {
        qWarning().noquote() << location(id) << what << "; shown:" << _app.navigator()->location();
        return false;
    }

private:
    WalkedApp& _app;
    QuestionAnswerer _questions;
    QString _ws;
    QMap<RouteId, QString> _ids;
};

// Each route a signed-in user can open, with the routes opened before it, first to last.
inline QList<QList<RouteId>> routeChains() {
    using enum RouteId;
    const QList<RouteId> workspace{Workspaces, Workspace};
    QList<QList<RouteId>> chains{{Workspaces}, {Analytics}, {Community}, {Settings}};
    for (RouteId id :
         {WorkspaceMembers, WorkspaceEdit, Events, Alarms, Pages, Chat, NoteAdd, NoteEdit, GoalAdd, GoalEdit,
          TimelineAdd, TimelineEdit, TimingAdd, TimingEdit, SummaryAdd, SummaryEdit})
        chains << workspace + QList<RouteId>{id};
    chains << workspace;
    chains << QList<RouteId>{Workspaces, Workspace, Events, EventAdd}
           << QList<RouteId>{Workspaces, Workspace, Events, EventEdit};
    chains << QList<RouteId>{Workspaces, Workspace, Alarms, AlarmAdd}
           << QList<RouteId>{Workspaces, Workspace, Alarms, AlarmEdit};
    chains << QList<RouteId>{Workspaces, Workspace, Pages, PageAdd}
           << QList<RouteId>{Workspaces, Workspace, Pages, PageEdit}
           << QList<RouteId>{Workspaces, Workspace, Pages, PagePreview};
    chains << QList<RouteId>{Community, CommunityPage} << QList<RouteId>{Community, CommunityNote};
    for (RouteId id : {SettingsTheme, SettingsLanguages, SettingsUpdate, SettingsAccount, SettingsDevices,
                       Notifications, Newsletters})
        chains << QList<RouteId>{Settings, id};
    chains << QList<RouteId>{Settings, Newsletters, Newsletter};
    return chains;
}
