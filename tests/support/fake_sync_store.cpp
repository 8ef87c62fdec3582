/*
 * Keeps the server's side of sync in memory, as lists of records by type, and answers push, pull
 * and delete requests with an HTTP status and a JSON body. A push runs its items through
 * applyItem(), which validates an item, then creates or updates a record; a pull sends the live
 * records the caller may access that changed after a given time. Two indexes map server ids and
 * local ids to list positions, so a deleted record is flagged and keeps its place. Changes and
 * pulls take their times from one rising clock, tick(). Tests can also seed, edit and read records
 * without access checks.
 */
#include "support/fake_sync_store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
// UTC text with milliseconds: 1500 becomes "1970-01-01T00:00:01.500Z". The milliseconds matter
// because pull() parses this format back from "since" and compares to the millisecond.
QString iso(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

QByteArray compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The message goes in a list under its key: {"local_id": ["This field is required."]}.
QJsonObject errorOf(const QString& key, const QString& text) {
    return QJsonObject{{key, QJsonArray{text}}};
}

// Which key of a record names which parent type.
const QList<QPair<QString, QString>>& parentKeys() {
    // The order counts in workspaceOf(), where the first key with a value decides. A pair added
    // here also makes applyItem() check that key on pushed items.
    static const QList<QPair<QString, QString>> keys{
        {QStringLiteral("workspace"), QStringLiteral("workspaces")},
        {QStringLiteral("goal_book"), QStringLiteral("goal_books")},
        {QStringLiteral("timer_run"), QStringLiteral("timer_runs")},
        {QStringLiteral("timeline"), QStringLiteral("calendar_timelines")}};
    return keys;
}

// An unknown model gives an empty string, which remove() answers with 404. The types home_records,
// timer_timelines and timer_pauses have no model name here.
QString typeOfModel(const QString& model) {
    static const QHash<QString, QString> types{
        {QStringLiteral("Workspace"), QStringLiteral("workspaces")},
        {QStringLiteral("GoalBook"), QStringLiteral("goal_books")},
        {QStringLiteral("Note"), QStringLiteral("notes")},
        {QStringLiteral("Timeline"), QStringLiteral("calendar_timelines")},
        {QStringLiteral("Timing"), QStringLiteral("calendar_timings")},
        {QStringLiteral("Summary"), QStringLiteral("calendar_summaries")},
        {QStringLiteral("TimerTime"), QStringLiteral("timer_runs")},
        {QStringLiteral("CustomTheme"), QStringLiteral("custom_themes")},
        {QStringLiteral("Goal"), QStringLiteral("goals")},
        {QStringLiteral("WorkspaceMember"), QStringLiteral("workspace_members")},
        {QStringLiteral("Event"), QStringLiteral("events")},
        {QStringLiteral("Alarm"), QStringLiteral("alarms")},
        {QStringLiteral("Page"), QStringLiteral("pages")},
    };
    return types.value(model);
}
} // namespace

// Parents stand before their children, for example timer_runs before timer_pauses, and push()
// applies types in this order. It is also the list of known types: push() skips a key that is
// missing here without a result, and pull() does not send such a type.
const QStringList& FakeSyncStore::typeOrder() {
    static const QStringList order{QStringLiteral("workspaces"),
                                   QStringLiteral("goal_books"),
                                   QStringLiteral("notes"),
                                   QStringLiteral("calendar_timelines"),
                                   QStringLiteral("calendar_timings"),
                                   QStringLiteral("calendar_summaries"),
                                   QStringLiteral("timer_runs"),
                                   QStringLiteral("home_records"),
                                   QStringLiteral("goals"),
                                   QStringLiteral("timer_timelines"),
                                   QStringLiteral("timer_pauses"),
                                   QStringLiteral("custom_themes"),
                                   QStringLiteral("workspace_members"),
                                   QStringLiteral("events"),
                                   QStringLiteral("alarms"),
                                   QStringLiteral("pages")};
    return order;
}

// Strictly rising, even when two changes fall in one millisecond or the clock steps back: with
// _lastMs at 1000 and the clock at 1000 or 990 the result is 1001, with the clock at 5000 it is
// 5000. pull() relies on this to tell changes before its answer from those after it.
qint64 FakeSyncStore::tick() {
    _lastMs = qMax(QDateTime::currentMSecsSinceEpoch(), _lastMs + 1);
    return _lastMs;
}

