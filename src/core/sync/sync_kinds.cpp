/*
 * Describes, as one constant table, how each synced record type maps its local columns to wire
 * keys, and answers questions from that table. build() fills it once, requestOrder() owns it, and
 * the lookups, applyOrder() and the child links hand out pointers into it. The columns that appear
 * in both the push and the pull list of a kind decide what fingerprint(), mergedColumns() and
 * baseText() look at, so editing a row also changes how records are compared and merged.
 * copiedBodyColumn() splits the kinds into those kept twice on a conflict and those merged field
 * by field. The last functions write, read and compare the remembered merge values and colour
 * maps.
 */
#include "core/sync/sync_kinds.h"

#include "core/sync/sync_versions.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace SyncKinds {
namespace {
using P = Push;
using R = Read;

// The entries are positional aggregates, so their order must follow the members of Kind, PushField
// and PullField. A Flag entry passes "" for the text default only to reach the flag default behind
// it, as in {"is_pinned", "is_pinned", R::Flag, "", false}. Each kind stands after the kinds its
// Parent columns name (goals after goal_books, timer_timelines after timer_runs and
// calendar_timelines); keep that when adding one.
std::vector<Kind> build() {
    std::vector<Kind> kinds;
    // A null description goes out as an empty text, so the server cannot tell the two apart, while
    // the pull can still store null when the key is absent.
    kinds.push_back(Kind{"workspaces",
                         TableId::Workspaces,
                         "Workspace",
                         Parents::None,
                         false,
                         {{"name", "name", P::Value},
                          {"icon", "icon", P::Value},
                          {"color", "color", P::Value},
                          {"description", "description", P::EmptyIfNull},
                          {"is_pinned", "is_pinned", P::Bool}},
                         {{"name", "name", R::TextDefault, ""},
                          {"icon", "icon", R::TextDefault, "briefcase"},
                          {"color", "color", R::TextDefault, "#5B4EE8"},
                          {"description", "description", R::TextOrNull},
                          {"is_pinned", "is_pinned", R::Flag, "", false}},
                         "Failed to pull workspace record: ",
                         "SyncManager._pullWorkspaces"});
    // user_id is read from the server but has no push entry, so it takes no part in fingerprints
    // or merges. The workspace is the reverse: it is pushed as a Parent and has no pull entry
    // here.
    kinds.push_back(Kind{"goal_books",
                         TableId::GoalBooks,
                         "GoalBook",
                         Parents::Workspace,
                         false,
                         {{"workspace", "workspace_id", P::Parent}, {"title", "title", P::Value}},
                         // The owner travels too: the completed-goals counter reads it.
                         {{"user_id", "user_id", R::AnyAsText}, {"title", "title", R::TextDefault, ""}},
                         "Failed to pull goal book record: ",
                         "SyncManager._pullGoalBooks"});
    // The key "note" uses a different column in each direction: delta_json is converted for the
    // push, while the pull stores the answer in content. The two columns never match in the
    // both-directions test, which is why the body is named separately by copiedBodyColumn().
    kinds.push_back(Kind{"notes",
                         TableId::Notes,
                         "Note",
                         Parents::Workspace,
                         true,
                         {{"workspace", "workspace_id", P::Parent},
                          {"title", "title", P::Value},
                          {"note", "delta_json", P::NoteHtml},
                          {"paper_color", "paper_color", P::Value},
                          {"is_public", "is_public", P::Bool},
                          {"public_token", "public_token", P::Value},
                          {"community_visible", "community_visible", P::Bool}},
                         {{"user_id", "user_id", R::AnyAsText},
                          {"title", "title", R::TextDefault, ""},
                          {"note", "content", R::TextDefault, ""},
                          {"paper_color", "paper_color", R::TextDefault, "#FFFFFF"},
                          {"is_public", "is_public", R::Flag, "", false},
                          {"public_token", "public_token", R::TextOrNull},
                          {"community_visible", "community_visible", R::Flag, "", true}},
                         "Failed to pull note record: ",
                         "SyncManager._pullNotes"});
    kinds.push_back(Kind{"calendar_timelines",
                         TableId::Timelines,
                         "Timeline",
                         Parents::Workspace,
                         false,
                         {{"workspace", "workspace_id", P::Parent},
                          {"title", "title", P::Value},
                          {"time_to_spend_in", "time_to_spend_in", P::Value},
                          {"description", "description", P::Value},
                          {"time_expect", "time_expect", P::Value}},
                         {{"user_id", "user_id", R::AnyAsText},
                          {"title", "title", R::TextDefault, ""},
                          {"time_to_spend_in", "time_to_spend_in", R::AnyAsText},
                          {"description", "description", R::AnyAsText},
                          {"time_expect", "time_expect", R::AnyAsText}},
                         "Failed to pull timeline record: ",
                         "SyncManager._pullTimelines"});
    // time_expect is only read here and has no push entry, so a change to it on this device is not
    // sent through this table and does not alter the fingerprint.
    kinds.push_back(Kind{"calendar_timings",
                         TableId::Timings,
                         "Timing",
                         Parents::Workspace,
                         false,
                         {{"workspace", "workspace_id", P::Parent},
                          {"date", "date", P::Value},
                          {"title", "title", P::Value},
                          {"time_to_spend_in", "time_to_spend_in", P::Value},
                          {"color", "color", P::Value},
                          {"description", "description", P::Value},
                          {"time_start", "time_start", P::Value},
                          {"time_stop", "time_stop", P::Value},
                          {"slotted", "slotted", P::Bool},
                          {"start_slot", "start_slot", P::Value},
                          {"end_slot", "end_slot", P::Value}},
                         {{"user_id", "user_id", R::AnyAsText},
                          {"date", "date", R::TextDefault, ""},
                          {"title", "title", R::TextDefault, ""},
                          {"time_to_spend_in", "time_to_spend_in", R::AnyAsText},
                          {"color", "color", R::AnyAsText},
                          {"description", "description", R::AnyAsText},
                          {"time_expect", "time_expect", R::AnyAsText},
                          {"time_start", "time_start", R::AnyAsText},
                          {"time_stop", "time_stop", R::AnyAsText},
                          {"slotted", "slotted", R::Flag, "", false},
                          {"start_slot", "start_slot", R::Count},
                          {"end_slot", "end_slot", R::Count}},
                         "Failed to pull timing record: ",
                         "SyncManager._pullTimings"});
    kinds.push_back(Kind{"calendar_summaries",
                         TableId::Summaries,
                         "Summary",
                         Parents::Workspace,
                         false,
                         {{"workspace", "workspace_id", P::Parent},
                          {"title", "title", P::Value},
                          {"importance", "importance", P::Value},
                          {"description", "description", P::Value}},
                         {{"user_id", "user_id", R::AnyAsText},
                          {"title", "title", R::TextDefault, ""},
                          {"importance", "importance", R::TextDefault, "Standard"},
                          {"description", "description", R::AnyAsText}},
                         "Failed to pull summary record: ",
                         "SyncManager._pullSummaries"});
    // This kind goes by three names: "timer_runs" on the wire, TimerHistory for the table and
    // "TimerTime" as the model. A lookup must use the function that fits the name it holds. The
    // date leaves as a calendar day and is read back with Time, which takes a plain date as well.
    kinds.push_back(Kind{"timer_runs",
                         TableId::TimerHistory,
                         "TimerTime",
                         Parents::Workspace,
                         false,
                         {{"workspace", "workspace_id", P::Parent},
                          {"date", "date", P::Day},
                          {"start_time", "start_time", P::UtcTime},
                          {"total_seconds", "total_seconds", P::Value},
                          {"pause_seconds", "pause_seconds", P::Value},
                          {"upload_time", "upload_time", P::UtcTime},
                          {"is_running", "is_running", P::Bool}},
                         {{"user_id", "user_id", R::AnyAsText},
                          {"date", "date", R::Time},
                          {"start_time", "start_time", R::Time},
                          {"total_seconds", "total_seconds", R::Count},
                          {"pause_seconds", "pause_seconds", R::Count},
                          {"upload_time", "upload_time", R::TimeOrNull},
                          {"is_running", "is_running", R::Flag, "", false}},
                         "Failed to pull timer run record: ",
                         "SyncManager._pullTimerRuns"});
    // With no model name this kind cannot be found through byModel(); byTypeKey() and byTable()
    // still find it.
    kinds.push_back(Kind{"home_records",
                         TableId::HomeRecords,
                         nullptr,
                         Parents::None,
                         false,
                         {{"date", "date", P::Day}, {"total_seconds", "total_seconds", P::Value}},
                         {{"user_id", "user_id", R::AnyAsText},
                          {"date", "date", R::Time},
                          {"total_seconds", "total_seconds", R::Count}},
                         "Failed to pull home record: ",
                         "SyncManager._pullHomeRecords"});
    // The colours have a push entry but no pull entry, so the loops over the pull list do not meet
    // colors_json and mergedColumns() has to add it by name.
    kinds.push_back(Kind{"custom_themes",
                         TableId::CustomThemes,
                         "CustomTheme",
                         Parents::None,
                         false,
                         {{"name", "name", P::Value},
                          {"colors", "colors_json", P::Colors},
                          {"is_dark", "is_dark", P::Bool},
                          {"order", "order", P::Value}},
                         {{"name", "name", R::TextDefault, ""},
                          {"is_dark", "is_dark", R::Flag, "", false},
                          {"order", "order", R::Count}},
                         "Failed to pull custom theme record: ",
                         "SyncManager._pullCustomThemes"});
    kinds.push_back(Kind{"goals",
                         TableId::Goals,
                         "Goal",
                         Parents::GoalBook,
                         false,
                         {{"goal_book", "goal_book_id", P::Parent},
                          {"description", "description", P::Value},
                          {"completed", "completed", P::Bool}},
                         {{"user_id", "user_id", R::AnyAsText},
                          {"description", "description", R::TextDefault, ""},
                          {"completed", "completed", R::Flag, "", false}},
                         "Failed to pull goal record: ",
                         "SyncManager._pullGoals"});
    // Two Parent fields make this kind a child of both tables: pushedBelow() lists it under
    // TimerHistory by run_id and under Timelines by timeline_id. The key duration_seconds maps to
    // the column elapsed_seconds in both lists, so it still counts as carried both ways.
    kinds.push_back(Kind{"timer_timelines",
                         TableId::TimerTimelines,
                         nullptr,
                         Parents::RunAndTimeline,
                         false,
                         {{"timer_run", "run_id", P::Parent},
                          {"timeline", "timeline_id", P::Parent},
                          {"start_time", "start_time", P::UtcTime},
                          {"duration_seconds", "elapsed_seconds", P::Value},
                          {"upload_time", "upload_time", P::UtcTime}},
                         {{"start_time", "start_time", R::Time},
                          {"duration_seconds", "elapsed_seconds", R::Count},
                          {"upload_time", "upload_time", R::TimeOrNull}},
                         "Failed to pull timer timeline record: ",
                         "SyncManager._pullTimerTimelines"});
    // applyOrder() uses this kind as the place after which custom themes are inserted, so it must
    // stay in the table and stay behind custom_themes.
    kinds.push_back(Kind{"timer_pauses",
                         TableId::TimerPauses,
                         nullptr,
                         Parents::Run,
                         false,
                         {{"timer_run", "run_id", P::Parent},
                          {"stop_time", "stop_time", P::UtcTime},
                          {"resume_time", "resume_time", P::UtcTime},
                          {"duration_seconds", "duration_seconds", P::Value}},
                         {{"stop_time", "stop_time", R::Time},
                          {"resume_time", "resume_time", R::TimeOrNull},
                          {"duration_seconds", "duration_seconds", R::Count}},
                         "Failed to pull timer pause record: ",
                         "SyncManager._pullTimerPauses"});
    // The user is pushed as a plain value, not as a Parent, so it creates no child link. It has no
    // pull entry, which leaves role and is_banned as the merged columns.
    kinds.push_back(Kind{"workspace_members",
                         TableId::WorkspaceMembers,
                         "WorkspaceMember",
                         Parents::Workspace,
                         false,
                         {{"workspace", "workspace_id", P::Parent},
                          {"user", "user_id", P::Value},
                          {"role", "role", P::Value},
                          {"is_banned", "is_banned", P::Bool}},
                         {{"role", "role", R::Text}, {"is_banned", "is_banned", R::Flag, "", false}},
                         "Failed to pull workspace member record: ",
                         "SyncManager._pullWorkspaceMembers"});
    // Text, unlike TextDefault, has no fallback: an event that arrives without a title or a
    // recurrence fails as a record, whereas a missing description or interval becomes null.
    kinds.push_back(Kind{"events",
                         TableId::Events,
                         "Event",
                         Parents::Workspace,
                         false,
                         {{"workspace", "workspace_id", P::Parent},
                          {"title", "title", P::Value},
                          {"description", "description", P::Value},
                          {"date", "date", P::UtcTime},
                          {"recurrence", "recurrence", P::Value},
                          {"custom_interval", "custom_interval", P::Value},
                          {"reminder_minutes_before", "reminder_minutes_before", P::Value},
                          {"is_completed", "is_completed", P::Bool}},
                         {{"user_id", "user_id", R::AnyAsText},
                          {"title", "title", R::Text},
                          {"description", "description", R::TextOrNull},
                          {"date", "date", R::Time},
                          {"recurrence", "recurrence", R::Text},
                          {"custom_interval", "custom_interval", R::IntOrNull},
                          {"reminder_minutes_before", "reminder_minutes_before", R::IntOrNull},
                          {"is_completed", "is_completed", R::Flag, "", false}},
                         "Failed to pull event record: ",
                         "SyncManager._pullEvents"});
    // The three switches default to true, so an alarm whose answer lacks these keys arrives
    // enabled, vibrating and with snooze on.
    kinds.push_back(Kind{"alarms",
                         TableId::Alarms,
                         "Alarm",
                         Parents::Workspace,
                         false,
                         {{"workspace", "workspace_id", P::Parent},
                          {"title", "title", P::Value},
                          {"time", "time", P::Value},
                          {"days_of_week", "days_of_week", P::Value},
                          {"is_enabled", "is_enabled", P::Bool},
                          {"vibrate", "vibrate", P::Bool},
                          {"snooze", "snooze", P::Bool},
                          {"ringtone", "ringtone", P::Value}},
                         {{"user_id", "user_id", R::AnyAsText},
                          {"title", "title", R::Text},
                          {"time", "time", R::Text},
                          {"days_of_week", "days_of_week", R::TextOrNull},
                          {"is_enabled", "is_enabled", R::Flag, "", true},
                          {"vibrate", "vibrate", R::Flag, "", true},
                          {"snooze", "snooze", R::Flag, "", true},
                          {"ringtone", "ringtone", R::TextOrNull}},
                         "Failed to pull alarm record: ",
                         "SyncManager._pullAlarms"});
    // Unlike a note, a page keeps its body in the same column, html_content, in both directions
    // and without conversion.
    kinds.push_back(Kind{"pages",
                         TableId::Pages,
                         "Page",
                         Parents::Workspace,
                         true,
                         {{"workspace", "workspace_id", P::Parent},
                          {"title", "title", P::Value},
                          {"html_content", "html_content", P::Value},
                          {"is_public", "is_public", P::Bool},
                          {"public_token", "public_token", P::Value},
                          {"community_visible", "community_visible", P::Bool},
                          {"cover_image", "cover_image", P::Value},
                          {"emoji", "emoji", P::Value},
                          {"template_id", "template_id", P::Value}},
                         {{"user_id", "user_id", R::AnyAsText},
                          {"title", "title", R::Text},
                          {"html_content", "html_content", R::Text},
                          {"is_public", "is_public", R::Flag, "", false},
                          {"public_token", "public_token", R::TextOrNull},
                          {"community_visible", "community_visible", R::Flag, "", true},
                          {"cover_image", "cover_image", R::TextOrNull},
                          {"emoji", "emoji", R::TextOrNull},
                          {"template_id", "template_id", R::TextOrNull}},
                         "Failed to pull page record: ",
                         "SyncManager._pullPages"});
    return kinds;
}
} // namespace

