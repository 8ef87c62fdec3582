// The note editor over a 1.5 MB note, inside the whole application (its root view, navigator and
// shell, the workspace's notes tab below the editor, the store on its worker, the activity log):
// - opening the note from the notes tab;
// - one keystroke at a time at its top, in its middle and at its end, and again at the top and in
//   the middle after those edits elsewhere (95th percentile of each place);
// - the longest stall of the UI thread from the user's action until the notes tab is back and
//   the application has fallen quiet: Ctrl+S, the save button, and the back button with a change
//   not saved yet (the pending automatic save runs first); and the automatic save two seconds
//   after the last keystroke, while the editor stays open;
// - peak resident memory (VmHWM) of a process that opens, edits and saves the note three times.
// Every figure is set against a baseline measured in the same run: the same text in a bare
// QTextEdit for typing, the idle application's own longest stall for the saves, and a bare editor
// process holding the same formatted note for memory. The program fails when a target is missed.
#include "app/shell/app_shell_environment.h"
#include "app/tolvane_app.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/activity_log_store.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/registry.h"
#include "core/richtext/delta.h"
#include "core/richtext/delta_document.h"
#include "core/router/route_location.h"
#include "core/router/route_table.h"
#include "core/router/router_notifier.h"
#include "core/router/ui/root_navigator.h"
#include "core/sync/sync_service.h"
#include "core/utils/malloc_policy.h"
#include "features/notes/screens/note_add_edit_page.h"
#include "features/notes/widgets/note_editor_view.h"
#include "features/notes/widgets/notes_list.h"
#include "features/notes/widgets/quill_paper.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/workspace_tab_views.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <qcorotask.h>
#include <vector>

