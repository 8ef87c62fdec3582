#include "app/app_startup.h"
#include "app/tolvane_app.h"
#include "core/managers/app_managers.h"
#include "core/providers/registry.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/route_location.h"
#include "core/router/route_table.h"
#include "core/router/ui/root_navigator.h"
#include "core/session/auth_provider.h"
#include "core/utils/asset_loader.h"
#include "features/alarms/providers/alarm_provider.h"
#include "features/auth/screens/account_pages.h"
#include "features/auth/screens/forgot_password_screen.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/screens/signup_screen.h"
#include "features/auth/screens/two_factor_screen.h"
#include "features/auth/widgets/account_frame.h"
#include "features/auth/widgets/two_factor_digits.h"
#include "features/events/providers/event_provider.h"
#include "features/goals/providers/goal_provider.h"
#include "features/notes/providers/note_provider.h"
#include "features/pages/providers/pages_provider.h"
#include "features/summaries/providers/summary_provider.h"
#include "features/timelines/providers/timeline_provider.h"
#include "features/timings/models/timing_rules.h"
#include "features/timings/providers/timing_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/workspace_screen.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_page.h"
#include "shared/widgets/plain_text_label.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_text_field.h"
#include "support/api_fixture.h"
#include "support/fake_device.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <memory>

using TestSupport::run;

namespace {
const QString kDemo = QStringLiteral("demo");
const QString kDemoPassword = QStringLiteral("demo-password");
const QString kTwoFactorUser = QStringLiteral("guarded");

// The application as it starts, over the fake server: the start-up's own steps, with the server
// client pointed at the fake server and an in-memory secret store.
class WalkedApp {
public:
    WalkedApp() {
        api.server.addUser(kDemo, QStringLiteral("demo@example.test"), kDemoPassword);
        api.server.addUser(kTwoFactorUser, QStringLiteral("guarded@example.test"), kDemoPassword).twoFactor =
            true;
        run(startup.loadValidationRules());
        _registry = &startup.createRegistry();
        _registry->override(appManagersProvider,
                            new AppManagers(*_registry->read(assetLoaderProvider), api.makeApi().release(),
                                            std::make_shared<FixedDeviceInfo>(),
                                            std::make_shared<MemoryKeyValueStore>()));
        startup.createStore(*_registry);
        startup.createManagers(*_registry);
        startup.installNotificationHooks(*_registry);
        startup.startAlarmChecks(*_registry);
        startup.createUserState(*_registry);
        startup.createNavigatorKey();
        startup.showRootView(*_registry);
        QApplication::setActiveWindow(startup.window());
        if (!QTest::qWaitForWindowActive(startup.window()))
            qWarning("the window did not become active");
    }
    ~WalkedApp() { startup.finishPendingWork(); }

    RootNavigator* navigator() const { return startup.rootView()->navigator(); }
    Registry& registry() const { return *_registry; }
    QWidget* window() const { return startup.window(); }
    QString title() const { return _registry->read(titleBarProvider)->state(); }
    bool signedIn() const {
        return _registry->read(authProvider)->state().status == AuthStatus::authenticated;
    }

    ApiFixture api;
    AppStartup startup;

private:
    Registry* _registry = nullptr;
};

// How a user presses a link or a button: with the mouse, from the keyboard, or through a screen
// reader's press action.
enum class Press { Mouse, Keys, Reader };

void press(QAbstractButton* control, Press how) {
    switch (how) {
    case Press::Mouse:
        QTest::mouseClick(control, Qt::LeftButton);
        break;
    case Press::Keys:
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Space);
        break;
    case Press::Reader:
        QAccessible::queryAccessibleInterface(control)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        break;
    }
}

// What runs while the user moves on to the next step: the events posted, and the pages closed
// meanwhile are gone.
void userPause() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A key pressed where the keyboard is: the focused control, else the page shown (a window that
// got its activation back after a question has no focused control yet).
void key(QWidget* page, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused && focused->window() == page->window() ? focused : page, k, modifiers);
}

