// The note editor over a 1.5 MB note: opening it (store read, document build, first frame), one
// keystroke at its top, in its middle and at its end, and at its top again after those edits
// (95th percentile of each), and the longest stall of the UI thread while an automatic save
// serialises and writes it, and while the save button writes it and leaves the editor. Each is set against a
// baseline measured in the same run: the same text as plain text in a bare QTextEdit.
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/providers/registry.h"
#include "core/providers/selected_user_provider.h"
#include "core/richtext/delta.h"
#include "core/richtext/delta_document.h"
#include "core/sync/sync_service.h"
#include "features/notes/providers/note_provider.h"
#include "features/notes/screens/note_add_edit_page.h"
#include "features/notes/widgets/quill_paper.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <qcorotask.h>
#include <vector>

namespace {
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

// The longest gap between ticks of a 1 ms timer on the UI thread until `done` says so.
double longestStallUntil(const std::function<bool()>& done, double* totalMs = nullptr) {
    double longest = 0;
    QElapsedTimer gap;
    QElapsedTimer whole;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, double(gap.nsecsElapsed()) / 1e6);
        gap.restart();
    });
    gap.start();
    whole.start();
    ticker.start();
    while (!done() && whole.elapsed() < 20'000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    ticker.stop();
    longest = std::max(longest, double(gap.nsecsElapsed()) / 1e6);
    if (totalMs)
        *totalMs = double(whole.nsecsElapsed()) / 1e6;
    return longest;
}