// Built on the first call and never changed afterwards; C++ makes that first initialisation
// thread-safe. The vector lives until the program ends, so the Kind pointers given out elsewhere
// stay valid and need no owner. Adding to it after the first call would break them.
const std::vector<Kind>& requestOrder() {
    static const std::vector<Kind> kinds = build();
    return kinds;
}

// Walks the request order, holds the custom themes back and puts them in again right behind the
// timer pauses. The sequence around that point becomes home_records, goals, timer_timelines,
// timer_pauses, custom_themes, workspace_members. The loop variable is a reference, so the stored
// addresses are those of the table's own elements.
const std::vector<const Kind*>& applyOrder() {
    static const std::vector<const Kind*> order = [] {
        std::vector<const Kind*> out;
        const Kind* themes = nullptr;
        for (const Kind& k : requestOrder()) {
            if (k.table == TableId::CustomThemes) {
                themes = &k;
                continue;
            }
            out.push_back(&k);
            // Themes must already have been met here: if custom_themes stood after timer_pauses in
            // the table, a null pointer would be added, and without a timer_pauses entry the
            // themes would be missing from the order.
            if (k.table == TableId::TimerPauses)
                out.push_back(themes);
        }
        return out;
    }();
    return order;
}

// An exact, case-sensitive match. An unknown key gives nullptr, which callers must test before
// use, since the key may come from outside this table.
const Kind* byTypeKey(const QString& typeKey) {
    for (const Kind& k : requestOrder()) {
        if (typeKey == QLatin1String(k.typeKey))
            return &k;
    }
    return nullptr;
}

