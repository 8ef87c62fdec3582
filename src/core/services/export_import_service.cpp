/*
 * Writes the workspaces, custom themes and stopwatch runs to a backup file and merges such a file
 * back into the store. Export gathers rows with awaited selects, then builds, encodes and writes
 * the JSON on the thread pool. For import, importFromFile decodes the picked file; importData then
 * reads the ids in the store, plans the import against them and inserts what the plan calls for in
 * one batch, with the same ids and date. inBackground carries results and exceptions between the
 * threads. File export and import turn exceptions into answers, while exportAllData passes them
 * on.
 */
#include "core/services/export_import_service.h"

#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/platform/file_dialogs.h"
#include "core/services/backup_format.h"
#include "core/utils/clock.h"
#include "core/utils/paths.h"
#include "core/utils/text_caps.h"
#include "core/utils/whole_file.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <qcorofuture.h>

namespace {
namespace Format = BackupFormat;

// Runs `fn` on the thread pool and resumes on the calling thread. The result travels behind a
// shared pointer so that large values are never copied on the UI thread; an exception thrown by
// `fn` is thrown again here, the same exception.
template <typename F> auto inBackground(F fn) -> QCoro::Task<std::shared_ptr<std::invoke_result_t<F>>> {
    using T = std::invoke_result_t<F>;
    struct Outcome {
        std::shared_ptr<T> value;
        std::exception_ptr error;
    };
    // The exception is caught inside the worker and carried as a value. Left to QtConcurrent, one
    // not derived from QException would arrive as QUnhandledException, and the typed catches in
    // importData would miss it.
    QFuture<Outcome> future = QtConcurrent::run([fn = std::move(fn)]() mutable -> Outcome {
        try {
            return {std::make_shared<T>(fn()), nullptr};
        } catch (...) {
            return {nullptr, std::current_exception()};
        }
    });
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    // Past the error check the pointer is set, so callers dereference it without a test.
    co_return outcome.value;
}

// Reports `done` of `all` as a percentage, only when the percentage changes.
std::function<void(qint64, qint64)> progressReporter(BackupService* service) {
    // Starts at -1, outside the range, so the first report goes out even at 0 percent. It sits
    // behind a shared pointer because std::function can be copied, and the copies must agree on
    // the last value.
    auto last = std::make_shared<int>(-1);
    return [service, last](qint64 done, qint64 all) {
        // 512 of 2048 gives 25. The value is capped at 100 should more be read than was announced,
        // and a total of zero counts as finished instead of dividing by it.
        const int percent = all > 0 ? int(std::min<qint64>(100, done * 100 / all)) : 100;
        if (percent != *last) {
            *last = percent;
            // Emitted on the thread that does the work. The service is held as a bare pointer, so
            // it has to outlive that work.
            Q_EMIT service->importProgress(percent);
        }
    };
}

QJsonObject failure(const QString& message) {
    return QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("message"), message}};
}

// The rows of one workspace, gathered on the UI thread and turned into JSON off it.
struct WorkspaceRows {
    SqlRow row;
    QList<QList<SqlRow>> lists;            // one per list of the workspace kind
    QList<QList<SqlRow>> goalsOfGoalBooks; // in the order of the goal-book list
};

QJsonArray recordArray(const Format::Kind& kind, const QList<SqlRow>& rows) {
    QJsonArray out;
    for (const SqlRow& row : rows)
        out.append(Format::recordObject(kind, row));
    return out;
}

// Stopwatch runs with the breaks and timelines attached to them, read in three selects.
struct StopwatchRows {
    QList<SqlRow> runs;
    QList<SqlRow> breaks;
    QList<SqlRow> timelines;
};

