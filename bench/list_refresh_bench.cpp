// The notes tab of a workspace with 10,000 notes, scrolled half way down with a card focused,
// while a note is committed to the store under it (as a pull or a save on another screen does):
// measured per commit are the UI thread's own work until the list has settled (its processor
// time, the same time with nothing committed taken off), the longest stall of the UI thread
// (WindowStalls: the longest gap between turns of its event loop, in rounds of their own; the
// baseline is the same watch with nothing committed, what the machine itself adds), how many of the cards in
// view were made again, and whether the scroll and the focus stayed.
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/providers/registry.h"
#include "core/providers/selected_user_provider.h"
#include "core/sync/sync_service.h"
#include "features/notes/providers/note_provider.h"
#include "features/notes/widgets/note_card.h"
#include "features/notes/widgets/notes_list.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "tracing_application.h"
#include "window_stalls.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <qcorotask.h>
#include <vector>

namespace {
constexpr int noteCount = 10'000;
constexpr int rounds = 7;
// How long each commit is watched: long enough for the reload it starts to have shown.
constexpr int watchMs = 800;
const QString kWorkspace = QStringLiteral("ws_big");

class NoSync final : public SyncService {
public:
    QCoro::Task<SyncOutcome> syncNow() override { co_return SyncOutcome{}; }
    QCoro::Task<> deleteFromServer(QString, QString) override { co_return; }
};

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

NotesCompanion note(int i) {
    NotesCompanion c;
    c.id = QStringLiteral("note_%1").arg(i, 5, 10, QLatin1Char('0'));
    c.userId = QStringLiteral("u1");
    c.workspaceId = kWorkspace;
    c.title = QStringLiteral("Note %1").arg(i);
    c.content =
        QStringLiteral("The plan for week %1 was read again, and the open questions were put to the team.")
            .arg(i % 52);
    c.deltaJson = QStringLiteral("[]");
    c.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000 + i);
    return c;
}

QCoro::Task<> fill(AppDatabase& db) {
    // Named, not a temporary of the co_await: the compiler destroys such temporaries twice.
    std::function<void(Batch&)> rows = [](Batch& b) {
        for (int i = 0; i < noteCount; ++i)
            b.insert(note(i));
    };
    co_await db.batch(std::move(rows));
}

struct Commit {
    double cpuMs = 0;
    double stallMs = 0;
    int cardsInView = 0;
    int madeAgain = 0;
    bool scrollKept = false;
    bool focusKept = false;
};

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

int main(int argc, char** argv) {
    quietSizeHintWarnings();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TracingApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    {
        AppDatabase db(DatabaseConnection::atPath(path));
        QCoro::waitFor(fill(db));
    }

    Registry registry;
    auto* db = new AppDatabase(DatabaseConnection::atPath(path));
    registry.override(databaseProvider, db);
    auto* sync = new NoSync;
    registry.override<SyncService>(syncServiceProvider, sync);
    registry.override(notesProvider, new NotesNotifier(db, sync, registry.read(selectedUserIdProvider), [] {
                          return std::optional<QString>(QStringLiteral("u1"));
                      }));
    registry.read(selectedWorkspaceIdProvider)->set(kWorkspace);
    NotesNotifier* notes = registry.read(notesProvider);

    QWidget window;
    window.resize(1000, 760);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* list = new NotesList(registry, &window);
    column->addWidget(list);
    window.show();
    while (notes->state().value(kWorkspace).size() < noteCount)
        settle(50);
    settle(200);
    QScrollBar* bar = list->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle(200);
    QWidget* focused = list->visibleCards().at(list->visibleCards().size() / 2);
    focused->setFocus();
    settle(100);

    WindowStalls stalls;
    std::vector<double> idle, idleCpu;
    for (int i = 0; i < rounds; ++i) {
        stalls.start();
        settle(watchMs);
        stalls.stop();
        idle.push_back(stalls.longest().wallMs);
        const double cpu0 = WindowStalls::threadCpuMs();
        settle(watchMs);
        idleCpu.push_back(WindowStalls::threadCpuMs() - cpu0);
    }

    std::vector<Commit> commits;
    for (int i = 0; i < rounds; ++i) {
        Commit c;
        const int scrolled = bar->value();
        QList<QPointer<QWidget>> cards;
        for (NoteCard* card : list->visibleCards())
            cards << card;
        c.cardsInView = int(cards.size());
        // The UI thread's work, without the watch's own.
        const double cpu0 = WindowStalls::threadCpuMs();
        QCoro::waitFor(db->insertRow(note(noteCount + 2 * i)));
        settle(watchMs);
        c.cpuMs = WindowStalls::threadCpuMs() - cpu0;
        // Its longest stall.
        stalls.start();
        QCoro::waitFor(db->insertRow(note(noteCount + 2 * i + 1)));
        settle(watchMs);
        stalls.stop();
        c.stallMs = stalls.longest().wallMs;
        if (notes->state().value(kWorkspace).size() != noteCount + 2 * i + 2)
            std::fprintf(stderr, "commit %d: the list did not show the new notes in time\n", i);
        for (const QPointer<QWidget>& card : std::as_const(cards))
            c.madeAgain += card ? 0 : 1;
        c.scrollKept = bar->value() == scrolled;
        c.focusKept = QApplication::focusWidget() == focused;
        commits.push_back(c);
        // The next round starts where the user would be: half way down, on a card.
        if (!c.scrollKept)
            bar->setValue(scrolled);
        if (!c.focusKept) {
            settle(100);
            focused = list->visibleCards().at(list->visibleCards().size() / 2);
            focused->setFocus();
        }
        settle(100);
    }

    const double idleWork = medianOf(idleCpu);
    std::vector<double> cpu, stall;
    int madeAgain = 0, inView = 0, scrollKept = 0, focusKept = 0;
    for (const Commit& c : commits) {
        cpu.push_back(c.cpuMs - idleWork);
        stall.push_back(c.stallMs);
        madeAgain += c.madeAgain;
        inView += c.cardsInView;
        scrollKept += c.scrollKept ? 1 : 0;
        focusKept += c.focusKept ? 1 : 0;
    }
    std::printf("notes tab of %d notes, one note committed under it, %d rounds (median)\n", noteCount,
                rounds);
    std::printf("  UI thread's own work per commit:  %7.2f ms\n", medianOf(cpu));
    std::printf("  longest UI stall per commit:      %7.2f ms  (idle machine: %.2f ms)\n", medianOf(stall),
                medianOf(idle));
    std::printf("  cards in view made again:         %d of %d\n", madeAgain, inView);
    std::printf("  scroll kept:                      %d of %d commits\n", scrollKept, rounds);
    std::printf("  focused card kept:                %d of %d commits\n", focusKept, rounds);
    return 0;
}
