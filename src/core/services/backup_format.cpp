/*
 * Turns stored records into a JSON backup and a backup back into rows, both driven by the same
 * tables of fields and kinds. On the way out, selectList and recordObject turn a row into an
 * object, and encode writes the assembled tree with a fixed key order. On the way in, decode reads
 * the bytes and checks the version, planImport walks the records to validate and count them, and
 * insertImport walks them again to write rows. Both walks use one Planner, which matches records
 * against the ids already held and carries each parent's local id down to its children.
 */
#include "core/services/backup_format.h"

#include "core/database/tables.h"
#include "core/services/backup_reader.h"
#include "core/utils/iso_time.h"
#include "core/utils/json_writer.h"
#include "core/utils/text_caps.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>

namespace BackupFormat {
namespace {
using R = Reading;

// Each entry gives the JSON key, the column, how the value is read, the fallback for a missing
// value and, where needed, the table it refers to. The id and the server id must stay first and
// second in every such table, because Planner::record reads them by position. The order here is
// also the order of keys in the written file.
constexpr Field noteFields[] = {
    {"id", "id", R::Id},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"title", "title", R::TextDefault, ""},
    {"content", "content", R::TextDefault, ""},
    {"deltaJson", "delta_json", R::Json, ""},
    {"paperColor", "paper_color", R::TextDefault, "#FFFFFF"},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
constexpr Field goalFields[] = {
    {"id", "id", R::Id},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"description", "description", R::TextDefault, ""},
    {"completed", "completed", R::Flag, "false"},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
constexpr Field goalBookFields[] = {
    {"id", "id", R::Id},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"title", "title", R::TextDefault, ""},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
constexpr Field timelineFields[] = {
    {"id", "id", R::Id},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"title", "title", R::TextDefault, ""},
    {"timeToSpendIn", "time_to_spend_in", R::TextOrNull},
    {"description", "description", R::TextOrNull},
    {"timeExpect", "time_expect", R::TextOrNull},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
// The date is a day kept as text, unlike the date of an event, which is a moment. A missing one
// becomes the day of the import, and missing slots become 0.
constexpr Field timingFields[] = {
    {"id", "id", R::Id},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"date", "date", R::DayKey},
    {"title", "title", R::TextDefault, ""},
    {"timeToSpendIn", "time_to_spend_in", R::TextOrNull},
    {"color", "color", R::TextOrNull},
    {"description", "description", R::TextOrNull},
    {"timeExpect", "time_expect", R::TextOrNull},
    {"timeStart", "time_start", R::TextOrNull},
    {"timeStop", "time_stop", R::TextOrNull},
    {"slotted", "slotted", R::Flag, "false"},
    {"startSlot", "start_slot", R::Count},
    {"endSlot", "end_slot", R::Count},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
constexpr Field summaryFields[] = {
    {"id", "id", R::Id},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"title", "title", R::TextDefault, ""},
    {"importance", "importance", R::TextDefault, "Standard"},
    {"description", "description", R::TextOrNull},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
// A missing customInterval or reminderMinutesBefore stays null instead of turning into 0, so "not
// set" survives the round trip.
constexpr Field eventFields[] = {
    {"id", "id", R::Id},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"title", "title", R::TextDefault, ""},
    {"description", "description", R::TextOrNull},
    {"date", "date", R::Time},
    {"recurrence", "recurrence", R::TextDefault, "none"},
    {"customInterval", "custom_interval", R::IntOrNull},
    {"reminderMinutesBefore", "reminder_minutes_before", R::IntOrNull},
    {"isCompleted", "is_completed", R::Flag, "false"},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
// The switches fall back to true here, so an alarm whose file entry leaves out isEnabled arrives
// switched on.
constexpr Field alarmFields[] = {
    {"id", "id", R::Id},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"title", "title", R::TextDefault, ""},
    {"time", "time", R::TextDefault, "00:00"},
    {"daysOfWeek", "days_of_week", R::TextOrNull},
    {"isEnabled", "is_enabled", R::Flag, "true"},
    {"vibrate", "vibrate", R::Flag, "true"},
    {"snooze", "snooze", R::Flag, "true"},
    {"ringtone", "ringtone", R::TextOrNull},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
constexpr Field pageFields[] = {
    {"id", "id", R::Id},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"title", "title", R::TextDefault, ""},
    {"htmlContent", "html_content", R::TextDefault, ""},
    {"isPublic", "is_public", R::Flag, "false"},
    {"publicToken", "public_token", R::TextOrNull},
    {"coverImage", "cover_image", R::TextOrNull},
    {"emoji", "emoji", R::TextOrNull},
    {"templateId", "template_id", R::TextOrNull},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
// There is no userId in this kind; only the first two positions are relied on, the rest may differ
// from kind to kind.
constexpr Field workspaceFields[] = {
    {"id", "id", R::Id},
    {"serverId", "server_id", R::TextOrNull},
    {"name", "name", R::TextDefault, "Imported Workspace"},
    {"icon", "icon", R::TextDefault, "briefcase"},
    {"color", "color", R::TextDefault, "#5B4EE8"},
    {"description", "description", R::TextOrNull},
    {"isPinned", "is_pinned", R::Flag, "false"},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
constexpr Field customThemeFields[] = {
    {"id", "id", R::Id},
    {"serverId", "server_id", R::TextOrNull},
    {"name", "name", R::TextDefault, "Imported Theme"},
    {"colorsJson", "colors_json", R::Json, "{}"},
    {"isDark", "is_dark", R::Flag, "false"},
    {"order", "order", R::Count},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};

// workspaceId is an ordinary field and not a parent column, since runs sit at the top level of the
// file. Naming the table it refers to lets Planner::row replace the file's workspace id by the
// local one.
constexpr Field stopwatchRunFields[] = {
    {"id", "id", R::Id},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"workspaceId", "workspace_id", R::TextOrNull, nullptr, TableId::Workspaces},
    {"date", "date", R::Time},
    {"startTime", "start_time", R::Time},
    {"totalSeconds", "total_seconds", R::Count},
    {"pauseSeconds", "pause_seconds", R::Count},
    {"uploadTime", "upload_time", R::TimeOrNull},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
constexpr Field stopwatchBreakFields[] = {
    {"id", "id", R::Id},
    {"serverId", "server_id", R::TextOrNull},
    {"stopTime", "stop_time", R::Time},
    {"resumeTime", "resume_time", R::TimeOrNull},
    {"durationSeconds", "duration_seconds", R::Count},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
// timelineId is required and refers to a timeline that lies under some workspace in the file, so
// workspaces have to be walked before runs for its id to be translated.
constexpr Field stopwatchTimelineFields[] = {
    {"id", "id", R::Id},
    {"serverId", "server_id", R::TextOrNull},
    {"timelineId", "timeline_id", R::Text, nullptr, TableId::Timelines},
    {"title", "title", R::TextDefault, ""},
    {"startTime", "start_time", R::Time},
    {"elapsedSeconds", "elapsed_seconds", R::Count},
    {"uploadTime", "upload_time", R::TimeOrNull},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};

// A kind names its table, the column that holds the parent's id, its fields, the lists nested in
// it and whether it counts as an item in the import totals.
const Kind note{TableId::Notes, "workspace_id", noteFields, {}, true};
const Kind goal{TableId::Goals, "goal_book_id", goalFields, {}, true};
const List goalBookLists[] = {{"goals", &goal}};
// A goal book is not counted as an item, but the goals inside it are.
const Kind goalBook{TableId::GoalBooks, "workspace_id", goalBookFields, goalBookLists, false};
const Kind timeline{TableId::Timelines, "workspace_id", timelineFields, {}, true};
const Kind timing{TableId::Timings, "workspace_id", timingFields, {}, true};
const Kind summary{TableId::Summaries, "workspace_id", summaryFields, {}, true};
const Kind event{TableId::Events, "workspace_id", eventFields, {}, true};
const Kind alarm{TableId::Alarms, "workspace_id", alarmFields, {}, true};
const Kind page{TableId::Pages, "workspace_id", pageFields, {}, true};
const List workspaceLists[] = {{"notes", &note},     {"goalBooks", &goalBook}, {"timelines", &timeline},
                               {"timings", &timing}, {"summaries", &summary},  {"events", &event},
                               {"alarms", &alarm},   {"pages", &page}};

// Breaks and timelines of a run hang on run_id and are not counted as items; the run itself is.
const Kind stopwatchBreak{TableId::TimerPauses, "run_id", stopwatchBreakFields, {}, false};
const Kind stopwatchTimeline{TableId::TimerTimelines, "run_id", stopwatchTimelineFields, {}, false};
const List stopwatchRunLists[] = {{"breaks", &stopwatchBreak}, {"timelines", &stopwatchTimeline}};

// Each parent stands before the kinds nested in it. Only addresses are taken, so the three kinds
// defined further down can be listed already.
const Kind* const kinds[] = {
    &workspace, &note,  &goalBook, &goal,        &timeline,     &timing,         &summary,
    &event,     &alarm, &page,     &customTheme, &stopwatchRun, &stopwatchBreak, &stopwatchTimeline};

// The top level is written like a kind without a table: its keys first, in this order.
constexpr const char* topKeys[] = {"version", "exportedAt", "workspaces", "customThemes", "stopwatchRuns"};

// Keys and column names are read as Latin-1, so the tables above must keep to plain ASCII names.
QString key(const char* k) {
    return QString::fromLatin1(k);
}
} // namespace

const Kind workspace{TableId::Workspaces, nullptr, workspaceFields, workspaceLists, false};
const Kind customTheme{TableId::CustomThemes, nullptr, customThemeFields, {}, false};
const Kind stopwatchRun{TableId::TimerHistory, nullptr, stopwatchRunFields, stopwatchRunLists, true};

std::span<const Kind* const> allKinds() {
    return kinds;
}

// ---- Times and names

QString timeText(const QDateTime& moment) {
    // The text carries no zone offset: it is the wall-clock time of the machine that writes it.
    // Stored second 0, in a zone one hour ahead of UTC, is written as 01:00:00.000 on the first
    // day of the epoch.
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString timeText(qint64 storedSeconds) {
    return timeText(QDateTime::fromSecsSinceEpoch(storedSeconds));
}

// Goes through DbDateTime so an imported time gets the same stored form as one written by the
// database layer. A text that cannot be parsed gives nullopt, which the planner turns into an
// error naming the field.
std::optional<qint64> readTime(const QString& text) {
    const std::optional<QDateTime> moment = IsoTime::parse(text);
    if (!moment)
        return std::nullopt;
    return DbDateTime(*moment).toStoredSeconds();
}

// The first ten characters of the time text are its yyyy-MM-dd part, so the name carries the local
// day.
QString fileName(const QDateTime& now) {
    return QStringLiteral("tolvane_export_") + timeText(now).left(10) + QStringLiteral(".tolvane.json");
}

// ---- Export

QString selectList(const Kind& kind) {
    // The quotes are needed because a column such as order is an SQL keyword. The parent column is
    // not in the list, as the file shows parentage by nesting.
    QStringList columns;
    for (const Field& f : kind.fields)
        columns << QLatin1Char('"') + key(f.column) + QLatin1Char('"');
    return columns.join(QStringLiteral(", "));
}

// Writes the fields only; the nested lists are left to the caller. Values are looked up by column
// name, so the order of columns in the row does not matter.
QJsonObject recordObject(const Kind& kind, const SqlRow& row) {
    QJsonObject o;
    for (const Field& f : kind.fields) {
        const SqlValue v = row.value(key(f.column));
        // A NULL column still gets its key, with null as the value. Fallbacks are applied on
        // import only.
        QJsonValue out(QJsonValue::Null);
        if (!v.isNull()) {
            bool ok = true;
            switch (f.reading) {
            case R::Id:
            case R::Text:
            case R::TextOrNull:
            case R::TextDefault:
            case R::DayKey:
            case R::Json:
                out = v.toText();
                break;
            case R::Flag:
                // Any stored number other than 0 counts as true.
                out = v.toInteger(&ok) != 0;
                break;
            case R::Count:
            case R::IntOrNull:
                out = QJsonValue(v.toInteger(&ok));
                break;
            case R::Time:
            case R::TimeOrNull:
                out = timeText(v.toInteger(&ok));
                break;
            }
            // Only the integer conversions can clear ok. An unreadable value stops the export
            // instead of being written as a 0 that would look real.
            if (!ok)
                throw FormatError(QStringLiteral("The stored value of %1.%2 cannot be read: %3")
                                      .arg(tableInfo(kind.table).name(), key(f.column), v.debugText()));
        }
        o.insert(key(f.key), out);
    }
    return o;
}

namespace {
void newline(QByteArray& out, int depth) {
    out += '\n';
    // Two spaces for each level, so depth 3 starts a line with six.
    out.append(QByteArray(depth * 2, ' '));
}

// Declared ahead because objects and values write each other recursively.
void writeJsonValue(QByteArray& out, const QJsonValue& v, const Kind* kind, int depth);

// Keys in the kind's order (or the top level's), then any others in sorted order.
QStringList orderedKeys(const QJsonObject& o, const Kind* kind) {
    QStringList keys;
    if (kind) {
        for (const Field& f : kind->fields)
            keys << key(f.key);
        for (const List& l : kind->lists)
            keys << key(l.key);
    } else {
        for (const char* k : topKeys)
            keys << key(k);
    }
    // Known keys that the object lacks are left out, so nothing is invented. A goal book holding
    // zeta, title and id is written as id, title, zeta.
    QStringList present;
    for (const QString& k : keys)
        if (o.contains(k))
            present << k;
    // Keys outside the tables are still written, since dropping them would lose data.
    // QJsonObject::keys() answers them sorted already.
    for (const QString& k : o.keys())
        if (!keys.contains(k))
            present << k;
    return present;
}

const Kind* childKind(const Kind* parent, const QString& k) {
    // No parent means the top level, and equally an object of no known kind, so both resolve these
    // three keys alike.
    if (!parent) {
        if (k == QLatin1String("workspaces"))
            return &workspace;
        if (k == QLatin1String("customThemes"))
            return &customTheme;
        if (k == QLatin1String("stopwatchRuns"))
            return &stopwatchRun;
        return nullptr;
    }
    for (const List& l : parent->lists)
        if (k == QLatin1String(l.key))
            return l.kind;
    return nullptr;
}

// depth is the level of the line holding the opening brace: members go one level deeper and the
// closing brace returns to it.
void writeObject(QByteArray& out, const QJsonObject& o, const Kind* kind, int depth) {
    const QStringList keys = orderedKeys(o, kind);
    if (keys.isEmpty()) {
        out += "{}";
        return;
    }
    out += '{';
    bool first = true;
    for (const QString& k : keys) {
        // The comma goes before every member but the first, so none trails after the last, which
        // JSON forbids.
        if (!first)
            out += ',';
        first = false;
        newline(out, depth + 1);
        JsonWriter::appendString(out, k);
        out += ": ";
        writeJsonValue(out, o.value(k), childKind(kind, k), depth + 1);
    }
    newline(out, depth);
    out += '}';
}

void writeJsonValue(QByteArray& out, const QJsonValue& v, const Kind* kind, int depth) {
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        break;
    case QJsonValue::Bool:
        out += v.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double: {
        // toInteger() answers 0 for a number that is not whole, so 2.5 fails the comparison and is
        // written as a double, while 3.0 is written as 3. Whole numbers beyond 2^53 are written
        // from the integer and keep all their digits. 17 significant digits are enough to read the
        // same double back.
        const double d = v.toDouble();
        const qint64 i = v.toInteger();
        out += double(i) == d ? QByteArray::number(i) : QByteArray::number(d, 'g', 17);
        break;
    }
    case QJsonValue::String:
        JsonWriter::appendString(out, v.toString());
        break;
    case QJsonValue::Array: {
        const QJsonArray a = v.toArray();
        // An empty list stays on one line, as an empty object does.
        if (a.isEmpty()) {
            out += "[]";
            break;
        }
        out += '[';
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (i > 0)
                out += ',';
            newline(out, depth + 1);
            // Entries of a list are objects of the list's kind.
            if (a.at(i).isObject())
                writeObject(out, a.at(i).toObject(), kind, depth + 1);
            else
                writeJsonValue(out, a.at(i), nullptr, depth + 1);
        }
        newline(out, depth);
        out += ']';
        break;
    }
    case QJsonValue::Object:
        writeObject(out, v.toObject(), kind, depth);
        break;
    }
}
} // namespace

// Starts with no kind, which selects the top-level key order. The text ends at the closing brace,
// without a final newline.
QByteArray encode(const QJsonObject& backup) {
    QByteArray out;
    writeObject(out, backup, nullptr, 0);
    return out;
}

// ---- Import

Decoded decode(const QByteArray& bytes) {
    // QBuffer wants a byte array it could modify, hence the local one. It shares its data with the
    // argument, and opening read-only means no deep copy is made.
    QByteArray held = bytes;
    QBuffer buffer(&held);
    buffer.open(QIODevice::ReadOnly);
    return decode(buffer, held.size());
}

// Failures come back as text beside an empty object, not as exceptions. Only the JSON itself and
// the version are judged here; the shape of the records is left to planImport.
Decoded decode(QIODevice& device, qint64 size, const std::function<void(qint64, qint64)>& progress) {
    BackupReader::Result read = BackupReader::read(device, size, progress);
    if (!read.error.isEmpty())
        return {{}, QStringLiteral("Invalid file format: ") + read.error};
    const QJsonObject data = std::move(read.data);
    const QJsonValue version = data.value(QStringLiteral("version"));
    if (version.isUndefined() || version.isNull())
        return {{}, QStringLiteral("Unsupported file version")};
    if (!version.isString())
        return {{}, QStringLiteral("Invalid file format: version is not a text")};
    // The dot is part of the test: "1.0" and "1.12" pass, while "1", "10.0" and "2.0" are refused.
    if (!version.toString().startsWith(QStringLiteral("1.")))
        return {{}, QStringLiteral("Unsupported file version")};
    return {data, {}};
}

// Answers the id the store uses for a record. The record's own id wins; only when it is unknown
// does the server id decide, and then the answer can differ from the id asked for.
std::optional<QString> KnownIds::find(TableId table, const QString& id,
                                      const std::optional<QString>& serverId) const {
    // value() leaves the hash untouched for a table without ids, where operator[] would add an
    // empty set and could not be used in a const method.
    if (ids.value(int(table)).contains(id))
        return id;
    if (serverId) {
        const auto byServer = serverIds.constFind(int(table));
        if (byServer != serverIds.constEnd()) {
            const auto local = byServer->constFind(*serverId);
            if (local != byServer->constEnd())
                return *local;
        }
    }
    return std::nullopt;
}

void KnownIds::add(TableId table, const QString& id, const std::optional<QString>& serverId) {
    ids[int(table)].insert(id);
    // A record without a server id can later be found by its own id only.
    if (serverId)
        serverIds[int(table)].insert(*serverId, id);
}

namespace {
// Where a record sits in the file. The text is made only when an error names it: building it for
// every record of a large file costs more than reading the record.
struct Position {
    // Points to the position one level up, which lives in the stack frame of the record() call
    // still running. A Position must therefore not be kept after that call returns.
    const Position* parent;
    const char* list;
    qsizetype index; // -1 names the list itself