// Sorts breaks and timelines into a hash by run id first, so each run picks up its own with one
// lookup. Rows keep the order of the select within each run.
QJsonArray stopwatchArray(const StopwatchRows& rows) {
    QHash<QString, QJsonArray> breaksOfRun;
    QHash<QString, QJsonArray> timelinesOfRun;
    const QString runId = QStringLiteral("run_id");
    for (const Format::List& list : Format::stopwatchRun.lists) {
        // Whatever is not a pause is treated as a timeline. A third list on stopwatch runs would
        // need its own branch here, in the loop below and in exportAllData.
        const bool breaks = list.kind->table == TableId::TimerPauses;
        for (const SqlRow& row : breaks ? rows.breaks : rows.timelines)
            (breaks ? breaksOfRun : timelinesOfRun)[row.value(runId).toText()].append(
                Format::recordObject(*list.kind, row));
    }
    QJsonArray out;
    for (const SqlRow& row : rows.runs) {
        QJsonObject run = Format::recordObject(Format::stopwatchRun, row);
        const QString id = row.value(QStringLiteral("id")).toText();
        // A run with no breaks or timelines still gets both keys, each with an empty array.
        for (const Format::List& list : Format::stopwatchRun.lists)
            run.insert(QLatin1String(list.key), list.kind->table == TableId::TimerPauses
                                                    ? breaksOfRun.value(id)
                                                    : timelinesOfRun.value(id));
        out.append(run);
    }
    return out;
}

QJsonObject backupObject(const QList<WorkspaceRows>& workspaces, const QList<SqlRow>& themeRows,
                         const StopwatchRows& stopwatch, const QString& exportedAt) {
    QJsonArray workspaceArray;
    for (const WorkspaceRows& w : workspaces) {
        QJsonObject o = Format::recordObject(Format::workspace, w.row);
        // Counts on across the lists of this workspace. With two goal books holding 3 goals and
        // none, the first takes entry 0 and the second the empty entry 1. exportAllData fills the
        // entries inner list by inner list, while this loop goes record by record; the two orders
        // agree as long as a kind has a single inner list, so adding a second means changing both.
        qsizetype goalBookIndex = 0;
        // The index ties the format's lists to the gathered rows, which exportAllData appends in
        // this same order, empty lists included.
        for (size_t i = 0; i < Format::workspace.lists.size(); ++i) {
            const Format::List& list = Format::workspace.lists[i];
            QJsonArray records;
            for (const SqlRow& row : w.lists.at(qsizetype(i))) {
                QJsonObject record = Format::recordObject(*list.kind, row);
                for (const Format::List& inner : list.kind->lists)
                    record.insert(QLatin1String(inner.key),
                                  recordArray(*inner.kind, w.goalsOfGoalBooks.at(goalBookIndex++)));
                records.append(record);
            }
            o.insert(QLatin1String(list.key), records);
        }
        workspaceArray.append(o);
    }
    QJsonObject backup;
    backup.insert(QStringLiteral("version"), QString::fromLatin1(Format::version));
    backup.insert(QStringLiteral("exportedAt"), exportedAt);
    backup.insert(QStringLiteral("workspaces"), workspaceArray);
    backup.insert(QStringLiteral("customThemes"), recordArray(Format::customTheme, themeRows));
    backup.insert(QStringLiteral("stopwatchRuns"), stopwatchArray(stopwatch));
    return backup;
}

// Callers append their own ORDER BY. With a null column there is no filter; otherwise the
// statement has one placeholder, and the parent's id must be bound to it.
QString selectSql(const Format::Kind& kind, const char* whereColumn) {
    QString sql =
        QStringLiteral("SELECT %1 FROM \"%2\"").arg(Format::selectList(kind), tableInfo(kind.table).name());
    if (whereColumn)
        sql += QStringLiteral(" WHERE \"%1\" = ?").arg(QLatin1String(whereColumn));
    return sql;
}

