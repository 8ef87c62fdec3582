#include "app/route_walk.h"
#include "features/workspaces/screens/workspace_screen.h"
#include "support/test_main.h"

#include <QMenu>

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