    // Builds the path from the outermost list inwards, with indexes counted from 0: the fifth goal
    // of the first goal book in the third workspace is workspaces[2].goalBooks[0].goals[4].
    QString text() const {
        QString out = parent ? parent->text() + QLatin1Char('.') : QString();
        out += key(list);
        if (index >= 0)
            out += QStringLiteral("[%1]").arg(index);
        return out;
    }
};

// One row an import inserts: its present columns (bit i = column i) and their values.
struct PlannedRow {
    const TableInfo* table;
    // One bit for each column, so a table written this way can have at most 64 of them. The values
    // follow in ascending column order, one for each bit set.
    quint64 present;
    QList<SqlValue> values;
};

// Plans an import record by record, parents before children. A record the store already holds
// (by id or server id) is left as it is, but what the file holds under it is still planned, under
// the store's id of that parent: restoring a deleted note into a workspace that still exists is
// what a backup is for.
class Planner {
public:
    // Each row to add goes to `sink` as it is made; without one the rows are only checked.
    Planner(KnownIds known, const QDate& today, std::function<void(const PlannedRow&)> sink,
            std::function<void()> recordDone)
        : _known(std::move(known))
        , _today(today.toString(Qt::ISODate))
        , _sink(std::move(sink))
        , _recordDone(std::move(recordDone)) {}