const Kind* byModel(const QString& model) {
    for (const Kind& k : requestOrder()) {
        // The null test comes first because a QLatin1String made from nullptr equals an empty
        // string: without it, an empty model name would match home_records.
        if (k.model && model == QLatin1String(k.model))
            return &k;
    }
    return nullptr;
}

// Each table appears in one kind only, so the first match is the sole one.
const Kind* byTable(TableId table) {
    for (const Kind& k : requestOrder()) {
        if (k.table == table)
            return &k;
    }
    return nullptr;
}

// Works from the Parent entries of the push lists, not from Kind::parents, so the two must be kept
// in step by hand. For TimerHistory it gives timer_timelines and timer_pauses, both by run_id. For
// Notes it gives an empty list, and sendPush() therefore does not count a newly created note as a
// parent that waiting records depend on.
QList<ChildLink> pushedBelow(TableId parent) {
    QList<ChildLink> links;
    for (const Kind& child : requestOrder()) {
        for (const PushField& f : child.push) {
            // The test on Push::Parent has to come before parentTable(), which answers Workspaces
            // for every column it does not know: without it, a column such as "title" would pass
            // as a link to a workspace.
            if (f.how == Push::Parent && parentTable(f.column) == parent)
                links.append({&child, f.column});
        }
    }
    return links;
}