// "Restored 1 note, 2 goals; 57 records were already here", in the user's language.
QString restoredMessage(const Format::ImportPlan& plan) {
    const Translations& t = ::t();
    using Noun = QString (Translations::*)() const;
    using Nouns = QString (Translations::*)(qint64) const;
    struct Names {
        TableId table;
        Noun one;
        Nouns many;
    };
    // The message follows the order of these rows. A table added to the backup needs a row here,
    // or its restored records go unnamed.
    static const Names names[] = {
        {TableId::Workspaces, &Translations::restoredOneWorkspace, &Translations::restoredManyWorkspace},
        {TableId::Notes, &Translations::restoredOneNote, &Translations::restoredManyNote},
        {TableId::GoalBooks, &Translations::restoredOneGoalBook, &Translations::restoredManyGoalBook},
        {TableId::Goals, &Translations::restoredOneGoal, &Translations::restoredManyGoal},
        {TableId::Timelines, &Translations::restoredOneTimeline, &Translations::restoredManyTimeline},
        {TableId::Timings, &Translations::restoredOneTiming, &Translations::restoredManyTiming},
        {TableId::Summaries, &Translations::restoredOneSummary, &Translations::restoredManySummary},
        {TableId::Events, &Translations::restoredOneEvent, &Translations::restoredManyEvent},
        {TableId::Alarms, &Translations::restoredOneAlarm, &Translations::restoredManyAlarm},
        {TableId::Pages, &Translations::restoredOnePage, &Translations::restoredManyPage},
        {TableId::CustomThemes, &Translations::restoredOneTheme, &Translations::restoredManyTheme},
        {TableId::TimerHistory, &Translations::restoredOneRun, &Translations::restoredManyRun},
        {TableId::TimerPauses, &Translations::restoredOneBreak, &Translations::restoredManyBreak},
        {TableId::TimerTimelines, &Translations::restoredOneRunTimeline,
         &Translations::restoredManyRunTimeline},
    };
    QStringList added;
    for (const Names& n : names) {
        // A table the plan did not add to reads as 0 and is left out.
        const int count = plan.addedByTable.value(int(n.table));
        if (count > 0)
            added << (count == 1 ? (t.*n.one)() : (t.*n.many)(count));
    }
    QString message =
        added.isEmpty() ? t.nothingMissing() : t.restoredRecords(added.join(QStringLiteral(", ")));
    // Joined to either opening: if nothing was added and 57 records were present, the text for
    // nothing missing is followed by the count of 57. With no record present already, this part is
    // left out.
    if (plan.alreadyPresent > 0)
        message +=
            QStringLiteral("; ") +
            (plan.alreadyPresent == 1 ? t.oneRecordAlreadyHere() : t.recordsAlreadyHere(plan.alreadyPresent));
    return message;
}

// The target is replaced only once every byte is on disk.
QString writeWhole(const QString& path, const QByteArray& bytes) {
    // An empty text means the write succeeded; exportToFile turns anything else into a failure.
    return WholeFile::write(path, bytes).error;
}

// A backup saved under the name of the store's file or of its log would take the live file's
// place: the application would lose its data the moment it noticed.
bool isStoreFile(const QString& path) {
    // The canonical path resolves symbolic links, so a link that leads to the store is recognised
    // as the store. It is empty for a file that does not exist yet, and the absolute path is
    // compared instead.
    const auto real = [](const QString& p) {
        const QFileInfo info(p);
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    };
    const QString store = real(openConnection().resolvePath());
    const QString target = real(path);
    // SQLite keeps its write-ahead log, shared memory and rollback journal beside the database
    // under these suffixes. For a store at /data/app.db, the target /data/app.db-wal is refused as
    // well.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        if (target == store + QLatin1String(suffix))
            return true;
    }
    return false;
}
} // namespace

ExportImportService::ExportImportService(AppDatabase& db, FileDialogs& dialogs, QObject* parent)
    : BackupService(parent)
    , _db(db)
    , _dialogs(dialogs) {
}