// Reads the latest time handed out without advancing the clock.
QString FakeSyncStore::lastServerTime() const {
    return iso(_lastMs);
}

// Both indexes take the list's size before the append, which is the new record's position. A local
// id that is already indexed for this owner now leads to the new record. The returned reference
// lasts until the next add() of the same type, since the list may move its elements when it grows.
FakeSyncStore::Record& FakeSyncStore::add(Record r) {
    QList<Record>& list = _records[r.type];
    _byServerId.insert(r.type + QLatin1Char('/') + r.serverId, list.size());
    _byLocalId.insert(r.type + QLatin1Char('/') + r.owner + QLatin1Char('/') + r.localId, list.size());
    list.append(std::move(r));
    return list.last();
}

// Deleted records are found too, so callers check the flag themselves. The list is looked up after
// the index has a hit, so an unknown type does not create an empty list.
FakeSyncStore::Record* FakeSyncStore::find(const QString& type, const QString& serverId) {
    const auto it = _byServerId.constFind(type + QLatin1Char('/') + serverId);
    return it == _byServerId.constEnd() ? nullptr : &_records[type][*it];
}

const FakeSyncStore::Record* FakeSyncStore::find(const QString& type, const QString& serverId) const {
    return const_cast<FakeSyncStore*>(this)->find(type, serverId);
}

// Unlike find(), this hides deleted records, so pushing the local id of a deleted record creates a
// new one.
FakeSyncStore::Record* FakeSyncStore::findByLocalId(const QString& type, const QString& owner,
                                                    const QString& localId) {
    const auto it = _byLocalId.constFind(type + QLatin1Char('/') + owner + QLatin1Char('/') + localId);
    if (it == _byLocalId.constEnd())
        return nullptr;
    Record& r = _records[type][*it];
    return r.deleted ? nullptr : &r;
}

// The workspace a record belongs to, through its parents; empty for records of no workspace.
QString FakeSyncStore::workspaceOf(const Record& r) const {
    if (r.type == QLatin1String("workspaces"))
        return r.serverId;
    const QString ws = r.fields.value(QStringLiteral("workspace")).toString();
    if (!ws.isEmpty())
        return ws;
    // A record without a workspace of its own takes its parent's, step by step: a goal that names
    // a goal book in workspace "srv-3" belongs to "srv-3". When the parent has no workspace
    // either, the result is empty.
    for (const auto& [key, type] : parentKeys()) {
        const QString parent = r.fields.value(key).toString();
        if (parent.isEmpty())
            continue;
        const Record* p = find(type, parent);
        // A lost parent must not give an empty string, because canAccess() would then fall back to
        // the owner check. The marker matches no workspace, so access is refused.
        return p && !p->deleted ? workspaceOf(*p) : QStringLiteral("-gone-");
    }
    return QString();
}

// Outside a workspace the record's owner has access. Inside one, the record's own owner does not
// count: the workspace must be live, and the user must own it or have a live member row in it.
// Deleting a workspace therefore hides its contents without touching their records.
bool FakeSyncStore::canAccess(const QString& userId, const Record& r) const {
    const QString ws = workspaceOf(r);
    if (ws.isEmpty())
        return r.owner == userId;
    const Record* workspace = find(QStringLiteral("workspaces"), ws);
    if (!workspace || workspace->deleted)
        return false;
    if (workspace->owner == userId)
        return true;
    for (const Record& m : _records.value(QStringLiteral("workspace_members"))) {
        if (!m.deleted && m.fields.value(QStringLiteral("workspace")).toString() == ws &&
            m.fields.value(QStringLiteral("user_id")).toString() == userId)
            return true;
    }
    return false;
}

// The store's ids and times go in after the fields, so they replace fields of the same name. The
// local id travels as "id" here but as "local_id" in a push.
QJsonObject FakeSyncStore::wireForm(const Record& r) const {
    QJsonObject o = r.fields;
    o.insert(QStringLiteral("id"), r.localId);
    o.insert(QStringLiteral("server_id"), r.serverId);
    o.insert(r.type == QLatin1String("workspace_members") ? QStringLiteral("joined_at")
                                                          : QStringLiteral("created_at"),
             iso(r.createdMs));
    o.insert(QStringLiteral("updated_at"), iso(r.changedMs));
    return o;
}