QList<ChildLink> childLinks(TableId parent) {
    QList<ChildLink> links = pushedBelow(parent);
    // Only the list for Workspaces changes: it has ten links with the members and nine without
    // them.
    links.removeIf([](const ChildLink& link) { return link.child->table == TableId::WorkspaceMembers; });
    return links;
}

// Workspaces is the fallback, not an error value. A new kind of parent column needs a branch of
// its own here, or its children are silently linked to workspaces.
TableId parentTable(const char* column) {
    const QLatin1String c(column);
    if (c == QLatin1String("goal_book_id"))
        return TableId::GoalBooks;
    if (c == QLatin1String("run_id"))
        return TableId::TimerHistory;
    if (c == QLatin1String("timeline_id"))
        return TableId::Timelines;
    return TableId::Workspaces;
}

// The row must hold its values in the column order of the table, since the index from the table
// info is used on it directly. An empty title does not end the search: a row with title "" and
// description "Buy milk" is shown as "Buy milk". With nothing to show the result is an empty
// string.
QString displayTitle(const Kind& kind, const QList<SqlValue>& row) {
    const TableInfo& info = kind.info();
    for (const char* column : {"title", "name", "description"}) {
        const int i = info.indexOfSql(column);
        // The bounds are tested before at() is called: a negative index means the table has no
        // such column, and a row may be shorter than the table.
        if (i >= 0 && i < row.size() && !row.at(i).isNull() && !row.at(i).toText().isEmpty())
            return row.at(i).toText();
    }
    return QString();
}

