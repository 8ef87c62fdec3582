#pragma once

#include "app/account_walk.h"
#include "app/question_answerer.h"
#include "app/route_screens.h"
#include "core/managers/notification_manager.h"
#include "core/router/redirects.h"
#include "core/router/route_location.h"
#include "core/router/route_table.h"
#include "features/alarms/providers/alarm_provider.h"
#include "features/events/providers/event_provider.h"
#include "features/goals/providers/goal_provider.h"
#include "features/notes/providers/note_provider.h"
#include "features/notifications/screens/ringing_screen.h"
#include "features/pages/providers/pages_provider.h"
#include "features/summaries/providers/summary_provider.h"
#include "features/timelines/providers/timeline_provider.h"
#include "features/timings/models/timing_rules.h"
#include "features/timings/providers/timing_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_page.h"
#include "shared/widgets/placeholder_screen.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <optional>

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

// The offer of the drafts kept when the session ended, while it shows.
inline QWidget* keptDraftsOffer(const QWidget* window) {
    auto* offer = window->findChild<QWidget*>(QStringLiteral("draftOffer"));
    return offer && offer->isVisible() ? offer : nullptr;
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

    QString workspace() const { return _ws; }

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
    // The questions that open wait for whoever answers them (true), or are answered by the walk.
    void holdQuestions(bool held) { _questions.hold(held); }
    // The questions of a step taken outside the walk are answered with `answer`.
    void expectQuestions(const QString& answer) { _questions.expect(answer); }

    // Types `text` where the user types in the editor once it is loaded: its focused text input,
    // else its first line. The input typed into; nullptr when there is none.
    static QWidget* typeInto(EditorPage* editor, const QString& text) {
        if (!QTest::qWaitFor([&] { return !editor->isLoading(); }))
            return nullptr;
        QWidget* field = QApplication::focusWidget();
        if (!editor->isAncestorOf(field) ||
            !(qobject_cast<QLineEdit*>(field) || field->inherits("QTextEdit"))) {
            field = editor->findChild<QLineEdit*>();
            if (!field)
                return nullptr;
            field->setFocus(Qt::OtherFocusReason);
        }
        QTest::keyClicks(field, text);
        return field;
    }

    static QString textOf(const QWidget* input) {
        if (const auto* line = qobject_cast<const QLineEdit*>(input))
            return line->text();
        return input ? input->property("plainText").toString() : QString();
    }

    // The texts of the page's inputs, as they show.
    static QStringList textsOf(const QWidget* page) {
        QStringList texts;
        for (const QWidget* input : page->findChildren<QWidget*>()) {
            if (qobject_cast<const QLineEdit*>(input) || input->inherits("QTextEdit") ||
                input->inherits("QPlainTextEdit"))
                texts << textOf(input);
        }
        return texts;
    }

    // The route's screen as the router builds it, to be shown as a page without a path.
    QWidget* buildScreen(RouteId id) const {
        const Resolution resolution = resolveLocation(location(id), true);
        return buildRouteScreen(RouterPage{resolution.pages.constLast(), {}}, _app.registry());
    }

    // An alarm of the walk's workspace rings, as the alarm checker rings one; true once its page
    // shows over everything.
    bool ring() {
        if (!_app.registry()
                 .read(notificationManagerProvider)
                 ->showRingingScreen(ringingPayload(), std::nullopt))
            return false;
        return QTest::qWaitFor([&] {
            auto* ringing = ringingScreen();
            return ringing && ringing->isVisible() && !ringing->isLoading() &&
                   ringing->dismissButton()->isVisible();
        });
    }

    // What the alarm checker hands the ringing page for the walk's alarm.
    QString ringingPayload() const { return QStringLiteral("alarm_") + _ids.value(RouteId::AlarmEdit); }

    // The ringing page on top, if it is.
    RingingScreen* ringingScreen() const {
        QWidget* page = _app.navigator()->currentPage();
        return page ? page->findChild<RingingScreen*>() : nullptr;
    }

    // Dismiss (or Snooze) on the ringing page shown, pressed `how`; true once the page is gone.
    bool answerRinging(bool snooze, Press how) {
        RingingScreen* ringing = ringingScreen();
        if (!ringing)
            return false;
        QPushButton* button = snooze && ringing->snoozeButton()->isVisible() ? ringing->snoozeButton()
                                                                             : ringing->dismissButton();
        press(button, how);
        return QTest::qWaitFor([&] { return !ringingScreen(); });
    }

    // An editor with text typed in it asks before it goes: kept, it stays; discarded, the page
    // below shows. An editor that keeps what is typed by itself (a note) goes without asking.
    bool leaveWithTypedText(const QList<RouteId>& chain, Back how) {
        auto* editor = qobject_cast<EditorPage*>(_app.navigator()->currentPage());
        if (!editor)
            return true;
        const RouteId below = chain.at(chain.size() - 2);
        if (!typeInto(editor, QStringLiteral(" typed")))
            return fail(chain.last(), QStringLiteral("no field to type in"));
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

    // The route's page is the one on top, shown, and the navigator is at its location. A route
    // whose page is a stand-in (no screen is built for it) fails.
    bool shows(RouteId id) {
        const QString screen = routeDef(id).screen;
        const QString where = location(id);
        QWidget* page = nullptr;
        const bool there = QTest::qWaitFor([&] {
            page = _app.navigator()->currentPage();
            return page && page->isVisible() && _app.navigator()->location() == where;
        });
        if (!there)
            return false;
        if (page->inherits("PlaceholderScreen") || page->findChild<PlaceholderScreen*>())
            return fail(id, QStringLiteral("shows a stand-in: no screen is built for ") + screen);
        return QTest::qWaitFor([&] {
            page = _app.navigator()->currentPage();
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

// The places the rail opens: a walk starts at one of them.
inline bool isRailPlace(RouteId id) {
    using enum RouteId;
    return id == Workspaces || id == Analytics || id == Community || id == Settings;
}

// The page a route is opened over, read from the route table: a child route's parent; else the
// list that holds it (".../event/add" and ".../event/:eventId/edit" over ".../events", "/newsletter/:id"
// over "/newsletters"), else the route of the longest leading part of its path, else (a place of
// its own, such as the notifications) the workspace list. None for the rail's places.
inline std::optional<RouteId> openedOver(RouteId id) {
    const RouteDef& route = routeDef(id);
    if (route.parent)
        return route.parent;
    if (isRailPlace(id))
        return std::nullopt;
    const auto routeOf = [](const QStringList& segments) -> std::optional<RouteId> {
        const QString pattern = QLatin1Char('/') + segments.join(QLatin1Char('/'));
        for (const RouteDef& def : routeTable()) {
            if (def.pattern == pattern)
                return def.id;
        }
        return std::nullopt;
    };
    const QStringList segments = route.pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype kept = segments.size() - 1; kept >= 0; --kept) {
        QStringList list = segments.first(kept);
        list << segments.at(kept) + QLatin1Char('s');
        if (const std::optional<RouteId> holder = routeOf(list); holder && *holder != id)
            return holder;
        if (kept > 0) {
            if (const std::optional<RouteId> prefix = routeOf(segments.first(kept)))
                return prefix;
        }
    }
    return RouteId::Workspaces;
}

// The routes walked elsewhere than by routeChains(), and by what: the sign-in page, shown to a
// signed-out user only, by the account walk; the ringing page, which comes over whatever is
// shown, over each editor.
inline QMap<RouteId, QString> routesWalkedApart() {
    return {{RouteId::Login, QStringLiteral("accountPagesInEveryOrder")},
            {RouteId::Ringing, QStringLiteral("ringingOverEveryEditor")}};
}

// Each route a signed-in user can open, with the routes opened before it, first to last: every
// route of the route table but those walked apart.
inline QList<QList<RouteId>> routeChains() {
    QList<QList<RouteId>> chains;
    for (const RouteDef& route : routeTable()) {
        if (routesWalkedApart().contains(route.id))
            continue;
        QList<RouteId> chain{route.id};
        while (const std::optional<RouteId> below = openedOver(chain.constFirst())) {
            if (chain.contains(*below))
                break;
            chain.prepend(*below);
        }
        chains << chain;
    }
    return chains;
}