QCoro::Task<QJsonObject> ExportImportService::exportAllData() {
    const Format::Kind& ws = Format::workspace;
    QList<WorkspaceRows> workspaces;
    // Rows created at the same time fall back to rowid, so the order of the workspaces in the file
    // is settled.
    const QString workspaceSql = selectSql(ws, nullptr) + QStringLiteral(" ORDER BY \"created_at\", rowid");
    const QList<SqlRow> workspaceRows = co_await _db.customSelect(workspaceSql);
    const QString exportedAt = Format::timeText(Clock::current().now());
    for (const SqlRow& row : workspaceRows) {
        WorkspaceRows w;
        w.row = row;
        // Named, not temporaries: GCC 12 mishandles braced temporaries around co_await.
        const QList<SqlValue> byWorkspace{row.value(QStringLiteral("id"))};
        for (const Format::List& list : ws.lists) {
            const QString listSql =
                selectSql(*list.kind, list.kind->parentColumn) + QStringLiteral(" ORDER BY rowid");
            const QList<SqlRow> rows = co_await _db.customSelect(listSql, byWorkspace);
            // Appended even when empty, because backupObject finds the lists by position.
            w.lists.append(rows);
            // Only kinds with lists of their own get here. Their children are read with one select
            // for each parent row, in the order of the parents.
            for (const Format::List& inner : list.kind->lists) {
                for (const SqlRow& parent : rows) {
                    const QList<SqlValue> byParent{parent.value(QStringLiteral("id"))};
                    const QString innerSql =
                        selectSql(*inner.kind, inner.kind->parentColumn) + QStringLiteral(" ORDER BY rowid");
                    QList<SqlRow> children = co_await _db.customSelect(innerSql, byParent);
                    // A parent without children adds an empty list; leaving it out would give the
                    // following parents the wrong children.
                    w.goalsOfGoalBooks.append(std::move(children));
                }
            }
        }
        workspaces.append(std::move(w));
    }
    const QString themeSql =
        selectSql(Format::customTheme, nullptr) + QStringLiteral(" ORDER BY \"order\", rowid");
    const QList<SqlRow> themeRows = co_await _db.customSelect(themeSql);
    StopwatchRows stopwatch;
    const QString runSql = selectSql(Format::stopwatchRun, nullptr) + QStringLiteral(" ORDER BY rowid");
    stopwatch.runs = co_await _db.customSelect(runSql);
    for (const Format::List& list : Format::stopwatchRun.lists) {
        // The run id is selected in addition to the format's columns because stopwatchArray groups
        // by it. One select covers the rows of all runs, so there is no query per run.
        const QString sql = QStringLiteral("SELECT \"run_id\", %1 FROM \"%2\" ORDER BY rowid")
                                .arg(Format::selectList(*list.kind), tableInfo(list.kind->table).name());
        QList<SqlRow> rows = co_await _db.customSelect(sql);
        (list.kind->table == TableId::TimerPauses ? stopwatch.breaks : stopwatch.timelines) = std::move(rows);
    }

    // The gathered rows move into the function, and the JSON tree is then built from them on the
    // worker. The theme rows are const and therefore copied, which is cheap for an implicitly
    // shared list.
    auto build = [workspaces = std::move(workspaces), themeRows, stopwatch = std::move(stopwatch),
                  exportedAt] { return backupObject(workspaces, themeRows, stopwatch, exportedAt); };
    const auto backup = co_await inBackground(std::move(build));
    co_return *backup;
}