void settle() {
    for (int i = 0; i < 3; ++i)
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
// line, and once more in the first line after those edits elsewhere.
enum Place { Opened, Top, Middle, End, TopAgain, placeCount };
const char* const placeNames[placeCount] = {"top, just opened", "top", "middle", "end", "top, after edits"};

int positionOf(const QTextEdit* editor, Place place) {
    const int last = editor->document()->characterCount() - 1;
    switch (place) {
    case Opened:
    case Top:
    case TopAgain:
        return 3;
    case Middle:
        return last / 2;
    default:
        return last - 3;
    }
}

std::vector<double> keystrokes(QTextEdit* editor, Place place) {
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(positionOf(editor, place));
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    settle();
    std::vector<double> times;
    for (int i = 0; i < 200; ++i)
        times.push_back(typeOne(editor->viewport()));
    return times;
}

struct Typing {
    double p95[placeCount] = {};
};

Typing typeEverywhere(QTextEdit* editor) {
    Typing typing;
    for (int place = 0; place < placeCount; ++place) {
        // After the first place the note is laid out to its end, as after a while of idle time.
        if (place == Top)
            editor->document()->documentLayout()->documentSize();
        typing.p95[place] = percentile(keystrokes(editor, Place(place)), 0.95);
    }
    return typing;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const Delta note = bigNote();
    const QString json = note.toJson();
    const QString plain = note.plainText();

    Registry registry;
    registry.override(databaseProvider,
                      new AppDatabase(DatabaseConnection::atPath(dir.filePath(QStringLiteral("b.db")))));
    auto* sync = new NoSync;
    registry.override<SyncService>(syncServiceProvider, sync);
    registry.override(notesProvider, new NotesNotifier(registry.read(databaseProvider), sync,
                                                       registry.read(selectedUserIdProvider), [] {
                                                           return std::optional<QString>(QStringLiteral("u"));
                                                       }));
    {
        NotesCompanion row;
        row.id = QStringLiteral("big");
        row.serverId = QStringLiteral("srv-big");
        row.workspaceId = QStringLiteral("ws");
        row.paperColor = QStringLiteral("#FFFFFF");
        row.title = QStringLiteral("Big");
        row.content = plain;
        row.deltaJson = json;
        row.needsPush = false;
        row.createdAt = DbDateTime(QDateTime::currentDateTime());
        QCoro::waitFor(registry.read(databaseProvider)->insertRow(row));
    }

    // Baseline: the plain text in a bare editor.
    QWidget bareWindow;
    bareWindow.resize(1000, 800);
    auto* bare = new QTextEdit(&bareWindow);
    bare->resize(1000, 800);
    QElapsedTimer t;
    t.start();
    bare->setPlainText(plain);
    bareWindow.show();
    settle();
    const double bareOpen = double(t.nsecsElapsed()) / 1e6;
    const Typing bareKeys = typeEverywhere(bare);

    // The same formatted document in a bare editor: what the text engine itself costs.
    QWidget formattedWindow;
    formattedWindow.resize(1000, 800);
    auto* formatted = new QTextEdit(&formattedWindow);
    formatted->resize(1000, 800);
    t.restart();
    DeltaDocument::load(note, formatted->document());
    formattedWindow.show();
    settle();
    const double formattedOpen = double(t.nsecsElapsed()) / 1e6;
    const Typing formattedKeys = typeEverywhere(formatted);
    formattedWindow.hide();
    bareWindow.hide();

    // The note editor.
    QWidget window;
    window.resize(1000, 800);
    auto* layout = new QVBoxLayout(&window);
    t.restart();
    auto* page = new NoteAddEditPage(registry, QStringLiteral("ws"), QStringLiteral("big"), &window);
    layout->addWidget(page);
    window.show();
    while (page->isLoading())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    settle();
    const double open = double(t.nsecsElapsed()) / 1e6;
    const Typing keys = typeEverywhere(page->editor());

    // The automatic save after a pause in typing.
    bool done = false;
    auto save = [&]() -> QCoro::Task<> {
        co_await page->_save(true);
        done = true;
    };
    double saveTotal = 0;
    QCoro::Task<> task = save();
    const double longest = longestStallUntil([&] { return done; }, &saveTotal);
    QElapsedTimer readTimer;
    readTimer.start();
    (void)page->deltaJson();
    const double readAndJson = double(readTimer.nsecsElapsed()) / 1e6;
    // What a save takes on the UI thread: the text and its format runs.
    readTimer.restart();
    (void)DeltaDocument::snapshot(page->editor()->document());
    const double snapshotMs = double(readTimer.nsecsElapsed()) / 1e6;

    // The user's save: one more keystroke, then the save button, which writes the note and
    // leaves the editor. Against the least any save does on the UI thread: reading the text out
    // of a bare editor.
    typeOne(page->editor()->viewport());
    QElapsedTimer bareRead;
    bareRead.start();
    (void)bare->toPlainText();
    const double bareSave = double(bareRead.nsecsElapsed()) / 1e6;
    double leaveTotal = 0;
    double leaveStall = -1;
    if (QPushButton* button = page->saveButton()) {
        button->click();
        leaveStall = longestStallUntil(
            [&] { return !page->isVisible() && page->saveStatus() == ::t().saved(); }, &leaveTotal);
    }

    double p95 = 0;
    for (double p : keys.p95)
        p95 = std::max(p95, p);
    std::printf("note editor over a %.2f MB note (%lld characters)\n", double(json.toUtf8().size()) / 1e6,
                static_cast<long long>(plain.size()));
    std::printf("  open: bare plain text %8.2f ms, note editor %8.2f ms (ratio %.2fx, target < 500 ms)\n",
                bareOpen, open, open / bareOpen);
    std::printf("  formatted document in a bare editor: open %8.2f ms\n", formattedOpen);
    for (int place = 0; place < placeCount; ++place)
        std::printf(
            "  keystroke p95 at the %-16s: bare %6.2f ms, formatted bare %6.2f ms, note editor %6.2f ms"
            " (ratio to bare %.2fx, target < 16 ms)\n",
            placeNames[place], bareKeys.p95[place], formattedKeys.p95[place], keys.p95[place],
            keys.p95[place] / bareKeys.p95[place]);
    std::printf("  automatic save: %8.2f ms in all, longest UI stall %6.2f ms (target < 50 ms);"
                " document read + JSON on one thread %6.2f ms, of it on the UI thread %6.2f ms\n",
                saveTotal, longest, readAndJson, snapshotMs);
    std::printf("  written: %s\n", page->autoSavesWritten() == 1 ? "yes" : "no");
    std::printf(
        "  save button and leaving: %8.2f ms in all, longest UI stall %6.2f ms; bare editor's text read"
        " %6.2f ms (ratio %.2fx, target < 50 ms)\n",
        leaveTotal, leaveStall, bareSave, leaveStall / std::max(bareSave, 0.01));
    const bool ok = open < 500 && p95 < 16 && longest < 50 && leaveStall >= 0 && leaveStall < 50;
    delete page;
    return ok ? 0 : 1;
}