// The account pages as the user moves through them: the sign-in page at the bottom, the
// password-reset page pushed over a sign-in page, and the sign-in, sign-up and two-factor pages
// in place of one another. One letter per page, bottom first: L sign-in, F reset, S sign-up,
// T two-factor.
class AccountWalk {
public:
    explicit AccountWalk(WalkedApp& app)
        : _app(app) {}

    // The pages shown are the ones expected, each page's first frame has passed (its inputs are
    // registered) and its form works: an empty submit is refused with a message in the window,
    // and neither Alt+Left nor Escape on the first page goes anywhere.
    bool whole(const QString& context) {
        userPause();
        QWidget* top = current();
        if (!_app.navigator() || _app.navigator()->location() != RoutePaths::login)
            return fail(context, QStringLiteral("not on the sign-in route: ") + _app.navigator()->location());
        if (!top || !top->inherits(classOf(_pages.back())))
            return fail(context, QStringLiteral("top page is ") +
                                     (top ? QString::fromLatin1(top->metaObject()->className()) : QString()));
        if (stack()->depth() != _pages.size())
            return fail(context,
                        QStringLiteral("%1 pages, %2 expected").arg(stack()->depth()).arg(_pages.size()));
        if (!QTest::qWaitFor([&] { return top->isVisible() && _app.title() == titleOf(_pages.back()); }))
            return fail(context, QStringLiteral("first frame not shown; title ") + _app.title());
        if (!stays(Qt::Key_Left, Qt::AltModifier) || (_pages.size() == 1 && !stays(Qt::Key_Escape)))
            return fail(context, QStringLiteral("a key that goes nowhere moved the pages"));
        if (_pages.back() != QLatin1Char('T') && !refusesEmpty())
            return fail(context, QStringLiteral("an empty form was not refused with a message"));
        return true;
    }

    // One step of the walk; false when it cannot be made from the page shown.
    bool step(QChar what, Press how) {
        const QChar top = _pages.back();
        QWidget* page = current();
        if (what == QLatin1Char('E')) {
            if (_pages.size() > 1)
                _pages.chop(1);
            key(page, Qt::Key_Escape);
            return true;
        }
        if (what == QLatin1Char('F') && top == QLatin1Char('L')) {
            press(static_cast<LoginScreen*>(page)->forgotLink(), how);
            _pages += QLatin1Char('F');
            return true;
        }
        if (what == QLatin1Char('S') && top == QLatin1Char('L')) {
            press(static_cast<LoginScreen*>(page)->signupRow()->link(), how);
            _pages.back() = QLatin1Char('S');
            return true;
        }
        if (what == QLatin1Char('R') && top == QLatin1Char('F')) {
            auto* reset = static_cast<ForgotPasswordScreen*>(page);
            reset->emailField()->lineEdit()->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(reset->emailField()->lineEdit(), QStringLiteral("demo@example.test"));
            key(page, Qt::Key_Return);
            return QTest::qWaitFor([reset] { return reset->sentText()->isVisible(); });
        }
        if (what == QLatin1Char('W') && top == QLatin1Char('L')) {
            auto* login = static_cast<LoginScreen*>(page);
            signIn(kDemo, QStringLiteral("not-the-password"));
            return QTest::qWaitFor([login] {
                return login->frame()->failureLine() && login->frame()->failureLine()->isVisible() &&
                       !login->loginButton()->isLoading();
            });
        }
        if (what == QLatin1Char('T') && top == QLatin1Char('L')) {
            signIn(kTwoFactorUser);
            _pages.back() = QLatin1Char('T');
            return QTest::qWaitFor([this] { return qobject_cast<TwoFactorScreen*>(current()) != nullptr; });
        }
        if (what == QLatin1Char('C') && top == QLatin1Char('T')) {
            static_cast<TwoFactorScreen*>(page)->digits()->boxes().constFirst()->setFocus(
                Qt::OtherFocusReason);
            // Each digit where the keyboard is: the boxes hand the focus on.
            for (const QChar digit : QStringLiteral("123456"))
                QTest::keyClick(QApplication::focusWidget(), digit.toLatin1());
            _signedIn = true;
            return true;
        }
        if (what == QLatin1Char('U') && top == QLatin1Char('S')) {
            auto* signup = static_cast<SignupScreen*>(page);
            for (auto [field, text] : {std::pair{signup->emailField(), QStringLiteral("new@example.test")},
                                       std::pair{signup->usernameField(), QStringLiteral("newcomer")},
                                       std::pair{signup->passwordField(), kDemoPassword},
                                       std::pair{signup->confirmField(), kDemoPassword}})
                QTest::keyClicks(field->lineEdit(), text);
            press(signup->agreeBox(), how);
            press(signup->createButton(), how);
            _signedIn = true;
            return true;
        }
        if (what == QLatin1Char('L') && top != QLatin1Char('L')) {
            AccountLinkRow* back = top == QLatin1Char('F')
                                       ? static_cast<ForgotPasswordScreen*>(page)->backRow()
                                   : top == QLatin1Char('S') ? static_cast<SignupScreen*>(page)->loginRow()
                                                             : static_cast<TwoFactorScreen*>(page)->backRow();
            press(back->link(), how);
            _pages.back() = QLatin1Char('L');
            return true;
        }
        return false;
    }