// This choice steers more than the copied text: onConflict() and mergedColumns() both ask it.
// Naming a column for another table moves that kind from merging to copies and empties its list of
// merged columns.
const char* copiedBodyColumn(TableId table) {
    switch (table) {
    case TableId::Notes:
        return "content";
    case TableId::Pages:
        return "html_content";
    case TableId::Events:
    case TableId::Timings:
        return "description";
    default:
        return nullptr;
    }
}

// Derived from the body column, so the conflict rule and the column cannot disagree: Events has
// "description" and gives KeepCopy, Goals has none and gives MergeFields.
OnConflict onConflict(const Kind& kind) {
    return copiedBodyColumn(kind.table) ? OnConflict::KeepCopy : OnConflict::MergeFields;
}

// Hashes the values in the order of the pull list. Reordering that list, or adding a field carried
// both ways, gives an unchanged record another fingerprint, so one computed earlier no longer
// matches.
QString fingerprint(const Kind& kind, const std::function<SqlValue(const char* column)>& value) {
    // Events and timings also have a copied body but take the field-by-field path below. For notes
    // and pages, a change to the sharing flags or the paper colour leaves the fingerprint as it
    // was.
    if (kind.table == TableId::Notes || kind.table == TableId::Pages) {
        const char* body = copiedBodyColumn(kind.table);
        return SyncVersions::fingerprint(value("title").toText(), value(body).toText());
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const PullField& f : kind.pull) {
        // Only what both directions carry: the server names the owner, for one, and this device
        // may not have.
        const bool pushed = std::any_of(kind.push.begin(), kind.push.end(), [&](const PushField& p) {
            // Columns are compared, not keys, because the column is what both lists share; qstrcmp
            // compares the characters, as equal literals need not have the same address.
            return p.how != Push::Parent && qstrcmp(p.column, f.column) == 0;
        });
        if (!pushed)
            continue;
        const SqlValue v = value(f.column);
        // A null adds the byte 1 and an empty text adds nothing, so the two hash differently here,
        // although sameField() treats them as equal. The view points into a temporary byte array
        // that lives only until the end of this statement; keeping the view in a variable would
        // leave it dangling.
        hash.addData(v.isNull() ? QByteArrayView("\1", 1) : QByteArrayView(v.toText().toUtf8()));
        // A zero byte closes each field so that text cannot slide from one to the next: "ab" and
        // "c" would otherwise hash like "a" and "bc". The length is given explicitly because the
        // byte itself would end a C string.
        hash.addData(QByteArrayView("\0", 1));
    }
    // Twelve bytes are 96 bits, which make exactly 16 Base64 characters with no padding.
    return QString::fromLatin1(hash.result().left(12).toBase64(QByteArray::Base64UrlEncoding));
}