// The checks come before the target record is changed, so a refused item leaves the records as
// they were and returns nullopt with the reasons in errors. The test's refuse hook goes first and
// can reject an item that would otherwise pass.
std::optional<QJsonObject> FakeSyncStore::applyItem(const QString& userId, const QString& type,
                                                    const QJsonObject& item, QJsonObject* errors) {
    if (refuse) {
        if (const std::optional<QJsonObject> refused = refuse(type, item)) {
            *errors = *refused;
            return std::nullopt;
        }
    }
    const QString localId = item.value(QStringLiteral("local_id")).toString();
    if (localId.isEmpty()) {
        *errors = errorOf(QStringLiteral("local_id"), QStringLiteral("This field is required."));
        return std::nullopt;
    }
    // These three keys live in the Record itself or are set by the store. Left in the fields, they
    // would be stored and sent out again by wireForm(); the client's own updated_at has no effect
    // on changedMs.
    QJsonObject fields = item;
    fields.remove(QStringLiteral("local_id"));
    fields.remove(QStringLiteral("server_id"));
    fields.remove(QStringLiteral("updated_at"));
    for (const auto& [key, parentType] : parentKeys()) {
        if (!fields.contains(key))
            continue;
        // A parent must exist, be live and be open to the pushing user. Keys the item does not
        // carry are not checked.
        Record* parent = find(parentType, fields.value(key).toString());
        if (!parent || parent->deleted || !canAccess(userId, *parent)) {
            *errors = errorOf(key, QStringLiteral("Unknown parent."));
            return std::nullopt;
        }
    }
    if (type == QLatin1String("workspace_members")) {
        // A push carries the member's id under "user", as a string or a number; going through
        // QVariant, both 7 and "7" give "7". The stored row holds the id under "user_id" and the
        // display name, or null, under "user".
        const QString member = fields.take(QStringLiteral("user")).toVariant().toString();
        fields.insert(QStringLiteral("user_id"), member);
        const QString name = userName ? userName(member) : QString();
        fields.insert(QStringLiteral("user"), name.isEmpty() ? QJsonValue() : QJsonValue(name));
    } else if (type != QLatin1String("workspaces") && type != QLatin1String("custom_themes")) {
        fields.insert(QStringLiteral("user_id"), userId);
    }
    if (type == QLatin1String("notes") || type == QLatin1String("pages")) {
        // The token's number comes from the same counter as the server ids: with _nextId at 5, a
        // new public note gets the token "pub-5" and an id ending in 6.
        if (fields.value(QStringLiteral("is_public")).toBool() &&
            !fields.value(QStringLiteral("public_token")).isString())
            fields.insert(QStringLiteral("public_token"), QStringLiteral("pub-%1").arg(_nextId++));
    }

    Record* target = nullptr;
    const QJsonValue serverId = item.value(QStringLiteral("server_id"));
    // A string server id means an update and must lead to a live record the user may access. With
    // null or no server id, the item is a creation.
    if (serverId.isString()) {
        target = find(type, serverId.toString());
        if (!target || target->deleted || !canAccess(userId, *target)) {
            *errors = errorOf(QStringLiteral("server_id"), QStringLiteral("Not found."));
            return std::nullopt;
        }
    } else {
        // A creation sent twice (its answer was lost) makes one record.
        target = findByLocalId(type, userId, localId);
        if (!target && type == QLatin1String("workspace_members"))
            target = adoptMember(userId, localId, fields);
    }
    if (!target) {
        Record r;
        r.type = type;
        r.serverId = idPrefix + QString::number(_nextId++);
        r.owner = userId;
        r.localId = localId;
        r.createdMs = tick();
        r.changedMs = r.createdMs;
        r.fields = fields;
        target = &add(std::move(r));
        // The creator of a workspace owns it from the start, as on the real server.
        if (type == QLatin1String("workspaces"))
            addMember(target->serverId, userId, QStringLiteral("owner"));
    } else {
        // Merges key by key, so fields the item leaves out keep their values: {a: 1, b: 2} with a
        // pushed {b: 3} becomes {a: 1, b: 3}.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            target->fields.insert(it.key(), it.value());
        target->changedMs = tick();
    }
    QJsonObject result{{QStringLiteral("local_id"), localId},
                       {QStringLiteral("server_id"), target->serverId},
                       {QStringLiteral("server_updated_at"), iso(target->changedMs)}};
    if (type == QLatin1String("notes") || type == QLatin1String("pages")) {
        // Inserting an undefined value into a QJsonObject removes the key, so a field the record
        // lacks is left out of the result.
        for (const char* key : {"is_public", "public_token", "community_visible"})
            result.insert(QLatin1String(key), target->fields.value(QLatin1String(key)));
    }
    return result;
}

