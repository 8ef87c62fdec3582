#pragma once

#include "core/database/watch_and_batch.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QIODevice>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

// The backup file: which tables it holds, the key order of every object, and how each value is
// written and read back. Export and import both work from these declarations, so the two halves
// cannot drift apart.
namespace BackupFormat {

inline constexpr const char* version = "1.0.0";
// Files above this size are refused before they are read: a backup of a very large store stays
// well below it, and parsing a larger file would hold several times its size in memory.
inline constexpr qint64 maxFileBytes = qint64(256) * 1024 * 1024;

// How a value of the file is read at import.
enum class Reading {
    Id,          // a non-empty string; absent, null or empty fails
    Text,        // a string; absent or null fails
    TextOrNull,  // a string or null
    TextDefault, // a string; absent or null gives the fallback
    Flag,        // true or false; absent or null gives the fallback ("true"/"false")
    Count,       // an integer; absent or null gives 0
    IntOrNull,   // an integer or null
    Time,        // an ISO-8601 date-time text; absent or null fails
    TimeOrNull,  // as Time, or null
    DayKey,      // a string; absent or null gives today's local day key
    Json,        // as TextDefault, and a text that is not empty must be readable JSON
};

// Marks a field that holds no id of another record.
inline constexpr TableId noReference = TableId(-1);

struct Field {
    const char* key;    // key in the file
    const char* column; // SQL column
    Reading reading;
    const char* fallback = nullptr;
    // The table whose record this field names (the store may know that record under another id).
    TableId refersTo = noReference;
};

struct Kind;
struct List {
    const char* key;
    const Kind* kind;
};

struct Kind {
    TableId table;
    const char* parentColumn;      // nullptr for workspaces and custom themes
    std::span<const Field> fields; // in the file's key order
    std::span<const List> lists;   // nested lists, after the fields
    bool countsAsItem;
};

extern const Kind workspace;
extern const Kind customTheme;
// Stopwatch runs with their breaks and attached timelines: a top-level list that readers of
// older files never look at.
extern const Kind stopwatchRun;
// Every kind the file holds, parents before children.
std::span<const Kind* const> allKinds();

// A file or record that cannot be read; the text says where and why.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// "2026-03-05T14:07:00.000": local time without a zone designator.
QString timeText(qint64 storedSeconds);
QString timeText(const QDateTime& moment);
// Reads an ISO-8601 date-time (a date alone is local midnight; no offset means local time) as
// stored whole seconds; nothing when the text is not one.
std::optional<qint64> readTime(const QString& text);
// "tolvane_export_2026-03-05.tolvane.json" for the given local time.
QString fileName(const QDateTime& now);

// One record of a kind as the file writes it, from a row of `SELECT <columns of kind>`.
QJsonObject recordObject(const Kind& kind, const SqlRow& row);
// The columns the export reads for a kind, quoted, joined for a select list.
QString selectList(const Kind& kind);

// Two-space indented UTF-8 JSON with the objects' keys in the file's order.
QByteArray encode(const QJsonObject& backup);

// The decoded file object, or a FormatError / a version error.
struct Decoded {
    QJsonObject data;
    QString failure; // empty on success: the whole answer message
};
Decoded decode(const QByteArray& bytes);
// The same read from a device a record at a time (see BackupReader); `progress` is told how many
// of `size` bytes have been read.
Decoded decode(QIODevice& device, qint64 size, const std::function<void(qint64, qint64)>& progress = {});

// Ids and server ids that the store already holds, per table.
struct KnownIds {
    QHash<int, QSet<QString>> ids;
    QHash<int, QHash<QString, QString>> serverIds; // server id -> the store's id
    // The store's id of the record with this id or server id; none when it is not there.
    std::optional<QString> find(TableId table, const QString& id,
                                const std::optional<QString>& serverId) const;
    void add(TableId table, const QString& id, const std::optional<QString>& serverId);
};

// What an import will add, counted while the whole file is checked, before anything is
// written.
struct ImportPlan {
    TableMask tables = 0;
    int importedWorkspaces = 0;
    int skippedWorkspaces = 0;
    int importedItems = 0;
    int skippedItems = 0;
    QHash<int, int> addedByTable; // records to add, per table
    int alreadyPresent = 0;       // records of any kind the store holds already
};
// Throws FormatError naming the first value that cannot be read. `progress` is told how many of
// the file's records have been checked.
ImportPlan planImport(const QJsonObject& data, KnownIds known, const QDate& today,
                      const std::function<void(qint64, qint64)>& progress = {});
// Inserts what `planImport` counted, record by record as it is made, with the same decisions
// from the same known ids; runs on the store's worker inside the import's transaction. The
// rows are never gathered, so a large file is not held a second time as rows. Plain inserts: a
// row that appeared since the known ids were read fails the whole import instead of being
// overwritten.
void insertImport(SqliteConnection& db, const QJsonObject& data, KnownIds known, const QDate& today);

} // namespace BackupFormat