QCoro::Task<ExportOutcome> ExportImportService::exportToFile(QJsonObject backup) {
    try {
        // Lambdas are named, not temporaries: GCC 12 destroys temporaries of a co_await twice.
        auto encode = [backup] { return Format::encode(backup); };
        // Encoded before a dialog opens, so a backup that cannot be encoded fails without asking
        // the user for a place.
        const auto bytes = co_await inBackground(std::move(encode));
        const QString documents = Paths::documents();
        const QString folderTitle = QStringLiteral("Select Export Directory");
        const QString saveTitle = QStringLiteral("Save Tolvane Export");
        const QStringList anyType;
        QString target;
        const std::optional<QString> folder = co_await _dialogs.chooseDirectory(folderTitle, documents);
        // A chosen folder gets a file name made from the current time. Without one, the save
        // dialog proposes such a name and lets the user pick the file, and dismissing that too
        // ends the export as cancelled.
        if (folder) {
            target = QDir(*folder).filePath(Format::fileName(Clock::current().now()));
        } else {
            const QString proposed = Format::fileName(Clock::current().now());
            const std::optional<QString> chosen =
                co_await _dialogs.saveFile(saveTitle, documents, proposed, anyType);
            if (!chosen)
                co_return ExportOutcome{ExportOutcome::Kind::Cancelled, {}};
            target = *chosen;
        }
        // Checked after either dialog and before the first byte is written. The throw ends in the
        // catch below, so the user gets a failure with the path and the reason.
        if (isStoreFile(target))
            throw std::runtime_error(QStringLiteral("%1: this is the application's own data file")
                                         .arg(QDir::toNativeSeparators(target))
                                         .toStdString());
        auto write = [target, bytes] { return writeWhole(target, *bytes); };
        // The write reports trouble as a text and not as an exception, so it is turned into one
        // here to share the catch with the other failures.
        const auto error = co_await inBackground(std::move(write));
        if (!error->isEmpty())
            throw std::runtime_error(
                QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(target), *error).toStdString());
        co_return ExportOutcome{ExportOutcome::Kind::Written, {}};
    } catch (const std::exception& e) {
        // toStdString above produced UTF-8, so reading it back as UTF-8 keeps paths with other
        // letters intact.
        const QString message = QString::fromUtf8(e.what());
        qWarning().noquote() << "Export error: " + message;
        co_return ExportOutcome{ExportOutcome::Kind::Failed, message};
    }
}