namespace {
const QString kWorkspace = QStringLiteral("ws");
const QString kNote = QStringLiteral("big");
// The other notes of the workspace: the notes tab below the editor lists them all.
constexpr int otherNotes = 2000;
// How long the application must stay quiet after an action before its stall is read: the work
// an action leaves behind (the list's update, the log, a sync) is part of what the user meets.
constexpr int quietTailMs = 400;

constexpr double keystrokeTargetMs = 16;
constexpr double saveTargetMs = 50;
constexpr double memoryTargetMb = 150;

class NoSync final : public SyncService {
public:
    QCoro::Task<SyncOutcome> syncNow() override { co_return SyncOutcome{}; }
    QCoro::Task<> deleteFromServer(QString, QString) override { co_return; }
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

// About 1.5 MB of JSON: headings, formatted runs, lists and plain paragraphs.
Delta bigNote() {
    Delta delta;
    int i = 0;
    while (delta.toJson().size() < 1'500'000) {
        for (int k = 0; k < 200; ++k, ++i) {
            delta.insert(QStringLiteral("Section %1").arg(i));
            delta.insert(QStringLiteral("\n"), QJsonObject{{QStringLiteral("header"), 2}});
            delta.insert(QStringLiteral("Some "));
            delta.insert(QStringLiteral("bold words"), QJsonObject{{QStringLiteral("bold"), true}});
            delta.insert(QStringLiteral(" and a coloured run "),
                         QJsonObject{{QStringLiteral("color"), QStringLiteral("#f44336")}});
            delta.insert(
                QStringLiteral("in a paragraph that goes on for a while to look like real writing.\n"));
            delta.insert(QStringLiteral("item %1").arg(i));
            delta.insert(QStringLiteral("\n"),
                         QJsonObject{{QStringLiteral("list"), QStringLiteral("bullet")}});
        }
    }
    return delta.normalized();
}

// A 1 ms heartbeat on the UI thread: the largest gap between two beats is the longest the window
// froze.
class Heartbeat {
public:
    Heartbeat() {
        _timer.setInterval(1);
        _timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_timer, &QTimer::timeout, [this] { beat(); });
    }
    void start() {
        _longest = 0;
        _beat.start();
        _timer.start();
    }
    // Runs the event loop until `done` says so (or 20 s pass), then for quietTailMs more; the
    // longest gap since start().
    double until(const std::function<bool()>& done, int tailMs = quietTailMs) {
        QElapsedTimer whole;
        whole.start();
        while (!done() && whole.elapsed() < 20'000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        _ok = done();
        QElapsedTimer tail;
        tail.start();
        while (tail.elapsed() < tailMs)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        beat();
        _timer.stop();
        if (qEnvironmentVariableIsSet("TOLVANE_BENCH_GAPS"))
            std::fprintf(stderr, "longest gap %.2f ms ending at %.6f\n", _longest, _gapEnd);
        return _longest;
    }
    bool reached() const { return _ok; }

private:
    void beat() {
        const double gap = double(_beat.nsecsElapsed()) / 1e6;
        if (gap > _longest) {
            _longest = gap;
            // Where the longest gap lies on the monotonic clock, to find it in a profile.
            if (qEnvironmentVariableIsSet("TOLVANE_BENCH_GAPS")) {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                _gapEnd = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
            }
        }
        _beat.restart();
    }
    QTimer _timer;
    QElapsedTimer _beat;
    double _longest = 0;
    double _gapEnd = 0;
    bool _ok = false;
};

void settle(int ms = 20) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

double typeOne(QWidget* target) {
    QElapsedTimer t;
    t.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
    target->repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

// Where the typing happens: in the first line straight after opening (the lines below are still
// being laid out), then with the whole note laid out in the first line, half-way and in the last
// line, and once more in the first line and half-way after those edits elsewhere.
enum Place { Opened, Top, Middle, End, TopAgain, MiddleAgain, placeCount };
const char* const placeNames[placeCount] = {"top, just opened",   "top", "middle", "end", "top, after edits",
                                            "middle, after edits"};

int positionOf(const QTextEdit* editor, Place place) {
    const int last = editor->document()->characterCount() - 1;
    switch (place) {
    case Opened:
    case Top:
    case TopAgain:
        return 3;
    case Middle:
    case MiddleAgain:
        return last / 2;
    default:
        return last - 3;
    }
}

std::vector<double> keystrokes(QTextEdit* editor, Place place, int count) {
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(positionOf(editor, place));
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    settle();
    std::vector<double> times;
    for (int i = 0; i < count; ++i)
        times.push_back(typeOne(editor->viewport()));
    return times;
}

struct Typing {
    double p95[placeCount] = {};
    double worst() const { return *std::max_element(std::begin(p95), std::end(p95)); }
};

Typing typeEverywhere(QTextEdit* editor, int count = 200) {
    Typing typing;
    for (int place = 0; place < placeCount; ++place) {
        // After the first place the note is laid out to its end, as after a while of idle time.
        if (place == Top)
            editor->document()->documentLayout()->documentSize();
        typing.p95[place] = percentile(keystrokes(editor, Place(place), count), 0.95);
    }
    return typing;
}

QCoro::Task<> fill(AppDatabase* db, Delta note) {
    co_await db->customStatement(QStringLiteral("DELETE FROM workspaces"));
    const QString json = note.toJson();
    const QString plain = note.plainText();
    std::function<void(Batch&)> rows = [&](Batch& b) {
        WorkspacesCompanion w = WorkspacesCompanion::insert(kWorkspace, QStringLiteral("Writing"),
                                                            QStringLiteral("🚀"), QStringLiteral("#5B4EE8"));
        w.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000);
        b.insert(w);
        NotesCompanion big;
        big.id = kNote;
        big.serverId = QStringLiteral("srv-big");
        big.workspaceId = kWorkspace;
        big.paperColor = QStringLiteral("#FFFFFF");
        big.title = QStringLiteral("Big");
        big.content = plain;
        big.deltaJson = json;
        big.needsPush = false;
        big.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000);
        b.insert(big);
        for (int i = 0; i < otherNotes; ++i) {
            NotesCompanion c;
            c.id = QStringLiteral("note_%1").arg(i);
            c.workspaceId = kWorkspace;
            c.title = QStringLiteral("Note %1").arg(i);
            c.content =
                QStringLiteral("Some plain text content of a note, long enough to look like one. %1").arg(i);
            c.deltaJson = QStringLiteral("[{\"insert\":\"Some text %1\\n\"}]").arg(i);
            c.needsPush = false;
            c.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'001 + i);
            b.insert(c);
        }
    };
    co_await db->batch(std::move(rows));
}

// The whole application over a store of its own, signed in, with the workspace's notes tab shown.
class App {
public:
    explicit App(const QString& storePath, const Delta& note) {
        db = new AppDatabase(DatabaseConnection::atPath(storePath));
        registry.override(databaseProvider, db);
        registry.override<SyncService>(syncServiceProvider, new NoSync);
        registry.read(activityLoggerProvider)->init(std::make_shared<DatabaseActivityLogStore>(db));
        QCoro::waitFor(fill(db, note));
        env = std::make_unique<AppShellEnvironment>(
            registry,
            AppShellEnvironment::UserSource{
                &user, [] { return ShellUser{.username = QStringLiteral("maria")}; }, [](QWidget*) {}});
        routers = std::make_unique<RouterNotifier>(&user, [] { return true; });
        app = std::make_unique<TolvaneApp>(registry, *routers, languageCode, *env);
        app->resize(1280, 800);
        app->show();
        QApplication::setActiveWindow(app.get());
        auto* workspaces = registry.read(workspaceListProvider);
        Heartbeat wait;
        wait.start();
        wait.until([workspaces] { return !workspaces->state().isEmpty(); }, 0);
        registry.read(selectedWorkspaceTabProvider)->set(int(WorkspaceTab::Notes));
        navigator()->go(RoutePaths::workspace(kWorkspace));
        wait.start();
        wait.until([this] { return listShown() && db->operationsInFlight() == 0; }, 200);
    }

