#pragma once

#include "core/database/table.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

// The sixteen record types the engine carries, declared once: their wire names, tables, parents,
// the push encoding of every key and the pull reading of every field. The push, the results and
// the pull are written once over this table.
namespace SyncKinds {

// How a column travels in a push record.
enum class Push {
    Value,       // text, integer or null as stored
    Bool,        // 0/1 as false/true
    UtcTime,     // whole seconds as "2024-05-10T08:30:00.000Z", null stays null
    Day,         // the local calendar day of the stored instant, "2024-05-10"
    EmptyIfNull, // text, null sent as ""
    Colors,      // the stored colour map as a JSON object
    NoteHtml,    // the Delta body converted to HTML, the plain content when it cannot be
    Parent,      // the parent's server id (the kind's parent column)
};

struct PushField {
    const char* key;
    const char* column; // for Parent: the local parent column
    Push how;
};

// How a field of a pulled record is read.
enum class Read {
    Text,        // a string; anything else fails the record
    TextOrNull,  // a string, or null when absent
    TextDefault, // a string, or the default when absent
    AnyAsText,   // a string unchanged, a number or flag as its literal text, null when absent
    Flag,        // true/false, or the default when absent
    Count,       // an integer, 0 when absent
    IntOrNull,   // an integer, or null when absent
    Time,        // an ISO-8601 date-time (or date); required
    TimeOrNull,  // as Time, or null when absent
};

struct PullField {
    const char* key;
    const char* column;
    Read how;
    const char* textDefault = "";
    bool flagDefault = false;
};

// Which parents a record names by their server ids.
enum class Parents { None, Workspace, GoalBook, RunAndTimeline, Run };

struct Kind {
    const char* typeKey; // the key of the request, the results and the pull
    TableId table;
    const char* model; // the model name of server deletes; nullptr when never deleted there
    Parents parents;
    bool sharing; // results carry the public-sharing state
    std::vector<PushField> push;
    std::vector<PullField> pull;
    const char* pullLogStart;
    const char* pullScreen;

    const TableInfo& info() const { return tableInfo(table); }
    QString key() const { return QString::fromLatin1(typeKey); }
};

// In the order of the push request.
const std::vector<Kind>& requestOrder();
// In the order results and pulled records are applied (custom themes after timer pauses).
const std::vector<const Kind*>& applyOrder();
const Kind* byTypeKey(const QString& typeKey);
const Kind* byModel(const QString& model);
const Kind* byTable(TableId table);

// The table whose local id a parent column ("workspace_id", "goal_book_id", …) holds.
TableId parentTable(const char* column);
// A kind whose records name a parent of the given table, and the column that names it.
struct ChildLink {
    const Kind* child;
    const char* column;
};
// Every kind below the table (members of a workspace left out: the server keeps those itself).
QList<ChildLink> childLinks(TableId parent);
// Every kind whose records name a parent of the table when they are pushed, members included.
QList<ChildLink> pushedBelow(TableId parent);
// What the user calls a record of the kind: its title, else its name, else its description.
QString displayTitle(const Kind& kind, const QList<SqlValue>& row);

// What happens to a record changed on this device and on another one since they last agreed.
enum class OnConflict {
    // Notes, pages, events and calendar timings: the record keeps this device's version and the
    // other device's version is kept beside it, as a copy of its own.
    KeepCopy,
    // Every other kind: merged field by field (mergedColumns), a field changed on both keeping
    // this device's value.
    MergeFields,
};
OnConflict onConflict(const Kind& kind);

// The column of the text a user writes in the records of the kinds kept twice on a conflict;
// nullptr for the kinds merged field by field.
const char* copiedBodyColumn(TableId table);
// A short, stable fingerprint of what a record holds, the same whichever side reads it: the push
// of what it sends, the pull of what it receives and of what the row holds. `value` gives a
// column's value as it travels (for a note, "content" is the body as sent: its HTML). Notes and
// pages are told apart by their title and body, the other kinds by every field both pushed and
// pulled.
QString fingerprint(const Kind& kind, const std::function<SqlValue(const char* column)>& value);

// The fields of a record of a kind without copies that a change on two devices merges one by one:
// what the user sets (every field both pushed and pulled), never ids, times or sharing flags. Empty
// for the kinds with copies.
QList<const char*> mergedColumns(const Kind& kind);
// Those fields of a record as stored here (`value` gives a column's), as the text remembered as
// the base of a later merge; empty for the kinds with copies.
QString baseText(const Kind& kind, const std::function<SqlValue(const char* column)>& value);
// The fields of a remembered base by column; a missing column is not known.
QHash<QString, SqlValue> readBase(const QString& text);
// Whether two values of a merged field say the same (no value and an empty text do). A colour
// map says the same in any order of its entries.
bool sameField(const char* column, const SqlValue& a, const SqlValue& b);
// A pulled colour map (token to colour text) as compact JSON, its tokens in the order `local`
// (the row's stored map, as JSON) lists them and then as they come: a pull that brings the same
// colours leaves the stored text as it is.
QString colorsInOrderOf(const QJsonObject& colors, const QString& local);

} // namespace SyncKinds