    ImportPlan plan;

    // Runs one of the file's outermost lists. These kinds have no parent column, so the empty
    // parent id passed on is never written.
    void topLevel(const QJsonObject& data, const char* listKey, const Kind& kind) {
        const Position listPosition{nullptr, listKey, -1};
        const QJsonArray entries = list(data, listKey, listPosition);
        for (qsizetype i = 0; i < entries.size(); ++i)
            record(kind, entries.at(i), Position{nullptr, listKey, i}, {});
    }

private:
    // Handles one record and then everything nested in it. Any unreadable value throws, which ends
    // the whole walk.
    void record(const Kind& kind, const QJsonValue& value, const Position& at, const QString& parentId) {
        if (!value.isObject())
            throw FormatError(at.text() + QStringLiteral(": an object is expected"));
        const QJsonObject o = value.toObject();
        const QString id = read(o, kind.fields[0], at).toText();
        const SqlValue server = read(o, kind.fields[1], at);
        const std::optional<QString> serverId =
            server.isNull() ? std::nullopt : std::optional<QString>(server.toText());
        QString localId = id;
        if (const std::optional<QString> known = _known.find(kind.table, id, serverId)) {
            localId = *known;
            // Say the file has workspace w1 with server id s9 and the store holds s9 as w7. Then
            // w1 maps to w7, the children below are planned under w7, and a later run that refers
            // to w1 is pointed to w7 as well.
            if (localId != id)
                _sameAs[int(kind.table)].insert(id, localId);
            // Read anyway: a file with an unreadable record is refused as a whole.
            row(kind, o, at, parentId);
            // Counts every kind. The two counters below split out workspaces and items, so a known
            // theme or goal book shows up in this total only.
            ++plan.alreadyPresent;
            if (kind.table == TableId::Workspaces)
                ++plan.skippedWorkspaces;
            else if (kind.countsAsItem)
                ++plan.skippedItems;
        } else {
            // From here on the record counts as held, so a repeat of its id or server id later in
            // the same file is skipped instead of inserted twice.
            _known.add(kind.table, id, serverId);
            const PlannedRow made = row(kind, o, at, parentId);
            // The parent's row reaches the sink before its lists are walked, so a child's row
            // never comes ahead of the row it points to.
            if (_sink)
                _sink(made);
            plan.tables |= tableBit(kind.table);
            ++plan.addedByTable[int(kind.table)];
            if (kind.table == TableId::Workspaces)
                ++plan.importedWorkspaces;
            else if (kind.countsAsItem)
                ++plan.importedItems;
        }
        // Called for skipped records too; otherwise the progress would stop short of the total,
        // which counts every record in the file.
        if (_recordDone)
            _recordDone();
        // The children get localId, not the id from the file, so they attach to the row the store
        // really has.
        for (const List& l : kind.lists) {
            const QJsonArray entries = list(o, l.key, Position{&at, l.key, -1});
            for (qsizetype i = 0; i < entries.size(); ++i)
                record(*l.kind, entries.at(i), Position{&at, l.key, i}, localId);
        }
    }

