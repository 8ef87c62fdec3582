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
#include "features/alarms/screens/alarm_add_edit_page.h"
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

// Every draft kept in the store at `path`, its values joined.
QStringList keptDrafts(const QString& path) {
    AppDatabase store(DatabaseConnection::atPath(path));
    QStringList drafts;
    for (const QString& place : TestSupport::run(EditorDrafts::places(&store))) {
        const std::optional<EditorDrafts::Values> values =
            TestSupport::run(EditorDrafts::find(&store, place));
        drafts << place + QLatin1Char(' ') + (values ? values->values().join(QLatin1Char('|')) : QString());
    }
    (void)store.finishPendingWork();
    return drafts;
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

    // What an editor kept when the session ended is offered once the user is signed in again:
    // the snack bar says so, its Open shows the editor with the text typed, and a discard there
    // ends the draft.
    void keptTypingIsOfferedAtTheNextStart() {
        const QTemporaryDir home;
        {
            WalkedApp app(home.path());
            RouteWalk walk(app);
            QVERIFY(walk.start());
            QVERIFY(walk.open({RouteId::Workspaces, RouteId::Workspace, RouteId::TimingAdd}));
            auto* editor = qobject_cast<EditorPage*>(app.navigator()->currentPage());
            QVERIFY(editor && RouteWalk::typeInto(editor, kTyped));
            SessionEnd::leaveWithoutAsking(app.window());
        }
        WalkedApp app(home.path());
        AccountWalk account(app);
        QVERIFY(account.signIn());
        // The store the earlier start left is read through first.
        QTRY_VERIFY_WITH_TIMEOUT(app.signedIn(), kWaitMs);
        QVERIFY(account.inWorkspaces());
        SnackBar* offer = nullptr;
        QTRY_VERIFY((offer = SnackBar::current(app.window())) && offer->text() == t().draftsKept() &&
                    offer->actionButton());
        QTest::mouseClick(offer->actionButton(), Qt::LeftButton);
        EditorPage* editor = nullptr;
        QTRY_VERIFY((editor = qobject_cast<EditorPage*>(app.navigator()->currentPage())) &&
                    !editor->isLoading());
        QTRY_VERIFY(editor->hasUnsavedChanges());
        QStringList shown;
        for (const QLineEdit* line : editor->findChildren<QLineEdit*>())
            shown << line->text();
        QVERIFY2(!shown.filter(kTyped).isEmpty(), qPrintable(shown.join(QLatin1Char('|'))));
        // Discarded, it is not offered again.
        RouteWalk walk(app);
        QVERIFY(walk.back(Back::Arrow, t().discard()));
        QTRY_VERIFY(app.navigator()->currentPage() != editor);
        QTRY_VERIFY(TestSupport::run(EditorDrafts::places(app.registry().read(databaseProvider))).isEmpty());
    }
};

TOLVANE_TEST_MAIN(SessionEndTest)
#include "tst_session_end.moc"
