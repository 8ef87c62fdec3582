#include "app/ringing_handler.h"
#include "app/route_walk.h"
#include "core/sync/sync_service.h"
#include "core/utils/spawn.h"
#include "features/alarms/screens/alarm_add_edit_page.h"
#include "features/events/screens/event_list_screen.h"
#include "features/events/widgets/event_card.h"
#include "features/settings/screens/theme_page.h"
#include "features/workspaces/screens/workspace_screen.h"
#include "shared/widgets/color_picker_button.h"
#include "shared/widgets/snack_bar.h"
#include "support/test_main.h"
#include "support/ui/fake_ringing_audio.h"

#include <QDialogButtonBox>
#include <QMenu>
#include <QSet>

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

    // Every route of the route table is walked: by routeChains(), or apart (and then named).
    void everyRouteIsWalked() {
        QSet<RouteId> walked;
        for (const QList<RouteId>& chain : routeChains())
            walked.insert(chain.last());
        for (const RouteDef& route : routeTable())
            QVERIFY2(walked.contains(route.id) != routesWalkedApart().contains(route.id),
                     qPrintable(route.pattern));
    }

    // An alarm rings, or a desktop notice's page is opened, over every editor with text typed in
    // it, opened by its location and as a page without one (as the timings tab and the workspace
    // rail open theirs): the page comes over it, and once it is dismissed or snoozed (by the mouse,
    // the keys or a screen reader), or left, the editor is back as it was, the text typed in it,
    // and leaves as usual.
    void ringingOverEveryEditor_data() {
        QTest::addColumn<QString>("over");
        QTest::newRow("Dismiss") << QStringLiteral("dismiss");
        QTest::newRow("Snooze") << QStringLiteral("snooze");
        QTest::newRow("a notice's page") << QStringLiteral("notice");
    }
    void ringingOverEveryEditor() {
        QFETCH(QString, over);
        const FakeRingingAudio audio;
        WalkedApp app;
        RouteWalk walk(app);
        QVERIFY(walk.start());
        int rung = 0;
        const QString noticePlace = walk.location(RouteId::WorkspaceMembers);
        // Types into the editor shown, brings the page over it and closes that; the editor is
        // back as it was, and leaves by Escape once its changes are discarded.
        const auto ringOver = [&](EditorPage* shown, const QString& where) {
            // Watched: an editor the page over it closed is gone.
            const QPointer<EditorPage> editor(shown);
            const QPointer<QWidget> field = RouteWalk::typeInto(editor, QStringLiteral(" typed"));
            QVERIFY2(field, qPrintable(where));
            const QString typed = RouteWalk::textOf(field);
            if (over == QLatin1String("notice")) {
                openNoticeTarget(app.registry(), {{QStringLiteral("workspace_id"), walk.workspace()},
                                                  {QStringLiteral("screen"), QStringLiteral("members")}});
                QVERIFY2(walk.shows(RouteId::WorkspaceMembers), qPrintable(where));
                QVERIFY2(walk.back(Back::Escape), qPrintable(where));
                QVERIFY2(QTest::qWaitFor([&] { return app.navigator()->location() != noticePlace; }),
                         qPrintable(where));
            } else {
                QVERIFY2(walk.ring(), qPrintable(where));
                QVERIFY2(walk.answerRinging(over == QLatin1String("snooze"), Press(rung++ % 3)),
                         qPrintable(where));
            }
            QVERIFY2(QTest::qWaitFor([&] {
                         return editor && editor->isVisible() &&
                                editor->isAncestorOf(QApplication::focusWidget());
                     }),
                     qPrintable(where));
            QVERIFY2(field && RouteWalk::textOf(field) == typed, qPrintable(where));
            QVERIFY2(walk.back(Back::Escape, t().discard()), qPrintable(where));
            QVERIFY2(QTest::qWaitFor([&] { return !editor || !editor->isVisible(); }), qPrintable(where));
        };
        int editors = 0;
        for (const QList<RouteId>& chain : routeChains()) {
            QVERIFY(walk.open(chain));
            if (!qobject_cast<EditorPage*>(app.navigator()->currentPage()))
                continue;
            ++editors;
            for (const bool plain : {false, true}) {
                const QString where =
                    walk.location(chain.last()) + (plain ? QStringLiteral(" (plain)") : QString());
                if (plain) {
                    QVERIFY(walk.open(chain.first(chain.size() - 1)));
                    app.navigator()->pushPage(walk.buildScreen(chain.last()));
                }
                auto* editor = qobject_cast<EditorPage*>(app.navigator()->currentPage());
                QVERIFY2(editor, qPrintable(where));
                ringOver(editor, where);
                if (QTest::currentTestFailed())
                    return;
            }
        }
        QVERIFY(editors >= 9);
        // The theme editor opens inside the theme page.
        QVERIFY(walk.open({RouteId::Settings, RouteId::SettingsTheme}));
        auto* themes = qobject_cast<ThemePage*>(app.navigator()->currentPage());
        QVERIFY(themes);
        themes->openEditor(std::nullopt);
        EditorPage* themeEditor = nullptr;
        QTRY_VERIFY((themeEditor = themes->findChild<EditorPage*>()) && themeEditor->isVisible());
        ringOver(themeEditor, QStringLiteral("theme editor"));
    }

    // The server ends the session (it no longer takes the sign-in) while each editor holds text
    // typed in it: the sign-in page shows, and once the user signed in again, the editor opened at
    // the same place shows the text, kept as a draft or saved as the editor saves by itself.
    // Discarded there, it is gone.
    void signOutOverEveryEditor() {
        WalkedApp app;
        RouteWalk walk(app);
        QVERIFY(walk.start());
        int editors = 0;
        for (const QList<RouteId>& chain : routeChains()) {
            QVERIFY(walk.open(chain));
            auto* editor = qobject_cast<EditorPage*>(app.navigator()->currentPage());
            if (!editor)
                continue;
            const QString where = walk.location(chain.last());
            const QString typed = QStringLiteral(" kept%1").arg(++editors);
            QVERIFY2(RouteWalk::typeInto(editor, typed), qPrintable(where));
            app.api.server.expireAccessTokens();
            app.api.server.revokeRefreshTokens();
            spawn(app.registry().read(syncServiceProvider)->syncNow(), QStringLiteral("walk sync"));
            QTRY_VERIFY2(app.navigator()->location() == RoutePaths::login, qPrintable(where));
            AccountWalk account(app);
            QVERIFY2(account.signIn() && account.inWorkspaces(), qPrintable(where));

            QVERIFY(walk.open(chain));
            const QPointer<EditorPage> again = qobject_cast<EditorPage*>(app.navigator()->currentPage());
            QVERIFY2(again, qPrintable(where));
            QTRY_VERIFY2(again && !again->isLoading() && RouteWalk::textsOf(again).filter(typed).size() == 1,
                         qPrintable(where + QStringLiteral(": ") +
                                    (again ? RouteWalk::textsOf(again).join(QLatin1Char('|')) : QString())));
            QVERIFY2(walk.back(Back::Escape, t().discard()), qPrintable(where));
            QTRY_VERIFY2(!again || !again->isVisible(), qPrintable(where));
        }
        QVERIFY(editors >= 9);
    }

    // A route changes by itself (an alarm rings, a desktop notice's page is opened, the server
    // ends the session) while a question, a picker or a menu is open, each opened by the mouse,
    // the keys and a screen reader. Nothing is lost and the choice is answered afterwards as if
    // nothing had come: "Discard changes?" answered Discard under the ringing page or the notice's
    // page leaves the editor once it shows again; a time picked shows in the editor; a menu closes.
    // After the session's end the sign-in page shows, and the next sign-in offers the text typed.
    // The choice is found among the windows shown and answered there.
    void routeChangeWhileAChoiceIsOpen_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("how");
        // The colour picker is the theme editor's; "nothing" is the text
        // typed alone, in an editor opened as a page without a path (as the timings tab opens it).
        const QStringList choices{QStringLiteral("nothing"), QStringLiteral("question"),
                                  QStringLiteral("picker"), QStringLiteral("menu"),
                                  QStringLiteral("colour picker")};
        const QStringList changes{QStringLiteral("ringing"), QStringLiteral("notice"),
                                  QStringLiteral("sign-out")};
        const char* names[] = {"mouse", "keys", "screen reader"};
        for (qsizetype c = 0; c < choices.size(); ++c) {
            for (qsizetype r = 0; r < changes.size(); ++r) {
                const int how = int((c + r) % 3);
                QTest::addRow("%s by %s, %s", qPrintable(choices.at(c)), names[how],
                              qPrintable(changes.at(r)))
                    << choices.at(c) << changes.at(r) << how;
            }
        }
    }
    void routeChangeWhileAChoiceIsOpen() {
        QFETCH(QString, choice);
        QFETCH(QString, change);
        QFETCH(int, how);
        const FakeRingingAudio audio;
        WalkedApp app;
        RouteWalk walk(app);
        QVERIFY(walk.start());
        walk.holdQuestions(true);

        // What the choice is opened over, and the control that opens it.
        QList<RouteId> chain{RouteId::Workspaces, RouteId::Workspace};
        chain << (choice == QLatin1String("question") ? RouteId::TimingAdd
                  : choice == QLatin1String("picker") ? RouteId::Alarms
                                                      : RouteId::Events);
        if (choice == QLatin1String("picker"))
            chain << RouteId::AlarmAdd;
        if (choice == QLatin1String("colour picker"))
            chain = {RouteId::Settings, RouteId::SettingsTheme};
        if (choice == QLatin1String("nothing"))
            chain = {RouteId::Workspaces, RouteId::Workspace};
        QVERIFY(walk.open(chain));
        if (choice == QLatin1String("nothing"))
            app.navigator()->pushPage(walk.buildScreen(RouteId::TimingAdd));
        // Watched: a page or an editor the route change closed is gone.
        const QPointer<QWidget> page = app.navigator()->currentPage();
        QPointer<EditorPage> editor = qobject_cast<EditorPage*>(page);
        if (auto* themes = qobject_cast<ThemePage*>(page)) {
            themes->openEditor(std::nullopt);
            QTRY_VERIFY((editor = themes->findChild<EditorPage*>()) && editor->isVisible() &&
                        !editor->isLoading());
        }
        QPointer<QWidget> field;
        QString typed;
        if (editor) {
            field = RouteWalk::typeInto(editor, QStringLiteral(" typed"));
            QVERIFY(field);
            typed = RouteWalk::textOf(field);
        }
        QAbstractButton* opener = nullptr;
        if (choice == QLatin1String("nothing")) {
            QVERIFY(editor);
        } else if (choice == QLatin1String("question")) {
            opener = backArrowOf(page);
        } else if (choice == QLatin1String("picker")) {
            opener = qobject_cast<AlarmAddEditPage*>(page)->timeButton();
        } else if (choice == QLatin1String("colour picker")) {
            opener = editor->findChild<ColorPickerButton*>();
        } else {
            auto* events = qobject_cast<EventListScreen*>(page);
            QVERIFY(events);
            QTRY_VERIFY(!events->cards().isEmpty());
            opener = events->cards().first()->menuButton();
        }
        if (choice != QLatin1String("nothing")) {
            QVERIFY(opener);
            QTRY_VERIFY(!opener->visibleRegion().isEmpty());
        }
        const QString noticePlace = walk.location(RouteId::WorkspaceMembers);
        // The theme editor keeps nothing that is not saved: leaving it never asks.
        const bool unsaved = editor && editor->hasUnsavedChanges();

        // Once the choice shows: the route changes; once that shows: the choice is answered.
        int step = 0;
        QTimer script;
        connect(&script, &QTimer::timeout, &script, [&] {
            QWidget* open = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                              : QApplication::activeModalWidget();
            if (step == 0 && (choice == QLatin1String("nothing") || (open && open->isVisible()))) {
                step = 1;
                if (change == QLatin1String("ringing")) {
                    app.registry()
                        .read(notificationManagerProvider)
                        ->showRingingScreen(walk.ringingPayload(), std::nullopt);
                } else if (change == QLatin1String("notice")) {
                    openNoticeTarget(app.registry(), {{QStringLiteral("workspace_id"), walk.workspace()},
                                                      {QStringLiteral("screen"), QStringLiteral("members")}});
                } else {
                    app.api.server.expireAccessTokens();
                    app.api.server.revokeRefreshTokens();
                    spawn(app.registry().read(syncServiceProvider)->syncNow(), QStringLiteral("walk sync"));
                }
                return;
            }
            if (step == 1) {
                const QString at = app.navigator()->location();
                const bool changed = change == QLatin1String("ringing")  ? at.startsWith(RoutePaths::ringing)
                                     : change == QLatin1String("notice") ? at == noticePlace
                                                                         : at == RoutePaths::login;
                if (!changed)
                    return;
                step = 2;
                // The choice, if it is still there, is answered as the user would.
                if (open && open->isVisible()) {
                    if (auto* menu = qobject_cast<QMenu*>(open)) {
                        QTest::keyClick(menu, Qt::Key_Escape);
                    } else {
                        // The question is answered Discard; a picker takes what it shows.
                        const auto accepts = [&choice](QPushButton* button) {
                            if (choice == QLatin1String("question"))
                                return button->text() == t().discard();
                            const auto* box = qobject_cast<QDialogButtonBox*>(button->parentWidget());
                            return box ? box->buttonRole(button) == QDialogButtonBox::AcceptRole
                                       : button->isDefault();
                        };
                        for (QPushButton* button : open->findChildren<QPushButton*>()) {
                            if (accepts(button) && button->isVisible()) {
                                QTest::mouseClick(button, Qt::LeftButton);
                                break;
                            }
                        }
                    }
                }
                script.stop();
            }
        });
        script.start(10);
        if (opener)
            press(opener, Press(how));
        QTRY_VERIFY_WITH_TIMEOUT(step == 2, 20000);
        userPause();
        QTRY_VERIFY(!QApplication::activeModalWidget() && !QApplication::activePopupWidget());
        // Where no window manager gives the activation back, by hand.
        QApplication::setActiveWindow(app.window());
        userPause();

        if (change == QLatin1String("sign-out")) {
            AccountWalk account(app);
            QVERIFY(account.whole(QStringLiteral("after the session's end")));
            QVERIFY(account.signIn());
            QVERIFY(account.inWorkspaces());
            if (unsaved) {
                // What was typed is offered again.
                QTRY_VERIFY(keptDraftsOffer(app.window()));
                QCOMPARE(keptDraftsOffer(app.window())->accessibleName(), t().draftsKept());
            }
            return;
        }
        if (change == QLatin1String("ringing"))
            QVERIFY(walk.answerRinging(false, Press(how)));
        else
            QVERIFY(walk.back(Back::Escape));
        if (choice == QLatin1String("nothing")) {
            QTRY_VERIFY(page && app.navigator()->currentPage() == page);
            QVERIFY(editor && editor->isVisible());
            QCOMPARE(RouteWalk::textOf(field), typed);
        } else if (choice == QLatin1String("question")) {
            // Discarded under the page that came: the editor leaves once it shows again.
            QVERIFY(walk.shows(RouteId::Workspace));
            QTRY_VERIFY(!field);
        } else {
            QVERIFY(walk.shows(chain.last()));
            QVERIFY(page && app.navigator()->currentPage() == page);
            if (field) {
                QVERIFY(editor && editor->isVisible());
                QCOMPARE(RouteWalk::textOf(field), typed);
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