    // A missing or null list is the same as an empty one; any other value that is not an array is
    // refused.
    static QJsonArray list(const QJsonObject& parent, const char* k, const Position& at) {
        const QJsonValue v = parent.value(QLatin1String(k));
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isArray())
            throw FormatError(at.text() + QStringLiteral(": a list is expected"));
        return v.toArray();
    }

    // Reads all fields of a record into a row. For a record the store already has, the result is
    // thrown away and only the errors matter.
    PlannedRow row(const Kind& kind, const QJsonObject& o, const Position& at,
                   const QString& parentId) const {
        const TableInfo& info = tableInfo(kind.table);
        QList<std::pair<int, SqlValue>> columns;
        columns.reserve(kind.fields.size() + 1);
        for (const Field& f : kind.fields) {
            SqlValue value = read(o, f, at);
            // An id without an entry in _sameAs stays as it is. The translation works only if the
            // record referred to was walked earlier, which the order in walk() ensures for
            // workspaces and timelines.
            if (f.refersTo != noReference && !value.isNull())
                value = _sameAs.value(int(f.refersTo)).value(value.toText(), value.toText());
            columns.append({info.indexOfSql(f.column), std::move(value)});
        }
        if (kind.parentColumn)
            columns.append({info.indexOfSql(kind.parentColumn), SqlValue(parentId)});
        // The fields come in file order, but the bit mask implies column order, so the values must
        // be sorted to match it. Columns 0, 3 and 1 become 0, 1, 3 with the mask 1011 in binary.
        std::sort(columns.begin(), columns.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        quint64 present = 0;
        QList<SqlValue> values;
        values.reserve(columns.size());
        for (auto& [index, value] : columns) {
            // A column name the table does not know must not get this far: shifting by a negative
            // count is undefined.
            Q_ASSERT(index >= 0);
            present |= quint64(1) << index;
            values.append(std::move(value));
        }
        return PlannedRow{&info, present, std::move(values)};
    }

    // Adds the length limits to readValue. The limit is looked up by column name, while the error
    // names the JSON key the user can find in the file. Fallback texts pass through the check as
    // well.
    SqlValue read(const QJsonObject& o, const Field& f, const Position& at) const {
        SqlValue value = readValue(o, f, at);
        if (value.isText()) {
            if (std::optional<TextCaps::Overrun> over = TextCaps::overrun(key(f.column), value.toText()))
                throw TextCaps::OverrunError(at.text() + QLatin1Char('.') + key(f.key), std::move(*over));
        }
        return value;
    }

    SqlValue readValue(const QJsonObject& o, const Field& f, const Position& at) const {
        const QJsonValue v = o.value(QLatin1String(f.key));
        // An explicit null is treated exactly like an absent key.
        const bool missing = v.isUndefined() || v.isNull();
        const auto fail = [&](const QString& expected) -> FormatError {
            return FormatError(at.text() + QLatin1Char('.') + key(f.key) + QStringLiteral(": ") + expected);
        };
        switch (f.reading) {
        case R::Id:
            // A missing id, one of another type and an empty one are all refused, since matching
            // and parent links rest on it.
            if (!v.isString() || v.toString().isEmpty())
                throw fail(QStringLiteral("an id is required"));
            return v.toString();
        // Required, but unlike an id it may be empty.
        case R::Text:
            if (!v.isString())
                throw fail(QStringLiteral("a text is required"));
            return v.toString();
        case R::TextOrNull:
            if (missing)
                return {};
            if (!v.isString())
                throw fail(QStringLiteral("a text or null is expected"));
            return v.toString();
        case R::TextDefault:
        case R::Json: {
            if (missing)
                return QString::fromUtf8(f.fallback);
            if (!v.isString())
                throw fail(QStringLiteral("a text is expected"));
            QString text = v.toString();
            // The content is parsed only when there is no sink, that is during planImport, so the
            // insert pass does not parse large documents a second time. insertImport alone
            // therefore does not catch broken content. An empty text passes unparsed, and a
            // fallback has returned already.
            if (f.reading == R::Json && !_sink && !text.isEmpty()) {
                QJsonParseError error;
                QJsonDocument::fromJson(text.toUtf8(), &error);
                if (error.error != QJsonParseError::NoError)
                    throw fail(QStringLiteral("the content cannot be read (") + error.errorString() +
                               QLatin1Char(')'));
            }
            return text;
        }
        case R::DayKey:
            if (missing)
                return _today;
            if (!v.isString())
                throw fail(QStringLiteral("a text is expected"));
            // The day is taken as written; only its type is checked.
            return v.toString();
        case R::Flag:
            if (missing)
                return qint64(qstrcmp(f.fallback, "true") == 0 ? 1 : 0);
            if (!v.isBool())
                throw fail(QStringLiteral("true or false is expected"));
            return qint64(v.toBool() ? 1 : 0);
        case R::Count:
        case R::IntOrNull: {
            if (missing)
                return f.reading == R::Count ? SqlValue(qint64(0)) : SqlValue();
            const double d = v.toDouble();
            if (!v.isDouble() || d != double(v.toInteger()))
                throw fail(QStringLiteral("a whole number is expected"));
            return v.toInteger();
        }
        case R::Time:
        case R::TimeOrNull: {
            if (missing) {
                if (f.reading == R::TimeOrNull)
                    return {};
                throw fail(QStringLiteral("a date-time is required"));
            }
            // Times are accepted as text only, so a plain number of seconds is refused like an
            // unreadable text.
            const std::optional<qint64> seconds = v.isString() ? readTime(v.toString()) : std::nullopt;
            if (!seconds)
                throw fail(QStringLiteral("a date-time is expected"));
            return *seconds;
        }
        }
        Q_UNREACHABLE();
    }

    // The planner's own copy: it grows with every record added, and the caller's set stays as it
    // was.
    KnownIds _known;
    // File ids of records the store holds under another id (matched by server id), per table.
    QHash<int, QHash<QString, QString>> _sameAs;
    // Fixed once, so all timings without a date land on the same day even if midnight passes
    // during the import.
    QString _today;
    std::function<void(const PlannedRow&)> _sink;
    std::function<void()> _recordDone;
};

// Workspaces must come first: runs refer to workspaces, and their timelines to timelines found
// inside workspaces.
ImportPlan walk(const QJsonObject& data, KnownIds known, const QDate& today,
                std::function<void(const PlannedRow&)> sink, std::function<void()> recordDone) {
    Planner planner(std::move(known), today, std::move(sink), std::move(recordDone));
    planner.topLevel(data, "workspaces", workspace);
    planner.topLevel(data, "customThemes", customTheme);
    planner.topLevel(data, "stopwatchRuns", stopwatchRun);
    // A member of a local object is not moved on return by itself, so without the move the plan
    // would be copied.
    return std::move(planner.plan);
}

// The records of a kind in a list entry and below it.
qint64 recordsIn(const Kind& kind, const QJsonValue& entry) {
    // Starts at 1 for the entry itself. A workspace with two notes and one goal book of three
    // goals gives 1 + 2 + (1 + 3) = 7. Lists of a wrong type count as empty here; the walk reports
    // them.
    qint64 count = 1;
    const QJsonObject o = entry.toObject();
    for (const List& l : kind.lists) {
        const QJsonArray entries = o.value(QLatin1String(l.key)).toArray();
        for (const QJsonValue& child : entries)
            count += recordsIn(*l.kind, child);
    }
    return count;
}
} // namespace

// The dry run: no sink is passed, so nothing is written, and an unreadable record throws before
// any row exists.
ImportPlan planImport(const QJsonObject& data, KnownIds known, const QDate& today,
                      const std::function<void(qint64, qint64)>& progress) {
    qint64 all = 0;
    qint64 done = 0;
    // Counting walks the whole tree once more, so it is done only when somebody listens.
    if (progress) {
        for (const auto& [listKey, kind] :
             {std::pair{"workspaces", &workspace}, std::pair{"customThemes", &customTheme},
              std::pair{"stopwatchRuns", &stopwatchRun}}) {
            for (const QJsonValue& entry : data.value(QLatin1String(listKey)).toArray())
                all += recordsIn(*kind, entry);
        }
    }
    std::function<void()> recordDone;
    if (progress)
        recordDone = [&] { progress(++done, all); };
    return walk(data, std::move(known), today, {}, recordDone);
}

// Walks the same way as planImport, so with the same data, known ids and day it adds the records
// that were planned. It opens no transaction itself; a caller that wants all or nothing has to
// hold one.
void insertImport(SqliteConnection& db, const QJsonObject& data, KnownIds known, const QDate& today) {
    walk(data, std::move(known), today,
         [&db](const PlannedRow& row) {
             Statements::insert(db, *row.table, row.present, row.values, InsertMode::Plain);
         },
         {});
}

} // namespace BackupFormat
