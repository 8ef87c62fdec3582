// Store throughput and latency against the raw SQLite C API on the same file settings, measured
// in one run: single inserts, listing one workspace's notes, and one operation's round trip.
#include "core/database/app_database.h"
#include "core/database/statements.h"
#include "core/utils/malloc_policy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <qcorotask.h>
#include <sqlite3.h>
#include <vector>

namespace {
constexpr int insertRounds = 10;
constexpr int insertsPerRound = 500;
constexpr int workspaceCount = 10;
constexpr int notesPerWorkspace = 5000;
constexpr int listRuns = 15;
constexpr int roundTrips = 1000;

NotesCompanion makeNote(int i) {
    NotesCompanion c;
    c.id = QStringLiteral("note_%1").arg(i);
    c.userId = QStringLiteral("user_1");
    c.workspaceId = QStringLiteral("ws_%1").arg(i % workspaceCount);
    c.title = QStringLiteral("A note about item %1").arg(i);
    c.content = QStringLiteral("Some plain text content of a note, long enough to look like one. %1").arg(i);
    c.deltaJson = QStringLiteral("[{\"insert\":\"Some plain text content of a note %1\\n\"}]").arg(i);
    c.needsPush = true;
    c.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000 + i);
    c.updatedAt = DbDateTime::fromSecsSinceEpoch(1'700'000'100 + i);
    return c;
}

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The baseline: the same statements on a second file with the same pragmas and the same notes
// table (its indexes included, which every insert also writes), straight through the C API on
// the calling thread.
class Raw {
public:
    Raw(const QString& path, const QString& storePath) {
        sqlite3_open_v2(path.toUtf8().constData(), &_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        exec(NotesTableDefs::info.createSql());
        for (const QString& index : notesIndexes(storePath))
            exec(index);
        exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    ~Raw() {
        sqlite3_finalize(_insert);
        sqlite3_finalize(_list);
        sqlite3_close_v2(_db);
    }
    void exec(const QString& sql) { sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr); }

    void insert(const NotesCompanion& c) {
        if (!_insert) {
            const QByteArray sql =
                Statements::insertSql(NotesTableDefs::info, presentMask(c), InsertMode::InsertOrUpdate)
                    .toUtf8();
            sqlite3_prepare_v3(_db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &_insert, nullptr);
        }
        int i = 1;
        auto text = [&](const QString& s) {
            const QByteArray u = s.toUtf8();
            sqlite3_bind_text(_insert, i++, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        };
        text(c.id.value());
        text(c.userId.value());
        text(c.workspaceId.value());
        text(c.title.value());
        text(c.content.value());
        text(c.deltaJson.value());
        sqlite3_bind_int64(_insert, i++, c.needsPush.value() ? 1 : 0);
        sqlite3_bind_int64(_insert, i++, c.createdAt.value().toStoredSeconds());
        sqlite3_bind_int64(_insert, i++, c.updatedAt.value().toStoredSeconds());
        if (sqlite3_step(_insert) != SQLITE_DONE)
            std::fprintf(stderr, "raw insert failed: %s\n", sqlite3_errmsg(_db));
        sqlite3_reset(_insert);
        sqlite3_clear_bindings(_insert);
    }

    // Reads every column of every row into plain values, as a caller of the C API would.
    struct Row {
        QString id, userId, serverId, workspaceId, paperColor, title, content, deltaJson, publicToken;
        qint64 isPublic, communityVisible, needsPush, createdAt, updatedAt;
    };
    std::vector<Row> list(const QString& workspaceId) {
        if (!_list) {
            const QByteArray sql = (Statements::selectAllSql(NotesTableDefs::info) +
                                    QStringLiteral(" WHERE \"workspace_id\" = ?"))
                                       .toUtf8();
            sqlite3_prepare_v3(_db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &_list, nullptr);
        }
        const QByteArray ws = workspaceId.toUtf8();
        sqlite3_bind_text(_list, 1, ws.constData(), int(ws.size()), SQLITE_TRANSIENT);
        std::vector<Row> rows;
        auto text = [&](int col) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(_list, col)),
                                     sqlite3_column_bytes(_list, col));
        };
        while (sqlite3_step(_list) == SQLITE_ROW) {
            Row r;
            r.id = text(0);
            r.userId = text(1);
            r.serverId = text(2);
            r.workspaceId = text(3);
            r.paperColor = text(4);
            r.title = text(5);
            r.content = text(6);
            r.deltaJson = text(7);
            r.isPublic = sqlite3_column_int64(_list, 8);
            r.publicToken = text(9);
            r.communityVisible = sqlite3_column_int64(_list, 10);
            r.needsPush = sqlite3_column_int64(_list, 11);
            r.createdAt = sqlite3_column_int64(_list, 12);
            r.updatedAt = sqlite3_column_int64(_list, 13);
            rows.push_back(std::move(r));
        }
        sqlite3_reset(_list);
        return rows;
    }

private:
    static QStringList notesIndexes(const QString& storePath) {
        QStringList indexes;
        sqlite3* store = nullptr;
        sqlite3_open_v2(storePath.toUtf8().constData(), &store, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(
            store,
            "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'notes' AND sql IS NOT NULL",
            -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            indexes << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        sqlite3_close_v2(store);
        if (indexes.isEmpty())
            std::fprintf(stderr, "the store's notes table has no index to copy\n");
        return indexes;
    }

    sqlite3* _db = nullptr;
    sqlite3_stmt* _insert = nullptr;
    sqlite3_stmt* _list = nullptr;
};

QCoro::Task<> awaitAll(std::vector<QCoro::Task<qint64>> tasks) {
    for (auto& t : tasks)
        co_await std::move(t);
}

void printRatio(const char* what, double ours, double raw, const char* unit, double target) {
    const double ratio = ours / raw;
    std::printf("%-44s ours %10.3f %s   raw %10.3f %s   ratio %.2fx  (target <= %.2fx) %s\n", what, ours,
                unit, raw, unit, ratio, target, ratio <= target ? "OK" : "OVER");
}
} // namespace

int main(int argc, char* argv[]) {
    // As the shipped program starts.
    setUpMallocPolicy();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    AppDatabase db(DatabaseConnection::atPath(dir.filePath(QStringLiteral("ours.db"))));
    QCoro::waitFor(db.getWorkspaces()); // the opening is not part of any figure
    Raw raw(dir.filePath(QStringLiteral("raw.db")), dir.filePath(QStringLiteral("ours.db")));

    std::vector<NotesCompanion> notes;
    notes.reserve(workspaceCount * notesPerWorkspace);
    for (int i = 0; i < workspaceCount * notesPerWorkspace; ++i)
        notes.push_back(makeNote(i));

    // (a) Single inserts, each its own statement and commit. Ours are issued from the UI thread
    // without waiting in between, as holders do, and awaited at the end of each round. Rounds of
    // both sides alternate so that a busy machine slows both alike.
    QElapsedTimer timer;
    std::vector<double> rawRounds, oursRounds;
    for (int round = 0; round < insertRounds; ++round) {
        const int first = round * insertsPerRound;
        timer.start();
        for (int i = first; i < first + insertsPerRound; ++i)
            raw.insert(notes[i]);
        rawRounds.push_back(double(timer.nsecsElapsed()) / 1000.0 / insertsPerRound);

        timer.restart();
        std::vector<QCoro::Task<qint64>> tasks;
        tasks.reserve(insertsPerRound);
        for (int i = first; i < first + insertsPerRound; ++i)
            tasks.push_back(db.insertRow(notes[i]));
        QCoro::waitFor(awaitAll(std::move(tasks)));
        oursRounds.push_back(double(timer.nsecsElapsed()) / 1000.0 / insertsPerRound);
    }
    printRatio("(a) single insert, per row, median round", medianOf(oursRounds), medianOf(rawRounds), "us",
               1.3);

    // Fill both files up to 50,000 notes in 10 workspaces.
    const int inserted = insertRounds * insertsPerRound;
    for (int i = inserted; i < int(notes.size()); ++i)
        raw.insert(notes[i]);
    QCoro::waitFor(db.batch([&](Batch& b) {
        for (int i = inserted; i < int(notes.size()); ++i)
            b.insert(notes[i]);
    }));

    // (b) Listing 5,000 notes of one workspace out of 50,000: the time until the caller holds the
    // rows. Dropping the rows afterwards is timed on its own: ours were allocated on the worker
    // thread and are freed on the UI thread, which costs the allocator more.
    std::vector<double> rawList, oursList, rawDrop, oursDrop;
    size_t rawRows = 0, oursRows = 0;
    for (int run = 0; run < listRuns; ++run) {
        const QString ws = QStringLiteral("ws_%1").arg(run % workspaceCount);
        timer.restart();
        {
            std::vector<Raw::Row> rows = raw.list(ws);
            rawList.push_back(double(timer.nsecsElapsed()) / 1e6);
            rawRows = rows.size();
            timer.restart();
        }
        rawDrop.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        {
            QList<Note> rows = QCoro::waitFor(db.getByWorkspace<Note>(ws));
            oursList.push_back(double(timer.nsecsElapsed()) / 1e6);
            oursRows = size_t(rows.size());
            timer.restart();
        }
        oursDrop.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (rawRows != notesPerWorkspace || oursRows != notesPerWorkspace)
        std::fprintf(stderr, "listing returned %zu / %zu rows\n", oursRows, rawRows);
    printRatio("(b) list 5,000 of 50,000 notes, median", medianOf(oursList), medianOf(rawList), "ms", 1.3);
    std::printf("%-44s ours %10.3f ms   raw %10.3f ms   (for information)\n",
                "    dropping those rows, median", medianOf(oursDrop), medianOf(rawDrop));

    // (c) Round trip of one operation from the UI thread: post, run, resume.
    std::vector<double> trips;
    for (int i = 0; i < roundTrips; ++i) {
        timer.restart();
        QCoro::waitFor(db.getById<Note>(QStringLiteral("note_%1").arg(i * 7)));
        trips.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double tripMs = medianOf(trips);
    std::printf("%-44s ours %10.3f ms   (target < 2 ms) %s\n", "(c) round trip getById, median", tripMs,
                tripMs < 2.0 ? "OK" : "OVER");
    return 0;
}