    // Signs in from the sign-in page as the user types it: name, Tab, password, Return.
    bool signIn(const QString& user = kDemo, const QString& password = kDemoPassword) {
        auto* login = qobject_cast<LoginScreen*>(current());
        if (!login)
            return false;
        login->identifierField()->lineEdit()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(QApplication::focusWidget(), user);
        key(login, Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), password);
        key(login, Qt::Key_Return);
        return true;
    }

    // Signed in: the workspace list shows.
    bool inWorkspaces() {
        const bool shown = QTest::qWaitFor([&] {
            QWidget* page = _app.navigator()->currentPage();
            return _app.signedIn() && _app.navigator()->location() == RoutePaths::workspaces && page &&
                   page->inherits("WorkspaceListScreen") && page->isVisible();
        });
        return shown ||
               fail(QStringLiteral("sign-in"),
                    QStringLiteral("not in the workspaces: ") + _app.navigator()->location() +
                        QStringLiteral(", ") +
                        _app.registry().read(authProvider)->state().errorMessage.value_or(QString()));
    }

    QString pages() const { return _pages; }
    // A step that ends in a sign-in (a sign-up, a second factor) was made.
    bool signedIn() const { return _signedIn; }

private:
    static const char* classOf(QChar page) {
        switch (page.toLatin1()) {
        case 'F':
            return "ForgotPasswordScreen";
        case 'S':
            return "SignupScreen";
        case 'T':
            return "TwoFactorScreen";
        default:
            return "LoginScreen";
        }
    }
    static QString titleOf(QChar page) {
        switch (page.toLatin1()) {
        case 'F':
            return QStringLiteral("Forgot Password");
        case 'S':
            return QStringLiteral("Sign Up");
        case 'T':
            return QStringLiteral("Two Factor");
        default:
            return QStringLiteral("Login");
        }
    }

    AccountPages* stack() const { return _app.window()->findChild<AccountPages*>(); }
    QWidget* current() const { return stack() ? stack()->current() : nullptr; }

    bool fail(const QString& context, const QString& what) {
        qWarning().noquote() << context << "after" << _pages << ":" << what;
        return false;
    }

    bool stays(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* before = current();
        const int depth = stack()->depth();
        key(before, k, modifiers);
        QCoreApplication::processEvents();
        return current() == before && stack()->depth() == depth && before->isVisible();
    }

    // Empties the page's fields and presses its button.
    bool refusesEmpty() {
        QWidget* page = current();
        for (QLineEdit* field : page->findChildren<QLineEdit*>())
            field->clear();
        SnackBar::hideCurrent(_app.window());
        AccountPrimaryButton* button = nullptr;
        if (auto* login = qobject_cast<LoginScreen*>(page))
            button = login->loginButton();
        else if (auto* reset = qobject_cast<ForgotPasswordScreen*>(page))
            button = reset->sendButton();
        else if (auto* signup = qobject_cast<SignupScreen*>(page))
            button = signup->createButton();
        if (!button || !button->isVisible())
            return true;
        // A request of the page still under way (a reset link) holds the button until it ends.
        if (!QTest::qWaitFor([button] { return !button->isLoading(); }))
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        SnackBar* message = SnackBar::current(_app.window());
        return message && !message->text().isEmpty() && current() == page;
    }

    WalkedApp& _app;
    QString _pages = QStringLiteral("L");
    bool _signedIn = false;
};