// Uses the same both-directions test as fingerprint(). For goals it yields description and
// completed: user_id is not pushed, and goal_book_id is a Parent without a pull entry. The
// pointers are string literals of the table and stay valid.
QList<const char*> mergedColumns(const Kind& kind) {
    QList<const char*> columns;
    if (copiedBodyColumn(kind.table))
        return columns;
    for (const PullField& f : kind.pull) {
        const bool pushed = std::any_of(kind.push.begin(), kind.push.end(), [&](const PushField& p) {
            return p.how != Push::Parent && qstrcmp(p.column, f.column) == 0;
        });
        if (pushed)
            columns.append(f.column);
    }
    // Read apart from the other fields, as its map.
    if (kind.table == TableId::CustomThemes)
        columns.append("colors_json");
    return columns;
}

// Writes each merged column as a JSON string, numbers and flags included, or as null. A goal with
// the description "Run" and no value for completed gives {"completed":null,"description":"Run"}.
// QJsonObject sorts its keys, so the text does not depend on the order of the columns.
QString baseText(const Kind& kind, const std::function<SqlValue(const char* column)>& value) {
    const QList<const char*> columns = mergedColumns(kind);
    if (columns.isEmpty())
        return QString();
    QJsonObject base;
    for (const char* column : columns) {
        const SqlValue v = value(column);
        // QJsonValue() is a JSON null, which keeps the key in the object. That lets readBase()
        // tell a column that was null from one that was not remembered.
        base.insert(QLatin1String(column), v.isNull() ? QJsonValue() : QJsonValue(v.toText()));
    }
    return QString::fromUtf8(QJsonDocument(base).toJson(QJsonDocument::Compact));
}

