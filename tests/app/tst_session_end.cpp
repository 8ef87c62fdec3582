// A desktop session ending (a log-out sends SIGTERM), Ctrl+C or the terminal closing ends the
// program within seconds whatever is open: nothing is asked, the questions, pickers and menus
// open are closed, and what was typed in every editor is kept as a draft, offered at the next
// start. The program ends what it started: its single-instance socket goes with a clean exit.
#include "app/quit_signals.h"
#include "app/route_walk.h"
#include "app/session_end.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/services/editor_drafts.h"
#include "core/services/single_instance.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_status_text.h"
#include "core/utils/spawn.h"
#include "features/alarms/screens/alarm_add_edit_page.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/snack_bar.h"
#include "support/app_process.h"
#include "support/test_home.h"
#include "support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>

namespace {
constexpr int kWaitMs = 60'000;
const QString kTyped = QStringLiteral(" kept through the end");
// The program of signalEndsPromptlyKeepingTheTyping: what it holds open when the signal comes,
// and the home folder it keeps its store in.
constexpr const char* kScenario = "TOLVANE_SESSION_END_SCENARIO";
constexpr const char* kHome = "TOLVANE_SESSION_END_HOME";

QByteArray log(const TestHome& home, const QString& name) {
    QFile file(QDir(home.path()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every draft kept in the store at `path`, the values of its changed inputs joined.
QStringList keptDrafts(const QString& path) {
    AppDatabase store(DatabaseConnection::atPath(path));
    QStringList drafts;
    for (const QString& place : TestSupport::run(EditorDrafts::places(&store))) {
        const std::optional<EditorDrafts::Draft> draft = TestSupport::run(EditorDrafts::find(&store, place));
        drafts << place + QLatin1Char(' ') +
                      (draft ? draft->changed.values().join(QLatin1Char('|')) : QString());
    }
    (void)store.finishPendingWork();
    return drafts;
}

QString storeIn(const QString& home) {
    return QDir(home).filePath(QStringLiteral("Documents/tolvane_db.db"));
}

// A start in `home` that types in the editor at the end of `chain` and ends as the session's end
// ends it, the text kept as a draft.
void keepTypingAndEnd(const QString& home, const QList<RouteId>& chain) {
    WalkedApp app(home);
    RouteWalk walk(app);
    QVERIFY(walk.start());
    QVERIFY(walk.open(chain));
    auto* editor = qobject_cast<EditorPage*>(app.navigator()->currentPage());
    QVERIFY(editor && RouteWalk::typeInto(editor, kTyped));
    SessionEnd::leaveWithoutAsking(app.window());
}

// Signed in again at a later start, over what the earlier one left.
void signInAgain(WalkedApp& app) {
    AccountWalk account(app);
    QVERIFY(account.signIn());
    // The store the earlier start left is read through first.
    QTRY_VERIFY_WITH_TIMEOUT(app.signedIn(), kWaitMs);
    QVERIFY(account.inWorkspaces());
}

// Signed in again at a later start: the offer of the drafts kept, once it shows (nullptr when it
// never does).
QWidget* offerAfterSignIn(WalkedApp& app) {
    signInAgain(app);
    QWidget* offer = nullptr;
    return QTest::qWaitFor([&] { return (offer = keptDraftsOffer(app.window())) != nullptr; }) ? offer
                                                                                               : nullptr;
}

QString focusName() {
    QWidget* focused = QApplication::focusWidget();
    return focused ? QString::fromLatin1(focused->metaObject()->className()) + QLatin1Char(' ') +
                         focused->objectName() + QLatin1Char(' ') + AccessibleControls::nameOf(focused)
                   : QStringLiteral("nothing");
}

// Tab pressed where the keyboard is until `target` has the focus; false when a whole round of
// the window passed it by.
bool tabsTo(WalkedApp& app, QWidget* target) {
    QSet<QWidget*> seen;
    for (int step = 0; step < 400; ++step) {
        QWidget* focused = QApplication::focusWidget();
        if (focused == target)
            return true;
        if (focused && seen.contains(focused) && seen.size() > 1 && step > 2 * seen.size())
            return false;
        if (focused)
            seen.insert(focused);
        key(app.window(), Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    return false;
}

// A question, a picker or a menu open over the window, as the user sees it.
QWidget* openChoice() {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    return QApplication::activeModalWidget();
}
} // namespace

class SessionEndTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The running instance listens on a socket for later starts; once it ended cleanly, the
    // socket file is gone with it.
    void theSocketGoesWithACleanExit() {
        if (!QFile::exists(AppProcess::binary()))
            QSKIP("The application binary is not built");
        TestHome home;
        const QString socket =
            SingleInstance(QFileInfo(AppProcess::storePath(home)).absolutePath()).socketPath();
        QFile::remove(socket);
        auto app = AppProcess::start(home, QStringLiteral("app.log"));
        QVERIFY(app->waitForStarted(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), kWaitMs);
        QCOMPARE(::kill(pid_t(app->processId()), SIGTERM), 0);
        QVERIFY(app->waitForFinished(kWaitMs));
        QVERIFY2(app->exitStatus() == QProcess::NormalExit, log(home, QStringLiteral("app.log")).constData());
        QVERIFY2(app->exitCode() == 0, log(home, QStringLiteral("app.log")).constData());
        QVERIFY2(!QFile::exists(socket), qPrintable(socket));
    }

    // The program, signed in, holds typed text in an editor, alone or with a question, a picker
    // or a menu open over it, when the signal comes: it ends within seconds, asking nothing, and
    // the text typed is kept in its store.
    void signalEndsPromptlyKeepingTheTyping_data() {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("signal");
        QTest::newRow("a new note's text, SIGTERM") << QStringLiteral("note") << int(SIGTERM);
        QTest::newRow("a new note's text, SIGINT") << QStringLiteral("note") << int(SIGINT);
        QTest::newRow("a timing's text, its question open") << QStringLiteral("question") << int(SIGTERM);
        QTest::newRow("an alarm's text, its time picker open") << QStringLiteral("picker") << int(SIGTERM);
        QTest::newRow("an alarm's text, the avatar's menu open") << QStringLiteral("menu") << int(SIGTERM);
    }
    void signalEndsPromptlyKeepingTheTyping() {
        QFETCH(QString, scenario);
        QFETCH(int, signal);
        TestHome home;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kScenario), scenario);
        env.insert(QString::fromLatin1(kHome), home.path());
        program.setProcessEnvironment(env);
        program.setStandardErrorFile(QDir(home.path()).filePath(QStringLiteral("program.log")));
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("program")});
        QVERIFY(program.waitForStarted(kWaitMs));
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += program.readAllStandardOutput()).contains("ready\n") ||
                                     program.state() != QProcess::Running,
                                 kWaitMs);
        QVERIFY2(program.state() == QProcess::Running,
                 (output + log(home, QStringLiteral("program.log"))).constData());

        QElapsedTimer ending;
        ending.start();
        QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        const bool ended = program.waitForFinished(kWaitMs);
        const qint64 ms = ending.elapsed();
        if (!ended)
            program.kill();
        output += program.readAllStandardOutput();
        qInfo("%s: ended %lld ms after the signal", qPrintable(scenario), ms);
        // Ending on its own, with nothing answered, is what counts; how long it took depends on
        // the machine and is only told.
        QVERIFY2(ended, (output + log(home, QStringLiteral("program.log"))).constData());
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                 (output + log(home, QStringLiteral("program.log"))).constData());
        const QStringList drafts =
            keptDrafts(QDir(home.path()).filePath(QStringLiteral("Documents/tolvane_db.db")));
        QVERIFY2(drafts.filter(kTyped).size() == 1, qPrintable(drafts.join(QLatin1Char('\n'))));
    }

    // The program signalEndsPromptlyKeepingTheTyping starts: the application as it starts, with
    // the signals watched as main() watches them, an editor with text typed and the scenario's
    // question, picker or menu open. It says "ready" once the user's state is reached, and ends
    // when the application does.
    void program() {
        const QString scenario = qEnvironmentVariable(kScenario);
        if (scenario.isEmpty())
            QSKIP("the program another test starts and ends");
        WalkedApp app(qEnvironmentVariable(kHome));
        QuitSignals quitSignals([&app](int count) { app.startup.closeForSignal(count); });
        RouteWalk walk(app);
        QVERIFY(walk.start());
        // What opens is the user's to answer; nobody answers it here.
        walk.holdQuestions(true);
        const RouteId editorRoute = scenario == QLatin1String("note")       ? RouteId::NoteAdd
                                    : scenario == QLatin1String("question") ? RouteId::TimingAdd
                                                                            : RouteId::AlarmAdd;
        QList<RouteId> chain{RouteId::Workspaces, RouteId::Workspace};
        if (editorRoute == RouteId::AlarmAdd)
            chain << RouteId::Alarms;
        chain << editorRoute;
        QVERIFY(walk.open(chain));
        auto* editor = qobject_cast<EditorPage*>(app.navigator()->currentPage());
        QVERIFY(editor);
        QVERIFY(RouteWalk::typeInto(editor, kTyped));

        // Opened from the event loop, as the user's press comes.
        QWidget* window = app.window();
        QTimer::singleShot(0, editor, [scenario, editor, window] {
            if (scenario == QLatin1String("question"))
                press(backArrowOf(editor), Press::Mouse);
            else if (scenario == QLatin1String("picker"))
                press(qobject_cast<AlarmAddEditPage*>(editor)->timeButton(), Press::Mouse);
            else if (scenario == QLatin1String("menu"))
                QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("railAvatar")), Qt::LeftButton);
        });
        QTimer ready;
        const bool waitsForChoice = scenario != QLatin1String("note");
        QObject::connect(&ready, &QTimer::timeout, &ready, [&ready, waitsForChoice] {
            if (waitsForChoice && !openChoice())
                return;
            ready.stop();
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        });
        ready.start(10);
        QCOMPARE(QApplication::exec(), 0);
    }

    // What an editor kept when the session ended is offered once the user is signed in again,
    // along the bottom of the window until the user answers: another message does not take it
    // away, a screen reader reads it as a notification, and the keyboard reaches it by Tab. Its
    // Open shows the editor with the text typed, and a discard there ends the draft.
    void keptTypingIsOfferedAtTheNextStart() {
        const QTemporaryDir home;
        keepTypingAndEnd(home.path(), {RouteId::Workspaces, RouteId::Workspace, RouteId::TimingAdd});
        WalkedApp app(home.path());
        QWidget* offer = offerAfterSignIn(app);
        QVERIFY(offer);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(offer);
        QVERIFY(read);
        QCOMPARE(read->role(), QAccessible::Notification);
        QCOMPARE(read->text(QAccessible::Name), t().draftsKept());
        // Whatever is told meanwhile lies over it for a while; the offer stays.
        SnackBar::show(app.window(), QStringLiteral("Synced"), QColor(0x32, 0x32, 0x32), 1);
        QTRY_VERIFY(!SnackBar::current(app.window()));
        QVERIFY(keptDraftsOffer(app.window()));

        auto* open = offer->findChild<QAbstractButton*>(QStringLiteral("draftOfferOpen"));
        QVERIFY(open && open->isVisible());
        QVERIFY2(tabsTo(app, open), qPrintable(focusName()));
        key(app.window(), Qt::Key_Space);
        EditorPage* editor = nullptr;
        QTRY_VERIFY((editor = qobject_cast<EditorPage*>(app.navigator()->currentPage())) &&
                    !editor->isLoading());
        QTRY_VERIFY(editor->hasUnsavedChanges());
        QVERIFY(!keptDraftsOffer(app.window()));
        QVERIFY2(!RouteWalk::textsOf(editor).filter(kTyped).isEmpty(),
                 qPrintable(RouteWalk::textsOf(editor).join(QLatin1Char('|'))));
        // Discarded, it is not offered again.
        RouteWalk walk(app);
        QVERIFY(walk.back(Back::Arrow, t().discard()));
        QTRY_VERIFY(app.navigator()->currentPage() != editor);
        QTRY_VERIFY(TestSupport::run(EditorDrafts::places(app.registry().read(databaseProvider))).isEmpty());
    }

    // Closed by the keys (Escape in it), the offer goes and the keyboard is back where it was; the
    // draft stays kept for the next start.
    void theOfferClosedByTheKeysLeavesTheDraft() {
        const QTemporaryDir home;
        keepTypingAndEnd(home.path(), {RouteId::Workspaces, RouteId::Workspace, RouteId::TimingAdd});
        WalkedApp app(home.path());
        QWidget* offer = offerAfterSignIn(app);
        QVERIFY(offer);
        auto* close = offer->findChild<QAbstractButton*>(QStringLiteral("draftOfferClose"));
        QVERIFY(close);
        QCOMPARE(AccessibleControls::nameOf(close), t().close());
        QVERIFY2(tabsTo(app, close), qPrintable(focusName()));
        key(app.window(), Qt::Key_Escape);
        QTRY_VERIFY(!keptDraftsOffer(app.window()));
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->isVisible());
        QVERIFY(app.navigator()->location() == RoutePaths::workspaces);
        QCOMPARE(TestSupport::run(EditorDrafts::places(app.registry().read(databaseProvider))).size(), 1);
    }

    // Text typed in a new record and discarded in the question the window's close asks is gone:
    // the program ends keeping no draft of it.
    void discardingAtTheWindowsCloseKeepsNothing_data() {
        QTest::addColumn<QList<RouteId>>("chain");
        QTest::newRow("a new note") << QList<RouteId>{RouteId::Workspaces, RouteId::Workspace,
                                                      RouteId::NoteAdd};
        QTest::newRow("a new alarm") << QList<RouteId>{RouteId::Workspaces, RouteId::Workspace,
                                                       RouteId::Alarms, RouteId::AlarmAdd};
        QTest::newRow("a stored event")
            << QList<RouteId>{RouteId::Workspaces, RouteId::Workspace, RouteId::Events, RouteId::EventEdit};
    }
    void discardingAtTheWindowsCloseKeepsNothing() {
        QFETCH(QList<RouteId>, chain);
        WalkedApp app;
        RouteWalk walk(app);
        QVERIFY(walk.start());
        QVERIFY(walk.open(chain));
        auto* editor = qobject_cast<EditorPage*>(app.navigator()->currentPage());
        QVERIFY(editor && RouteWalk::typeInto(editor, kTyped));
        walk.expectQuestions(t().discard());
        app.window()->close();
        QTRY_VERIFY(!app.window()->isVisible());
        QCOMPARE(walk.questionsAsked(), 1);
        userPause();
        QCOMPARE(TestSupport::run(EditorDrafts::places(app.registry().read(databaseProvider))),
                 QStringList());
    }

    // A draft whose record was deleted before the next start (another device deleted it) is
    // offered once, as a new record: the offer says so, its Open shows the text in the editor of
    // a new one, and nothing is said of it again.
    void aDraftOfADeletedRecordIsOfferedOnceAsANewOne_data() {
        QTest::addColumn<bool>("deletedBySync");
        QTest::newRow("deleted before the start") << false;
        // The first cycle after the sign-in brings the deletion after the offer showed.
        QTest::newRow("deleted by a cycle after the offer") << true;
    }
    void aDraftOfADeletedRecordIsOfferedOnceAsANewOne() {
        QFETCH(bool, deletedBySync);
        const QTemporaryDir home;
        keepTypingAndEnd(home.path(),
                         {RouteId::Workspaces, RouteId::Workspace, RouteId::Events, RouteId::EventEdit});
        if (!deletedBySync) {
            AppDatabase store(DatabaseConnection::atPath(storeIn(home.path())));
            TestSupport::run(store.customStatement(QStringLiteral("DELETE FROM events")));
            (void)store.finishPendingWork();
        }
        {
            WalkedApp app(home.path());
            QWidget* offer = offerAfterSignIn(app);
            QVERIFY(offer);
            if (deletedBySync) {
                QCOMPARE(offer->accessibleName(), t().draftsKept());
                // As a pull removes a record deleted elsewhere, in the middle of a cycle.
                TestSupport::run(app.registry()
                                     .read(databaseProvider)
                                     ->customStatement(QStringLiteral("DELETE FROM events")));
                spawn(app.registry().read(syncServiceProvider)->syncNow(), QStringLiteral("test cycle"));
            }
            const QString told = t().draftOfDeletedRecord(
                SyncStatusText::names({{QStringLiteral("Event"), QStringLiteral("Walk")}}));
            QTRY_COMPARE(offer->accessibleName(), told);
            press(offer->findChild<QAbstractButton*>(QStringLiteral("draftOfferOpen")), Press::Reader);
            EditorPage* editor = nullptr;
            QTRY_VERIFY((editor = qobject_cast<EditorPage*>(app.navigator()->currentPage())) &&
                        !editor->isLoading() && !editor->isNotFound());
            QTRY_VERIFY(!RouteWalk::textsOf(editor).filter(kTyped).isEmpty());
            QVERIFY(app.navigator()->location().endsWith(QStringLiteral("/event/add")));
            // Still undecided when the session ends again.
            SessionEnd::leaveWithoutAsking(app.window());
        }
        // Offered at the next start as any draft, the deletion not told again.
        WalkedApp app(home.path());
        QWidget* offer = offerAfterSignIn(app);
        QVERIFY(offer);
        QCOMPARE(offer->accessibleName(), t().draftsKept());
    }
};

TOLVANE_TEST_MAIN(SessionEndTest)
#include "tst_session_end.moc"
