// Backup export and import of a large store (50,000 notes, 10,000 timings, 10,000 stopwatch
// runs): seconds each way and the longest stretch the UI thread was blocked,
// against a baseline measured in the same run: the naive form that reads the same rows, encodes
// them with QJsonDocument and writes the file, all on the UI thread.
#include "core/database/app_database.h"
#include "core/platform/file_dialogs.h"
#include "core/services/export_import_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <qcorotask.h>

namespace {
// Fills a source store in a temporary folder, exports it with a plain writer and then with the
// service, and imports the service's file into a second, separate store. One scripted dialog
// object stands between the bench and the service, so its folder must be set before the export and
// its file before the import. A clock and a block meter run around each step; the meter sees gaps
// only because waiting on a task runs an event loop on this thread, where its timer ticks. The
// exit code reflects whether export and import succeeded, not how fast they were.
constexpr int noteCount = 50'000;
constexpr int timingCount = 10'000;
constexpr int runCount = 10'000;

// Answers the service's file prompts from two fields, with no user and no window. The fields are
// read at the moment of the call, so one object serves the export first and, once the written file
// is known, the import.
class FolderDialogs final : public FileDialogs {
public:
    QString folder;
    QString file;
    QCoro::Task<std::optional<QString>> openFile(QString, QStringList) override { co_return file; }
    QCoro::Task<std::optional<QString>> saveFile(QString, QString, QString, QStringList) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> chooseDirectory(QString, QString) override { co_return folder; }
};

// Measures the longest gap between ticks of a 1 ms timer: how long the UI thread was busy in one go.
class BlockMeter {
public:
    BlockMeter() {
        _timer.setInterval(1);
        // A blocked thread delivers no ticks, so the stall shows up in the first tick after it.
        // With ticks at 1, 2 and 45 ms, the last restart returns 43, which becomes the longest
        // gap.
        QObject::connect(&_timer, &QTimer::timeout,
                         [this] { _longest = std::max(_longest, _clock.restart()); });
    }
    void start() {
        _longest = 0;
        _clock.start();
        _timer.start();
    }
    qint64 stop() {
        _timer.stop();
        // The time since the last tick counts too, because work that ends just before this call
        // leaves no tick behind it. If the longest gap so far is 30 ms and the last tick was 80 ms
        // ago, the answer is 80.
        return std::max(_longest, _clock.elapsed());
    }

private:
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _longest = 0;
};

// Fills the store with rows derived only from their index, so each run of the bench measures the
// same data. Returns once the whole batch has finished.
void seed(AppDatabase& db) {
    QCoro::waitFor(db.batch([](Batch& b) {
        b.customStatement(QStringLiteral("DELETE FROM workspaces"));
        for (int w = 0; w < 10; ++w) {
            WorkspacesCompanion ws = WorkspacesCompanion::insert(
                QStringLiteral("ws_%1").arg(w), QStringLiteral("Workspace %1").arg(w), QStringLiteral("home"),
                QStringLiteral("#5B4EE8"));
            ws.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000 + w);
            b.insert(ws);
        }
        for (int i = 0; i < noteCount; ++i) {
            NotesCompanion c;
            c.id = QStringLiteral("note_%1").arg(i);
            c.userId = QStringLiteral("user_1");
            // The remainder spreads the rows evenly over the ten workspaces inserted above and
            // must stay below that count: note 12345 goes to ws_5.
            c.workspaceId = QStringLiteral("ws_%1").arg(i % 10);
            c.title = QStringLiteral("A note about item %1").arg(i);
            c.content =
                QStringLiteral("<p>Some plain text content of a note, long enough to look like one. %1</p>")
                    .arg(i);
            c.deltaJson = QStringLiteral("[{\"insert\":\"Some plain text content of a note %1\\n\"}]").arg(i);
            c.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000 + i);
            c.updatedAt = DbDateTime::fromSecsSinceEpoch(1'700'000'100 + i);
            b.insert(c);
        }
        for (int i = 0; i < timingCount; ++i) {
            TimingsCompanion c;
            c.id = QStringLiteral("timing_%1").arg(i);
            c.userId = QStringLiteral("user_1");
            c.workspaceId = QStringLiteral("ws_%1").arg(i % 10);
            c.date = QStringLiteral("2026-03-05");
            c.title = QStringLiteral("Planned block %1").arg(i);
            // Starts cycle through 0 to 39 and each block spans two slots, so timing 79 runs from
            // 39 to 41.
            c.startSlot = qint64(i % 40);
            c.endSlot = qint64(i % 40 + 2);
            c.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000 + i);
            b.insert(c);
        }
        for (int i = 0; i < runCount; ++i) {
            TimerHistoryCompanion c;
            c.id = QStringLiteral("run_%1").arg(i);
            c.workspaceId = QStringLiteral("ws_%1").arg(i % 10);
            c.date = DbDateTime::fromSecsSinceEpoch(1'700'000'000 + i);
            c.startTime = DbDateTime::fromSecsSinceEpoch(1'700'000'000 + i);
            c.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000 + i);
            b.insert(c);
        }
    }));
}