// Text that does not parse gives an empty object and so an empty map, the same as no base at all;
// no error is raised.
QHash<QString, SqlValue> readBase(const QString& text) {
    QHash<QString, SqlValue> base;
    if (text.isEmpty())
        return base;
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    // Values come back as text even where the column holds a number or a flag, so compare them
    // through their text, as sameField() does. Whatever is not a string becomes null; baseText()
    // writes nothing but strings and nulls.
    for (auto it = object.begin(); it != object.end(); ++it)
        base.insert(it.key(), it.value().isString() ? SqlValue(it.value().toString()) : SqlValue());
    return base;
}

bool sameField(const char* column, const SqlValue& a, const SqlValue& b) {
    const QString first = a.isNull() ? QString() : a.toText();
    const QString second = b.isNull() ? QString() : b.toText();
    if (first == second)
        return true;
    // Only colour maps are worth parsing; for any other column, differing texts settle the answer.
    if (qstrcmp(column, "colors_json") != 0)
        return false;
    const QJsonDocument one = QJsonDocument::fromJson(first.toUtf8());
    const QJsonDocument other = QJsonDocument::fromJson(second.toUtf8());
    // Both sides must really be objects: text that fails to parse yields an empty object, so two
    // different broken texts would otherwise count as equal. QJsonObject compares by key, which
    // makes {"a":"#111","b":"#222"} equal to the same pairs written the other way round. A missing
    // map and "{}" are still different.
    return one.isObject() && other.isObject() && one.object() == other.object();
}

// Needs nlohmann's ordered_json because QJsonObject sorts its keys and would lose the stored
// order. With local {"text":"#111","bg":"#222"} and pulled colours accent "#444", bg "#333" and
// text "#111", the result is {"text":"#111","bg":"#333","accent":"#444"}. Tokens found only in
// local are dropped.
QString colorsInOrderOf(const QJsonObject& colors, const QString& local) {
    const QByteArray bytes = local.toUtf8();
    // The final false turns parse exceptions off: an empty or broken text gives a discarded value
    // instead of a throw, and the first loop is then skipped. The byte array is a named variable
    // because the parser reads through raw pointers into it.
    const nlohmann::ordered_json stored =
        nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    nlohmann::ordered_json ordered = nlohmann::ordered_json::object();
    if (!stored.is_discarded() && stored.is_object()) {
        for (const auto& [token, value] : stored.items()) {
            const QString key = QString::fromStdString(token);
            // The stored map supplies only the position; the colour is taken from the pulled one.
            // A pulled value that is not a string becomes an empty text.
            if (colors.contains(key))
                ordered[token] = colors.value(key).toString().toStdString();
        }
    }
    // Adds the tokens the stored map did not have. QJsonObject iterates by key, so these come in
    // sorted order, as does the whole map when local was unusable.
    for (auto it = colors.begin(); it != colors.end(); ++it) {
        const std::string token = it.key().toStdString();
        if (!ordered.contains(token))
            ordered[token] = it.value().toString().toStdString();
    }
    // dump() without an indent writes no spaces, so the result is compact whatever spacing the
    // local text had.
    return QString::fromStdString(ordered.dump());
}

} // namespace SyncKinds