// Every order of the account links (F reset, L sign-in, S sign-up) and Escape (E) the pages
// allow, `depth` steps long; the shorter orders are the walk's own beginnings.
QStringList accountOrders(int depth) {
    QStringList done;
    const std::function<void(QString, QString)> walk = [&](QString pages, QString order) {
        if (order.size() == depth) {
            done << order;
            return;
        }
        const QChar top = pages.back();
        QString moves;
        if (top == QLatin1Char('L'))
            moves = QStringLiteral("FS");
        else
            moves = QStringLiteral("L");
        if (pages.size() > 1)
            moves += QLatin1Char('E');
        for (const QChar move : moves) {
            QString next = pages;
            if (move == QLatin1Char('F'))
                next += move;
            else if (move == QLatin1Char('E'))
                next.chop(1);
            else
                next.back() = move;
            walk(next, order + move);
        }
    };
    walk(QStringLiteral("L"), QString());
    return done;
}

// How the user goes back from a page: Escape, the page's own back arrow, or Alt+Left (which goes
// nowhere in this application) and then Escape.
enum class Back { Escape, Arrow, AltLeftThenEscape };

// The page's own back arrow, when it shows one.
QAbstractButton* backArrowOf(QWidget* page) {
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        const bool back = button->property(RootNavigator::kBackActionProperty).toBool() ||
                          button->accessibleName() == t().tooltipBack();
        if (back && button->isVisible() && button->isEnabled())
            return button;
    }
    return nullptr;
}