QCoro::Task<QJsonObject> ExportImportService::importFromFile() {
    try {
        const QStringList extensions{QStringLiteral("json"), QStringLiteral("tolvane.json")};
        const QString title = QStringLiteral("Select Tolvane Export File");
        const std::optional<QString> path = co_await _dialogs.openFile(title, extensions);
        // A dismissed dialog and an empty path give the same answer, as a failure with a message.
        if (!path || path->isEmpty())
            co_return failure(QStringLiteral("No file selected"));
        auto load = [path = *path, progress = progressReporter(this)]() -> Format::Decoded {
            const QString tooLarge = QStringLiteral("Could not read file: the file is larger than %1 MB")
                                         .arg(Format::maxFileBytes / (1024 * 1024));
            QFile file(path);
            // Refuses an oversized file before opening it. A file of exactly the maximum size
            // still passes, here and in the later checks.
            if (QFileInfo(file).size() > Format::maxFileBytes)
                return {{}, tooLarge};
            if (!file.open(QIODevice::ReadOnly))
                return {{}, QStringLiteral("Could not read file: ") + file.errorString()};
            // Read a record at a time: the file's bytes and its parsed form are never held whole
            // at once. A file that grew past the cap since its size was read is refused too.
            const qint64 size = file.size();
            if (size > Format::maxFileBytes)
                return {{}, tooLarge};
            // The size taken after opening goes along with the progress function, and the position
            // is checked again once decoding ends.
            Format::Decoded decoded = Format::decode(file, size, progress);
            // Looked at before the decoder's own result: a read that broke off would otherwise be
            // reported as faulty content.
            if (file.error() != QFileDevice::NoError)
                return {{}, QStringLiteral("Could not read file: ") + file.errorString()};
            if (file.pos() > Format::maxFileBytes)
                return {{}, tooLarge};
            return decoded;
        };
        const auto decoded = co_await inBackground(std::move(load));
        if (!decoded->failure.isEmpty())
            co_return failure(decoded->failure);
        // Nothing has been restored yet; the data still has to go through importData.
        co_return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), decoded->data}};
    } catch (const std::exception& e) {
        co_return failure(QStringLiteral("Could not read file: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<QJsonObject> ExportImportService::importData(QJsonObject backup) {
    // The file's object is shared by the check and the write, and freed off the UI thread: a
    // large file is a tree of many small blocks.
    auto file = std::make_shared<QJsonObject>(std::move(backup));
    QJsonObject answer;
    try {
        // What the store holds now, read once; the file is checked against it off the UI thread.
        QList<std::pair<TableId, QList<SqlRow>>> known;
        // Ids are read for each kind the format knows, not just those in the file, since the
        // file's content has not been looked at yet.
        for (const Format::Kind* kind : Format::allKinds()) {
            const QString sql =
                QStringLiteral("SELECT id, server_id FROM \"%1\"").arg(tableInfo(kind->table).name());
            QList<SqlRow> rows = co_await _db.customSelect(sql);
            known.append({kind->table, std::move(rows)});
        }
        // Taken once and used by both the check and the insert, so the two decide alike even when
        // midnight passes between them.
        const QDate today = Clock::current().now().date();
        auto knownIds = [known = std::move(known)] {
            Format::KnownIds ids;
            for (const auto& [table, rows] : known) {
                for (const SqlRow& row : rows) {
                    const SqlValue server = row.value(QStringLiteral("server_id"));
                    // A record without a server id is entered with none, not with an empty text,
                    // which would pass for an id.
                    ids.add(table, row.value(QStringLiteral("id")).toText(),
                            server.isNull() ? std::nullopt : std::optional<QString>(server.toText()));
                }
            }
            return ids;
        };
        // Shared by the check and the insert, so both compare the file with the same picture of
        // the store.
        const auto ids = co_await inBackground(std::move(knownIds));
        auto check = [file, ids, today, progress = progressReporter(this)] {
            return Format::planImport(*file, *ids, today, progress);
        };
        const auto plan = co_await inBackground(std::move(check));
        // Nothing is written before the whole file has been checked; the rows are then made a
        // record at a time inside one transaction, with the decisions the check made.
        if (plan->tables != 0) {
            std::function<void(Batch&)> fill = [file, ids, today, tables = plan->tables](Batch& batch) {
                batch.write(tables, [file, ids, today](SqliteConnection& db) {
                    // Takes the object out of the shared holder, so it is freed when this function
                    // ends and the release at the bottom finds nothing left. The function can
                    // therefore do its work only once: a second run would find an empty object.
                    const QJsonObject owned = std::exchange(*file, QJsonObject());
                    Format::insertImport(db, owned, *ids, today);
                });
            };
            co_await _db.batch(fill);
        }
        // Reached once the batch has finished or when there was nothing to write. The counts come
        // from the plan, not from the insert, so the two have to make the same decisions.
        answer = QJsonObject{
            {QStringLiteral("success"), true},
            {QStringLiteral("message"), restoredMessage(*plan)},
            {QStringLiteral("alreadyPresent"), plan->alreadyPresent},
            {QStringLiteral("importedWorkspaces"), plan->importedWorkspaces},
            {QStringLiteral("skippedWorkspaces"), plan->skippedWorkspaces},
            {QStringLiteral("importedItems"), plan->importedItems},
            {QStringLiteral("skippedItems"), plan->skippedItems},
        };
    } catch (const DatabaseError& e) {
        // The store's own words for a full disk ("database or disk is full ... while running:
        // INSERT ...") tell the user nothing they can act on.
        answer = failure(::t().importFailed(e.diskFull() ? ::t().syncReasonStoreFull() : e.message()));
    } catch (const TextCaps::OverrunError& e) {
        answer = failure(::t().importFailed(e.text(::t())));
    } catch (const std::exception& e) {
        answer = failure(::t().importFailed(QString::fromUtf8(e.what())));
    }
    // The object is still here when nothing had to be written or when an error came before the
    // insert took it. Releasing it needs a co_await, which C++ does not allow inside a catch
    // block, so it happens after them.
    if (!file->isEmpty()) {
        // The emptied object is destroyed on the worker. The size is returned only because
        // inBackground stores a result and cannot take a function that returns void.
        auto release = [file] { return std::exchange(*file, QJsonObject()).size(); };
        co_await inBackground(std::move(release));
    }
    co_return answer;
}