FakeSyncStore::Record* FakeSyncStore::findMember(const QString& workspaceServerId, const QString& userId) {
    for (Record& m : _records[QStringLiteral("workspace_members")]) {
        if (!m.deleted && m.fields.value(QStringLiteral("workspace")).toString() == workspaceServerId &&
            m.fields.value(QStringLiteral("user_id")).toString() == userId)
            return &m;
    }
    return nullptr;
}

// Safe to repeat: a user who is already a member keeps the existing row, with its role unchanged,
// and its id is returned. The row's owner is the member, not whoever invited them.
QString FakeSyncStore::addMember(const QString& workspaceServerId, const QString& userId,
                                 const QString& role) {
    if (const Record* existing = findMember(workspaceServerId, userId))
        return existing->serverId;
    Record r;
    r.type = QStringLiteral("workspace_members");
    r.serverId = QStringLiteral("srv-%1").arg(_nextId++);
    r.owner = userId;
    r.localId = QStringLiteral("mem_srv_") + r.serverId;
    r.createdMs = tick();
    r.changedMs = r.createdMs;
    const QString name = userName ? userName(userId) : QString();
    r.fields = QJsonObject{{QStringLiteral("workspace"), workspaceServerId},
                           {QStringLiteral("user_id"), userId},
                           {QStringLiteral("user"), name.isEmpty() ? QJsonValue() : QJsonValue(name)},
                           {QStringLiteral("role"), role},
                           {QStringLiteral("is_banned"), false}};
    return add(std::move(r)).serverId;
}

// The server keeps one member row per user and workspace: a new row pushed for a user who is a
// member already updates that row, which from now on also answers to the pushing device's id.
FakeSyncStore::Record* FakeSyncStore::adoptMember(const QString& userId, const QString& localId,
                                                  const QJsonObject& fields) {
    Record* m = findMember(fields.value(QStringLiteral("workspace")).toString(),
                           fields.value(QStringLiteral("user_id")).toString());
    if (!m)
        return nullptr;
    // The caller merges the pushed fields afterwards. The new index entry is filed under the
    // pushing user, because findByLocalId() searches there when the same push arrives again; the
    // entry for the earlier local id stays.
    m->localId = localId;
    const qsizetype position = _byServerId.value(m->type + QLatin1Char('/') + m->serverId);
    _byLocalId.insert(m->type + QLatin1Char('/') + userId + QLatin1Char('/') + localId, position);
    return m;
}