// The path is taken by value so that the coroutine keeps its own copy across each co_await; the
// store is only referenced and must outlive the task.
QCoro::Task<> naiveExport(AppDatabase& db, QString path) {
    QJsonArray all;
    for (const char* table : {"workspaces", "notes", "timings"}) {
        const QList<SqlRow> rows =
            co_await db.customSelect(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
        for (const SqlRow& row : rows) {
            QJsonObject o;
            for (const QString& name : row.names())
                o.insert(name, row.value(name).toText());
            all.append(o);
        }
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The whole document is built in memory before one write, without giving the event loop a turn
    // in between.
    f.write(QJsonDocument(all).toJson(QJsonDocument::Indented));
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Declared before both stores, so it is destroyed after them and the folder is removed only
    // once they are gone.
    QTemporaryDir dir;
    AppDatabase source(DatabaseConnection::atPath(dir.filePath(QStringLiteral("source.db"))));
    seed(source);
    FolderDialogs dialogs;
    dialogs.folder = dir.path();
    BlockMeter meter;
    QElapsedTimer clock;

    meter.start();
    clock.start();
    QCoro::waitFor(naiveExport(source, dir.filePath(QStringLiteral("naive.json"))));
    const double naiveSeconds = clock.elapsed() / 1000.0;
    const qint64 naiveBlock = meter.stop();

    ExportImportService exporter(source, dialogs);
    meter.start();
    clock.start();
    ExportOutcome outcome;
    {
        // The backup object is released inside the measured stretch, as the settings flow does.
        const QJsonObject backup = QCoro::waitFor(exporter.exportAllData());
        outcome = QCoro::waitFor(exporter.exportToFile(backup));
    }
    const double exportSeconds = clock.elapsed() / 1000.0;
    const qint64 exportBlock = meter.stop();
    if (outcome.kind != ExportOutcome::Kind::Written) {
        std::printf("export failed: %s\n", qPrintable(outcome.message));
        return 1;
    }
    // The name pattern keeps out naive.json and the source store, which lie in the same folder.
    const QStringList written = QDir(dir.path()).entryList({QStringLiteral("tolvane_export_*")}, QDir::Files);
    dialogs.file = dir.filePath(written.value(0));
    const double megabytes = QFileInfo(dialogs.file).size() / 1e6;

    AppDatabase target(DatabaseConnection::atPath(dir.filePath(QStringLiteral("target.db"))));
    QCoro::waitFor(target.customStatement(QStringLiteral("DELETE FROM workspaces")));
    ExportImportService importer(target, dialogs);
    meter.start();
    clock.start();
    QJsonObject result;
    // The three stretches of the settings flow: reading the file, merging it, and dropping the
    // file's object when the flow ends.
    qint64 readBlock = 0;
    qint64 mergeBlock = 0;
    {
        QJsonObject picked = QCoro::waitFor(importer.importFromFile());
        readBlock = meter.stop();
        meter.start();
        // The file's object is handed over, so that the service can release it off the UI thread.
        QJsonObject data = picked.value(QStringLiteral("data")).toObject();
        // Qt's JSON objects share their contents, so this drops the second reference. While picked
        // still held one, giving data away would not let the service free the contents.
        picked = QJsonObject();
        result = QCoro::waitFor(importer.importData(std::move(data)));
        mergeBlock = meter.stop();
        meter.start();
    }
    const double importSeconds = clock.elapsed() / 1000.0;
    const qint64 dropBlock = meter.stop();
    // The stretches are metered separately, so the import's figure is the worst of them and not
    // their sum: 12, 40 and 5 ms give 40.
    const qint64 importBlock = std::max({readBlock, mergeBlock, dropBlock});

    std::printf("backup of %d notes, %d timings, %d stopwatch runs, file %.1f MB\n", noteCount, timingCount,
                runCount, megabytes);
    std::printf("naive export on the UI thread: %.2f s, longest UI block %lld ms (baseline)\n", naiveSeconds,
                naiveBlock);
    // The baseline block is raised to at least 1 ms, which keeps the ratio finite when the meter
    // read 0.
    std::printf("export: %.2f s (%.2fx baseline), longest UI block %lld ms (%.2fx baseline)\n", exportSeconds,
                exportSeconds / naiveSeconds, exportBlock,
                double(exportBlock) / double(std::max<qint64>(1, naiveBlock)));
    std::printf("import: %.2f s (%.2fx baseline), longest UI block %lld ms (read %lld, merge %lld, release "
                "%lld); %s\n",
                importSeconds, importSeconds / naiveSeconds, importBlock, readBlock, mergeBlock, dropBlock,
                qPrintable(result.value(QStringLiteral("message")).toString()));
    return result.value(QStringLiteral("success")).toBool() ? 0 : 1;
}