// Answers every question that opens, whenever it opens (some pages ask only after a save has
// ended): with the button showing the answer expected, else by dismissing it. Counts them.
class QuestionAnswerer : public QObject {
public:
    QuestionAnswerer() {
        connect(&_poll, &QTimer::timeout, this, &QuestionAnswerer::answer);
        _poll.start(10);
    }
    // The answer to the questions of the next step.
    void expect(const QString& answer) {
        _answer = answer;
        _asked = 0;
    }
    int asked() const { return _asked; }

private:
    void answer() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        ++_asked;
        QWidget* window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (!_answer.isEmpty() && button->text() == _answer)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        if (dialog->isVisible())
            dialog->reject();
        // Where no window manager gives the activation back, by hand.
        if (window)
            QTimer::singleShot(0, window, [window] { QApplication::setActiveWindow(window); });
    }

    QTimer _poll;
    QString _answer;
    int _asked = 0;
};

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
        _ids[RouteId::EventEdit] =
            run(r.read(eventsProvider)->addEvent(NewEvent{_ws, QStringLiteral("Walk"), {}, tomorrow}));
        _ids[RouteId::AlarmEdit] =
            run(r.read(alarmsProvider)
                    ->addAlarm(_ws, QStringLiteral("Walk"), QStringLiteral("07:30"), {1}, false, false));
        _ids[RouteId::PageEdit] =
            run(r.read(pagesProvider)
                    ->addPage(_ws, QStringLiteral("Walk"), QStringLiteral("<p>Walk</p>"), false, false,
                              std::nullopt));
        _ids[RouteId::PagePreview] = _ids[RouteId::PageEdit];
        _ids[RouteId::NoteEdit] =
            run(r.read(notesProvider)
                    ->addNote(NoteFields{
                        _ws, QStringLiteral("Walk"), QStringLiteral("Walk"), {}, {}, false, true}));
        _ids[RouteId::GoalEdit] = run(r.read(goalBooksProvider)->addGoalBook(_ws, QStringLiteral("Walk")));
        _ids[RouteId::TimelineEdit] = run(
            r.read(timelineProvider)->addTimeline(TimelineInput{QStringLiteral("Walk"), {}, {}, {}, _ws}));
        _ids[RouteId::TimingEdit] = run(r.read(timingsProvider)
                                            ->addTiming(NewTiming{_ws,
                                                                  TimingRules::dayKey(QDate::currentDate()),
                                                                  QStringLiteral("Walk"),
                                                                  {},
                                                                  QStringLiteral("#E85B4E"),
                                                                  {},
                                                                  QStringLiteral("09:00"),
                                                                  QStringLiteral("10:00")}));
        _ids[RouteId::SummaryEdit] =
            run(r.read(summariesProvider)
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
QList<QList<RouteId>> routeChains() {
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
} // namespace

class RouteWalkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs in parts side by side: TOLVANE_WALK_PART "i/n" walks every n-th walk of the test, in
    // the order the test runs them, from the i-th (counted from 1).
    void init() {
        const QStringList part = qEnvironmentVariable("TOLVANE_WALK_PART").split(QLatin1Char('/'));
        const int index = part.value(0).toInt();
        const int parts = part.value(1).toInt();
        if (parts > 1 && _walks++ % parts != index - 1)
            QSKIP("walked by another part");
    }

    // Each order of the account pages' links and Escape ends in a sign-in that works; after each
    // step the pages shown are the expected ones and their forms work. The links are pressed by
    // the mouse, the keys and a screen reader in turn.
    void accountPagesInEveryOrder_data() {
        QTest::addColumn<QString>("order");
        // Reported: the reset page's Login put a second sign-in page over the first; Escape took
        // it away and the first one's sign-in read a field of the page gone.
        QTest::newRow("FLE") << QStringLiteral("FLE");
        for (const QString& order : accountOrders(5))
            QTest::newRow(qPrintable(order)) << order;
        // Each page's form sent: a reset link (R), a wrong password (W), a sign-in that asks for a
        // second factor (T) given (C) or left, a sign-up (U).
        for (const char* order : {"FRL", "FRE", "W", "TL", "TC", "SU", "FLSU", "FLTC"})
            QTest::newRow(order) << QString::fromLatin1(order);
    }
    void accountPagesInEveryOrder() {
        QFETCH(QString, order);
        WalkedApp app;
        AccountWalk walk(app);
        QVERIFY(walk.whole(QStringLiteral("start")));
        for (int i = 0; i < order.size(); ++i) {
            QVERIFY2(walk.step(order.at(i), Press(i % 3)), qPrintable(order.left(i + 1)));
            if (walk.signedIn())
                break;
            QVERIFY2(walk.whole(order.left(i + 1)), qPrintable(order.left(i + 1)));
        }
        if (!walk.signedIn()) {
            if (walk.pages().back() != QLatin1Char('L')) {
                QVERIFY(walk.step(QLatin1Char('L'), Press::Mouse));
                QVERIFY(walk.whole(QStringLiteral("back to sign-in")));
            }
            QVERIFY(walk.signIn());
        }
        QVERIFY(walk.inWorkspaces());
    }

    // Every route opened over the routes before it and left again, by Escape, by its back arrow
    // and by Alt+Left (which goes nowhere) then Escape: the page below shows again; a first page
    // stays. The walk ends signed in and whole.
    void everyRouteOpenedAndLeft_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Escape") << int(Back::Escape);
        QTest::newRow("back arrow") << int(Back::Arrow);
        QTest::newRow("Alt+Left, then Escape") << int(Back::AltLeftThenEscape);
    }
    void everyRouteOpenedAndLeft() {
        QFETCH(int, how);
        WalkedApp app;
        RouteWalk walk(app);
        QVERIFY(walk.start());
        for (const QList<RouteId>& chain : routeChains()) {
            QVERIFY(walk.open(chain));
            const bool editor = qobject_cast<EditorPage*>(app.navigator()->currentPage()) != nullptr;
            QVERIFY2(walk.back(Back(how)), qPrintable(walk.location(chain.last())));
            const RouteId below = chain.size() > 1 ? chain.at(chain.size() - 2) : chain.last();
            QVERIFY2(walk.shows(below),
                     qPrintable(walk.location(chain.last()) + QStringLiteral(" left for ") +
                                app.navigator()->location()));
            if (editor) {
                QVERIFY(walk.open(chain));
                QVERIFY(walk.leaveWithTypedText(chain, Back(how)));
            }
        }
    }

    // The questions that end in a coroutine going on after the answer, each answered both ways:
    // the deletion of the workspace shown, and a sign-out that would drop changes the server has
    // not taken. The answer that keeps leaves all as it was; the other one goes through; then the
    // user signs in again.
    void questionsAnsweredBothWays() {
        WalkedApp app;
        // The server takes no changes, so they stay unsent and the sign-out asks about them.
        app.api.server.answer(QStringLiteral("POST"), QStringLiteral("sync/push/"), 500, QByteArray("{}"));
        RouteWalk walk(app);
        QVERIFY(walk.start());
        auto* workspaces = app.registry().read(workspaceListProvider);
        const QString deleted = workspaces->state().first().id;
        const auto listed = [workspaces, deleted] {
            for (const WorkspaceModel& w : workspaces->state()) {
                if (w.id == deleted)
                    return true;
            }
            return false;
        };
        QVERIFY(walk.open({RouteId::Workspaces, RouteId::Workspace}));
        for (const QString& answer : {t().cancel(), t().delete_()}) {
            auto* screen = qobject_cast<WorkspaceScreen*>(app.navigator()->currentPage());
            QVERIFY(screen);
            walk.expectQuestions(answer);
            screen->deleteWorkspace();
            QTRY_COMPARE(walk.questionsAsked(), 1);
            userPause();
            QTRY_COMPARE(listed(), answer == t().cancel());
        }
        QVERIFY(walk.shows(RouteId::Workspaces));

        for (const QString& answer : {t().cancel(), t().logout()}) {
            auto* avatar = app.window()->findChild<QWidget*>(QStringLiteral("railAvatar"));
            QVERIFY(avatar && avatar->isVisible());
            QTest::mouseClick(avatar, Qt::LeftButton);
            QMenu* menu = nullptr;
            QTRY_VERIFY((menu = app.window()->findChild<QMenu*>(QStringLiteral("avatarMenu"))));
            walk.expectQuestions(answer);
            QTest::mouseClick(menu->findChild<QPushButton*>(QStringLiteral("avatarMenuLogout")),
                              Qt::LeftButton);
            QTRY_COMPARE(walk.questionsAsked(), 1);
            userPause();
            QTRY_COMPARE(app.signedIn(), answer == t().cancel());
        }
        AccountWalk account(app);
        QVERIFY(account.whole(QStringLiteral("signed out")));
        QVERIFY(account.signIn());
        QVERIFY(account.inWorkspaces());
    }

private:
    int _walks = 0;
};

TOLVANE_TEST_MAIN(RouteWalkTest)
#include "tst_route_walk.moc"