    RootNavigator* navigator() const { return app->navigator(); }
    NoteAddEditPage* editor() const { return qobject_cast<NoteAddEditPage*>(navigator()->currentPage()); }
    NotesList* notesList() const {
        for (NotesList* list : app->findChildren<NotesList*>())
            if (list->isVisible())
                return list;
        return nullptr;
    }
    // The notes tab is on screen with its cards.
    bool listShown() const {
        NotesList* list = notesList();
        return list && !list->visibleCards().isEmpty() && !editor();
    }

    // Opens the note from the tab, as a double tap on its card does; the longest stall until it
    // is ready for typing.
    double openNote() {
        Heartbeat heart;
        heart.start();
        navigator()->push(routeLocation(RouteId::NoteEdit, {kWorkspace, kNote}));
        return heart.until([this] { return editor() && !editor()->isLoading() && editor()->view(); }, 100);
    }

    Registry registry;
    AppDatabase* db = nullptr;
    StateHolder<int> user{0};
    StateHolder<QString> languageCode{QStringLiteral("en")};
    std::unique_ptr<AppShellEnvironment> env;
    std::unique_ptr<RouterNotifier> routers;
    std::unique_ptr<TolvaneApp> app;
};

enum class Leave { CtrlS, SaveButton, BackButton };

// One more keystroke in the note, then the user's way out; the longest stall until the notes tab
// is back and the editor is gone (a failed save that keeps the editor open counts as missed).
double saveAndLeave(App& app, Leave how, bool* ok, QString* shown = nullptr) {
    NoteAddEditPage* page = app.editor();
    QPointer<NoteAddEditPage> alive(page);
    typeOne(page->editor()->viewport());
    if (shown)
        *shown = page->deltaJson();
    Heartbeat heart;
    heart.start();
    switch (how) {
    case Leave::CtrlS:
        QTest::keyClick(page->editor(), Qt::Key_S, Qt::ControlModifier);
        break;
    case Leave::SaveButton:
        page->saveButton()->click();
        break;
    case Leave::BackButton:
        page->view()->backButton()->click();
        break;
    }
    const double stall =
        heart.until([&] { return !alive && app.listShown() && app.db->operationsInFlight() == 0; });
    *ok = heart.reached();
    return stall;
}

// The automatic save two seconds after the last keystroke, the editor staying open.
double automaticSave(App& app, bool* ok) {
    NoteAddEditPage* page = app.editor();
    const int before = page->autoSavesWritten();
    typeOne(page->editor()->viewport());
    Heartbeat heart;
    heart.start();
    const double stall = heart.until([&] {
        return page->autoSavesWritten() > before && !page->isSaving() && app.db->operationsInFlight() == 0;
    });
    *ok = heart.reached();
    return stall;
}

// Whether the stored note holds what the editor showed when it left.
bool stored(App& app, const QString& json) {
    const std::optional<Note> row = QCoro::waitFor(app.db->getById<Note>(kNote));
    return row && row->deltaJson == json;
}

double peakResidentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// The memory child: the application opens, edits and saves the note three times.
int memoryOfApp(const QString& dir) {
    const Delta note = bigNote();
    App app(QDir(dir).filePath(QStringLiteral("m.db")), note);
    bool ok = true;
    const bool stages = qEnvironmentVariableIsSet("TOLVANE_BENCH_GAPS");
    const auto stage = [stages](const char* name, int round) {
        if (stages)
            std::fprintf(stderr, "round %d %-8s peak %.1f MB\n", round, name, peakResidentMb());
    };
    stage("listed", 0);
    for (int round = 0; round < 3; ++round) {
        app.openNote();
        stage("opened", round);
        NoteAddEditPage* page = app.editor();
        if (!page)
            return 2;
        for (Place place : {Middle, End, Top})
            (void)keystrokes(page->editor(), place, 20);
        stage("typed", round);
        bool left = false;
        saveAndLeave(app, Leave::CtrlS, &left);
        stage("saved", round);
        ok = ok && left;
    }
    std::printf("%.1f\n", peakResidentMb());
    return ok ? 0 : 1;
}

// Its baseline: a bare editor with the same formatted note, edited and read out three times.
int memoryOfBareEditor() {
    const Delta note = bigNote();
    QWidget window;
    window.resize(1280, 800);
    auto* editor = new QTextEdit(&window);
    editor->resize(1280, 800);
    window.show();
    for (int round = 0; round < 3; ++round) {
        DeltaDocument::load(note, editor->document());
        settle();
        for (Place place : {Middle, End, Top})
            (void)keystrokes(editor, place, 20);
        (void)DeltaDocument::read(editor->document()).toJson();
    }
    std::printf("%.1f\n", peakResidentMb());
    return 0;
}

double runMemoryChild(const QString& program, const QStringList& arguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, arguments);
    if (!child.waitForFinished(300'000) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toDouble();
}
} // namespace

int main(int argc, char** argv) {
    // As the shipped program starts.
    setUpMallocPolicy();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application's own files (settings, window place) go to a home of the run's own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral(".local/share")).toUtf8());
    // The offscreen platform says on every new window that it cannot pass on size hints.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.contains(QStringLiteral("propagateSizeHints")))
            qt_message_output(type, context, message);
    });
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    // For profiling the saves alone: no baselines, no memory, little typing.
    const bool savesOnly = arguments.contains(QStringLiteral("--saves-only"));
    if (arguments.size() > 2 && arguments.at(1) == QStringLiteral("--memory-app"))
        return memoryOfApp(arguments.at(2));
    if (arguments.size() > 1 && arguments.at(1) == QStringLiteral("--memory-bare"))
        return memoryOfBareEditor();

    QTemporaryDir dir;
    const Delta note = bigNote();
    const QString json = note.toJson();
    const QString plain = note.plainText();

    // Peak memory first, in processes of their own, before this one's documents exist.
    const double bareMemory =
        savesOnly ? 0 : runMemoryChild(application.applicationFilePath(), {QStringLiteral("--memory-bare")});
    const double appMemory = savesOnly ? 0
                                       : runMemoryChild(application.applicationFilePath(),
                                                        {QStringLiteral("--memory-app"), dir.path()});

    // Typing baselines: the plain text, and the same formatted document, in a bare editor.
    QWidget bareWindow;
    bareWindow.resize(1280, 800);
    auto* bare = new QTextEdit(&bareWindow);
    bare->resize(1280, 800);
    QElapsedTimer t;
    t.start();
    bare->setPlainText(plain);
    bareWindow.show();
    settle(5);
    const double bareOpen = double(t.nsecsElapsed()) / 1e6;
    const int keyCount = savesOnly ? 5 : 200;
    const Typing bareKeys = typeEverywhere(bare, keyCount);
    QWidget formattedWindow;
    formattedWindow.resize(1280, 800);
    auto* formatted = new QTextEdit(&formattedWindow);
    formatted->resize(1280, 800);
    DeltaDocument::load(note, formatted->document());
    formattedWindow.show();
    settle(5);
    const Typing formattedKeys = typeEverywhere(formatted, keyCount);
    formattedWindow.hide();
    bareWindow.hide();
    delete formatted;
    delete bare;

    App app(dir.filePath(QStringLiteral("b.db")), note);
    // The idle application's own longest stall over as long a watch as a save's.
    Heartbeat idle;
    idle.start();
    QElapsedTimer idleFor;
    idleFor.start();
    const double idleStall = idle.until([&] { return idleFor.elapsed() > 600; });

    const double openStall = app.openNote();
    const Typing keys = typeEverywhere(app.editor()->editor(), keyCount);

    bool autoOk = false;
    const double autoStall = automaticSave(app, &autoOk);

    struct Way {
        Leave how;
        const char* name;
        double stall = 0;
        bool ok = false;
        bool kept = false;
    };
    Way ways[] = {
        {Leave::CtrlS, "Ctrl+S"}, {Leave::SaveButton, "save button"}, {Leave::BackButton, "back button"}};
    for (Way& way : ways) {
        if (!app.editor())
            app.openNote();
        NoteAddEditPage* page = app.editor();
        if (!page)
            break;
        // Typing elsewhere in the note first, as a writer does.
        for (Place place : {Middle, End, Top})
            (void)keystrokes(page->editor(), place, 10);
        QString shown;
        way.stall = saveAndLeave(app, way.how, &way.ok, &shown);
        way.kept = way.ok && stored(app, shown);
    }

    std::printf(
        "note editor over a %.2f MB note (%lld characters) in the application, %d other notes listed\n",
        double(json.toUtf8().size()) / 1e6, static_cast<long long>(plain.size()), otherNotes);
    std::printf(
        "  open from the notes tab: longest UI stall %8.2f ms (bare plain text editor opens in %8.2f ms)\n",
        openStall, bareOpen);
    for (int place = 0; place < placeCount; ++place)
        std::printf(
            "  keystroke p95 at the %-19s: bare %6.2f ms, formatted bare %6.2f ms, note editor %6.2f ms"
            " (ratio to bare %5.2fx, target <= %.0f ms)\n",
            placeNames[place], bareKeys.p95[place], formattedKeys.p95[place], keys.p95[place],
            keys.p95[place] / bareKeys.p95[place], keystrokeTargetMs);
    std::printf("  idle application, longest UI stall over 1 s: %6.2f ms (the baseline of the saves)\n",
                idleStall);
    std::printf("  automatic save, editor open:       longest UI stall %7.2f ms (ratio to idle %5.2fx, "
                "target <= %.0f ms)%s\n",
                autoStall, autoStall / std::max(idleStall, 0.01), saveTargetMs, autoOk ? "" : " NOT WRITTEN");
    for (const Way& way : ways)
        std::printf("  %-12s and leaving to the list: longest UI stall %7.2f ms (ratio to idle %5.2fx, "
                    "target <= %.0f ms)%s\n",
                    way.name, way.stall, way.stall / std::max(idleStall, 0.01), saveTargetMs,
                    !way.ok ? " DID NOT LEAVE" : (way.kept ? "" : " NOT STORED"));
    std::printf(
        "  peak resident memory (VmHWM), three open/edit/save rounds: bare editor %7.1f MB, application"
        " %7.1f MB (ratio %.2fx, target <= %.0f MB)\n",
        bareMemory, appMemory, appMemory / std::max(bareMemory, 0.01), memoryTargetMb);

    bool ok = keys.worst() <= keystrokeTargetMs && autoOk && autoStall <= saveTargetMs;
    for (const Way& way : ways)
        ok = ok && way.ok && way.kept && way.stall <= saveTargetMs;
    ok = ok && appMemory > 0 && appMemory <= memoryTargetMb;
    std::printf("  %s\n", ok ? "all targets met" : "TARGET MISSED");
    app.app.reset();
    return ok ? 0 : 1;
}