// A body that is not a JSON object fails as a whole with 400. Otherwise the status is 200 even
// when items are refused: each item gets one entry in the order sent, holding either its result or
// its errors.
FakeSyncStore::Answer FakeSyncStore::push(const QString& userId, const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return Answer{400, compact(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Invalid JSON.")}})};
    const QJsonObject in = doc.object();
    QJsonObject results;
    // Parents first, whatever order the keys came in.
    for (const QString& type : typeOrder()) {
        if (!in.contains(type))
            continue;
        QJsonArray list;
        for (const QJsonValue& v : in.value(type).toArray()) {
            QJsonObject errors;
            const std::optional<QJsonObject> result = applyItem(userId, type, v.toObject(), &errors);
            if (result) {
                list.append(*result);
            } else {
                list.append(
                    QJsonObject{{QStringLiteral("local_id"), v.toObject().value(QStringLiteral("local_id"))},
                                {QStringLiteral("errors"), errors}});
            }
        }
        results.insert(type, list);
    }
    if (afterPush) {
        // A copy runs: the hook may replace itself.
        const std::function<void()> hook = afterPush;
        // Runs after the records have changed and the results are built, so what the hook changes
        // does not appear in this answer.
        hook();
    }
    return Answer{200, compact(QJsonObject{{QStringLiteral("results"), results}})};
}

// The client passes the server_time of its last pull as "since". If that was 5000, a change made
// in the same millisecond is stamped 5001 or later and comes with the next pull. A missing or
// unreadable time, or a body that is not JSON, gives 400.
FakeSyncStore::Answer FakeSyncStore::pull(const QString& userId, const QByteArray& body) {
    const QString since = QJsonDocument::fromJson(body).object().value(QStringLiteral("since")).toString();
    const QDateTime sinceTime = QDateTime::fromString(since, Qt::ISODateWithMs);
    if (!sinceTime.isValid())
        return Answer{400,
                      compact(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Invalid since.")}})};
    const qint64 sinceMs = sinceTime.toMSecsSinceEpoch();
    // Every later change gets a later time than this answer's.
    const QString serverTime = iso(tick());
    QJsonObject records;
    for (const QString& type : typeOrder()) {
        QJsonArray list;
        for (const Record& r : _records.value(type)) {
            // A change stamped exactly at "since" counts as already sent. Deleted records are left
            // out without a notice of their removal.
            if (r.deleted || r.changedMs <= sinceMs || !canAccess(userId, r))
                continue;
            list.append(wireForm(r));
            // Lets a test see how the client copes with the same record twice in one answer.
            if (repeatPulledRecords)
                list.append(wireForm(r));
        }
        if (!list.isEmpty())
            records.insert(type, list);
    }
    return Answer{200, compact(QJsonObject{{QStringLiteral("records"), records},
                                           {QStringLiteral("server_time"), serverTime}})};
}

// An unknown model, an unknown id, a record deleted before and one the user may not access get the
// same 404.
FakeSyncStore::Answer FakeSyncStore::remove(const QString& userId, const QString& model,
                                            const QString& serverId) {
    const QString type = typeOfModel(model);
    Record* r = type.isEmpty() ? nullptr : find(type, serverId);
    if (!r || r->deleted || !canAccess(userId, *r))
        return Answer{404, compact(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Not found.")}})};
    // The record stays in its list, since removing it would shift the positions both indexes hold.
    r->deleted = true;
    r->changedMs = tick();
    return Answer{204, QByteArray()};
}

// The lists and both indexes must go together, as the positions mean nothing without the lists.
// The id counter and the clock run on, so numbers are not reused and later changes still get later
// times.
void FakeSyncStore::clear() {
    _records.clear();
    _byServerId.clear();
    _byLocalId.clear();
}

QList<QJsonObject> FakeSyncStore::records(const QString& type, bool withDeleted) const {
    QList<QJsonObject> out;
    for (const Record& r : _records.value(type)) {
        if (withDeleted || !r.deleted)
            out.append(wireForm(r));
    }
    return out;
}

std::optional<QJsonObject> FakeSyncStore::record(const QString& type, const QString& serverId) const {
    const Record* r = find(type, serverId);
    if (!r || r->deleted)
        return std::nullopt;
    return wireForm(*r);
}

// Stores the fields as given: no parent check, no user_id, and no member row for a workspace,
// whose owner has access through canAccess() anyway. The owner is a user id, as canAccess()
// compares it with one.
QString FakeSyncStore::seed(const QString& type, const QString& owner, const QString& localId,
                            const QJsonObject& fields) {
    Record r;
    r.type = type;
    r.serverId = idPrefix + QString::number(_nextId++);
    r.owner = owner;
    r.localId = localId;
    r.createdMs = tick();
    r.changedMs = r.createdMs;
    r.fields = fields;
    return add(std::move(r)).serverId;
}

// Merges the changes as if another device had made them, and returns false for an unknown or
// deleted record.
bool FakeSyncStore::edit(const QString& type, const QString& serverId, const QJsonObject& changes) {
    Record* r = find(type, serverId);
    if (!r || r->deleted)
        return false;
    for (auto it = changes.begin(); it != changes.end(); ++it)
        r->fields.insert(it.key(), it.value());
    // Without a new time, a client that has already pulled this record would not receive the edit.
    r->changedMs = tick();
    return true;
}
