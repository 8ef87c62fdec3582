#include "core/sync/pull_applier.h"

#include "core/database/sqlite_connection.h"
#include "core/sync/copy_titles.h"
#include "core/sync/pending_notices.h"
#include "core/sync/pull_answer.h"
#include "core/sync/record_restore.h"
#include "core/sync/sync_kinds.h"
#include "core/sync/sync_versions.h"
#include "core/sync/wire_time.h"
#include "core/utils/id_source.h"
#include "core/utils/text_caps.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <stdexcept>

namespace {
using SyncKinds::Kind;
using SyncKinds::Parents;
using SyncKinds::Read;

class RecordError : public std::runtime_error {
public:
    explicit RecordError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// Why a record is not written, without being an error.
enum class Skip { None, OnPurpose, ParentUnknown };

QString keyText(const char* key) {
    return QString::fromLatin1(key);
}

bool absent(const QJsonValue& v) {
    return v.isNull() || v.isUndefined();
}

QString literalText(const QJsonValue& v) {
    if (v.isString())
        return v.toString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d == double(qint64(d)) && qAbs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
}

[[noreturn]] void wrongPulledType(const char* key, const char* expected) {
    throw RecordError(QStringLiteral("\"%1\" is not %2").arg(keyText(key), QLatin1String(expected)));
}

qint64 readInteger(const QJsonValue& v, const char* key) {
    const double d = v.toDouble();
    if (!v.isDouble() || d != double(qint64(d)))
        wrongPulledType(key, "an integer");
    return qint64(d);
}

SqlValue readTime(const QJsonValue& v, const char* key) {
    if (!v.isString())
        wrongPulledType(key, "a date-time");
    const std::optional<qint64> seconds = WireTime::parseSeconds(v.toString());
    if (!seconds)
        wrongPulledType(key, "a date-time");
    return SqlValue(*seconds);
}

SqlValue read(const QJsonObject& record, const SyncKinds::PullField& f) {
    const QJsonValue v = record.value(QLatin1String(f.key));
    switch (f.how) {
    case Read::Text:
        if (!v.isString())
            wrongPulledType(f.key, "a text");
        return SqlValue(v.toString());
    case Read::TextOrNull:
        if (absent(v))
            return SqlValue();
        if (!v.isString())
            wrongPulledType(f.key, "a text");
        return SqlValue(v.toString());
    case Read::TextDefault:
        if (absent(v))
            return SqlValue(QString::fromUtf8(f.textDefault));
        if (!v.isString())
            wrongPulledType(f.key, "a text");
        return SqlValue(v.toString());
    case Read::AnyAsText:
        return absent(v) ? SqlValue() : SqlValue(literalText(v));
    case Read::Flag:
        if (absent(v))
            return SqlValue(qint64(f.flagDefault));
        if (!v.isBool())
            wrongPulledType(f.key, "a flag");
        return SqlValue(qint64(v.toBool()));
    case Read::Count:
        return absent(v) ? SqlValue(qint64(0)) : SqlValue(readInteger(v, f.key));
    case Read::IntOrNull:
        return absent(v) ? SqlValue() : SqlValue(readInteger(v, f.key));
    case Read::Time:
        return readTime(v, f.key);
    case Read::TimeOrNull:
        return absent(v) ? SqlValue() : readTime(v, f.key);
    }
    return SqlValue();
}

// The colour map as compact JSON text of texts, in the order of the row's stored map `local`;
// the server may send the object itself or a text holding one.
QString readColors(const QJsonValue& v, const QString& local) {
    if (absent(v))
        return QStringLiteral("{}");
    QJsonObject colors;
    if (v.isObject()) {
        colors = v.toObject();
    } else if (v.isString()) {
        const QJsonDocument doc = QJsonDocument::fromJson(v.toString().toUtf8());
        if (!doc.isObject())
            wrongPulledType("colors", "a colour map");
        colors = doc.object();
    } else {
        wrongPulledType("colors", "a colour map");
    }
    QJsonObject texts;
    for (auto it = colors.begin(); it != colors.end(); ++it)
        texts.insert(it.key(), absent(it.value()) ? QString() : literalText(it.value()));
    return SyncKinds::colorsInOrderOf(texts, local);
}

struct LocalRow {
    QString id;
    bool flagged = false;
    std::optional<QString> serverId;
    std::optional<qint64> updatedAt;
    std::optional<qint64> createdAt;
    QString extra; // notes: delta_json; timer timelines: title
};

const char* extraColumn(const Kind& kind) {
    if (kind.table == TableId::Notes)
        return "delta_json";
    if (kind.table == TableId::TimerTimelines)
        return "title";
    return "id";
}

std::optional<LocalRow> findRow(Transaction& tx, const Kind& kind, const char* column, const QString& value) {
    const char* created = kind.table == TableId::WorkspaceMembers ? "joined_at" : "created_at";
    const QString sql =
        QStringLiteral("SELECT \"id\", \"needs_push\", \"server_id\", \"updated_at\", \"%1\", \"%4\" FROM "
                       "\"%2\" WHERE \"%3\" = ? LIMIT 2")
            .arg(QLatin1String(extraColumn(kind)), kind.info().name(), QLatin1String(column),
                 QLatin1String(created));
    const QList<SqlRow> rows = tx.query(sql, {SqlValue(value)});
    if (rows.size() > 1)
        throw RecordError(QStringLiteral("more than one local row has the server id ") + value);
    if (rows.isEmpty())
        return std::nullopt;
    const SqlRow& r = rows.first();
    LocalRow row;
    row.id = r.at(0).toText();
    row.flagged = r.at(1).toInteger() != 0;
    if (!r.at(2).isNull())
        row.serverId = r.at(2).toText();
    if (!r.at(3).isNull())
        row.updatedAt = r.at(3).toInteger();
    row.extra = r.at(4).toText();
    if (!r.at(5).isNull())
        row.createdAt = r.at(5).toInteger();
    return row;
}

// A member row made here for that user and workspace that the server has not confirmed yet. The
// server keeps one member row per user and workspace, so its row is this one.
std::optional<LocalRow> findUnconfirmedMember(Transaction& tx, const QString& workspaceId,
                                              const QString& userId) {
    const QList<SqlRow> rows = tx.query(
        QStringLiteral("SELECT \"id\", \"needs_push\" FROM \"workspace_members\" WHERE \"workspace_id\" = ? "
                       "AND \"user_id\" = ? AND \"server_id\" IS NULL LIMIT 1"),
        {SqlValue(workspaceId), SqlValue(userId)});
    if (rows.isEmpty())
        return std::nullopt;
    LocalRow row;
    row.id = rows.first().at(0).toText();
    row.flagged = rows.first().at(1).toInteger() != 0;
    row.extra = row.id;
    return row;
}

// The local id of a parent row found by its server id in another table.
std::optional<LocalRow> findParent(Transaction& tx, const char* table, const QString& serverId) {
    const bool titled = QLatin1String(table) == QLatin1String("timelines");
    const QList<SqlRow> rows =
        tx.query(QStringLiteral("SELECT \"id\", \"%1\" FROM \"%2\" WHERE \"server_id\" = ? LIMIT 2")
                     .arg(QLatin1String(titled ? "title" : "id"), QLatin1String(table)),
                 {SqlValue(serverId)});
    if (rows.size() > 1)
        throw RecordError(QStringLiteral("more than one local row has the server id ") + serverId);
    if (rows.isEmpty())
        return std::nullopt;
    LocalRow row;
    row.id = rows.first().at(0).toText();
    row.extra = rows.first().at(1).toText();
    return row;
}

// What one pull learns across its kinds.
struct PullMemo {
    // "Model/serverId" of the records this pull could not take.
    QSet<QString> refused;
    // "type/localId" of the records deleted here that another device brought back.
    QSet<QString> back;
    // Each record of `PullReport::notTaken`, as it is told once (ToldRefusals).
    QList<ToldRefusals::Refusal> notTaken;
};

class KindWriter {
public:
    KindWriter(Transaction& tx, const Kind& kind, const PullContext& context,
               const QHash<QString, QString>& workspaces, const PulledIds& pulled, PullReport& report,
               PullMemo& memo)
        : _tx(tx)
        , _kind(kind)
        , _context(context)
        , _workspaces(workspaces)
        , _pulled(pulled)
        , _report(report)
        , _memo(memo) {}

    // Writes one record, or tells why it was left out. Throws RecordError for a bad record.
    // Three steps: which local row the record is (and which parents it names), what the record
    // holds as a row of this store, and what of it is written.
    Skip apply(const QJsonValue& value, bool* keptLocal) {
        if (!value.isObject())
            throw RecordError(QStringLiteral("the record is not an object"));
        const QJsonObject record = value.toObject();
        const QJsonValue serverIdValue = record.value(QStringLiteral("server_id"));
        if (!serverIdValue.isString())
            wrongPulledType("server_id", "a text");
        const QString serverId = serverIdValue.toString();
        const QString pulledVersion = record.value(QStringLiteral("updated_at")).toString();
        // A delete queued here was made against the version this device had seen; a newer one
        // on the server holds an edit the delete never saw, so the record stays.
        _keepingFromDelete = false;
        if (isPendingDelete(_kind.model, serverId)) {
            if (!deleteIsStale(serverId, pulledVersion))
                return Skip::OnPurpose;
            _keepingFromDelete = true;
        }

        Target target;
        if (const Skip s = findTarget(record, serverId, target); s != Skip::None)
            return s;
        readRecord(record, serverId, pulledVersion, target);
        return decideAndWrite(target, serverId, pulledVersion, keptLocal);
    }

    // Once every record of the kind is written: the titles of this device's copies are settled,
    // and the versions of this device that moved into copies another device made are named.
    void finish() {
        if (!keepsConcurrentCopies())
            return;
        settleCopyTitles();
        if (!_keptReplaced)
            return;
        if (!_newPrints.isEmpty())
            nameMovedVersions();
        _tx.run(QStringLiteral("DELETE FROM temp.pull_replaced"));
    }

    // A copy arriving in this pull that holds what a row had before this pull replaced it, under a
    // title made from that row's.
    void nameMovedVersions() {
        SqliteConnection& db = _tx.connection();
        db.forEachRow(
            db.cached(QStringLiteral("SELECT \"title\", \"print\", \"content\", \"delta_json\" FROM "
                                     "temp.pull_replaced")),
            {}, [this](const QList<SqlValue>& row) {
                const QString title = row.at(0).toText();
                const QString print =
                    !row.at(1).isNull() ? row.at(1).toText() : contentPrint([&](const char* column) {
                        return qstrcmp(column, "content") == 0
                                   ? SqlValue(PushCollector::noteBody(row.at(3).toText(), row.at(2).toText(),
                                                                      _context.toHtml))
                                   : SqlValue();
                    });
                for (const QString& copy : _newPrints.values(print)) {
                    if (copy != title && copy.contains(title)) {
                        _report.moved.append({QString::fromLatin1(_kind.model), copy});
                        break;
                    }
                }
            });
    }

private:
    // The local row a pulled record is, and the local ids of the parents it names.
    struct Target {
        std::optional<LocalRow> existing;
        bool foundByServerId = false;
        // The row held another server id, which the server lost: it takes the record's.
        bool adopted = false;
        QString localId;
        // Parent columns and their local ids, in the order they were found.
        QList<QPair<const char*, SqlValue>> parents;
        std::optional<LocalRow> timeline;
        QString memberUserId;
    };

    // Finds the row the record is and its parents; a record whose parent is not here (or that
    // is left out on purpose) is not written.
    Skip findTarget(const QJsonObject& record, const QString& serverId, Target& t) {
        // Parents named by server id in other tables.
        if (_kind.parents == Parents::GoalBook) {
            const Skip s =
                mapParent(record, "goal_book", "goal_books", "GoalBook", "goal_book_id", t, nullptr);
            if (s != Skip::None)
                return s;
        } else if (_kind.parents == Parents::Run || _kind.parents == Parents::RunAndTimeline) {
            const Skip s = mapParent(record, "timer_run", "timer_history", "TimerTime", "run_id", t, nullptr);
            if (s != Skip::None)
                return s;
            if (_kind.parents == Parents::RunAndTimeline) {
                const Skip s2 =
                    mapParent(record, "timeline", "timelines", "Timeline", "timeline_id", t, &t.timeline);
                if (s2 != Skip::None)
                    return s2;
            }
        }

        // The local row: the one that already has this server id, else the record's own id.
        t.existing = findRow(_tx, _kind, "server_id", serverId);
        t.foundByServerId = t.existing.has_value();
        if (t.existing) {
            t.localId = t.existing->id;
        } else {
            const QJsonValue id = record.value(QStringLiteral("id"));
            if (!id.isString() || id.toString().isEmpty())
                wrongPulledType("id", "a text");
            t.localId = id.toString();
            t.existing = findRow(_tx, _kind, "id", t.localId);
            if (t.existing && t.existing->serverId && *t.existing->serverId != serverId) {
                if (!_context.fullCheck)
                    throw PullNeedsFullCheck();
                if (_pulled.contains(_kind.key(), *t.existing->serverId)) {
                    // Another record made elsewhere with the same id: this one gets an id of its own.
                    t.localId += QLatin1Char('~') + serverId;
                    t.existing = findRow(_tx, _kind, "id", t.localId);
                } else {
                    // The server lost the row's record and another device sent it again: the
                    // row takes the new server id.
                    t.adopted = true;
                }
            }
        }

        if (_kind.parents == Parents::Workspace) {
            const QJsonValue ws = record.value(QStringLiteral("workspace"));
            if (absent(ws))
                return Skip::OnPurpose;
            const QString wsServerId = literalText(ws);
            const auto it = _workspaces.constFind(wsServerId);
            if (it == _workspaces.constEnd())
                return parentMissing("Workspace", wsServerId, record);
            t.parents.append({"workspace_id", SqlValue(*it)});
        }
        if (_kind.table == TableId::WorkspaceMembers) {
            const QJsonValue user = record.value(QStringLiteral("user_id"));
            if (absent(user))
                return Skip::OnPurpose;
            t.memberUserId = literalText(user);
            if (!t.existing) {
                t.existing = findUnconfirmedMember(_tx, t.parents.last().second.toText(), t.memberUserId);
                if (t.existing)
                    t.localId = t.existing->id;
            }
        }
        return Skip::None;
    }

    // The record as a row of this store (the change set), every field read and checked.
    void readRecord(const QJsonObject& record, const QString& serverId, const QString& pulledVersion,
                    const Target& t) {
        _columns.clear();
        _values.clear();
        for (const auto& [column, id] : t.parents)
            add(column, id);
        add("id", SqlValue(t.localId));
        add("server_id", SqlValue(serverId));
        const bool member = _kind.table == TableId::WorkspaceMembers;
        const SqlValue updatedAt = read(record, {"updated_at", "updated_at", Read::Time});
        // The server stamps a record it first receives with its own time: a record made here
        // earlier keeps the earlier one.
        SqlValue createdAt = read(record, {member ? "joined_at" : "created_at", "", Read::Time});
        if (t.existing && t.existing->createdAt && *t.existing->createdAt < createdAt.toInteger())
            createdAt = SqlValue(*t.existing->createdAt);
        add(member ? "joined_at" : "created_at", createdAt);
        add("updated_at", updatedAt);
        for (const SyncKinds::PullField& f : _kind.pull)
            add(f.column, read(record, f));

        switch (_kind.table) {
        case TableId::Notes:
            // The server keeps HTML only: for another version the editor rebuilds the Delta from
            // it. The version the row already holds (this device's own push coming back) keeps
            // the row's Delta; a row that holds an edit of its own is not written at all (below).
            add("delta_json",
                SqlValue(t.existing && t.foundByServerId && holdsVersion(*t.existing, serverId, pulledVersion)
                             ? t.existing->extra
                             : QString()));
            break;
        case TableId::TimerTimelines:
            add("title", SqlValue(t.existing && t.foundByServerId ? t.existing->extra : t.timeline->extra));
            break;
        case TableId::CustomThemes:
            add("colors_json", SqlValue(readColors(record.value(QStringLiteral("colors")),
                                                   t.existing ? storedColors(t.existing->id) : QString())));
            break;
        case TableId::WorkspaceMembers: {
            add("user_id", SqlValue(t.memberUserId));
            const QJsonValue name = record.value(QStringLiteral("user"));
            if (!absent(name) && !name.isString())
                wrongPulledType("user", "a text");
            add("user_name", SqlValue(absent(name) ? t.memberUserId : name.toString()));
            break;
        }
        default:
            break;
        }
        add("needs_push", SqlValue(qint64(0)));
        // Text no screen can lay out is refused here, never stored to freeze a view later.
        for (qsizetype i = 0; i < _columns.size(); ++i) {
            if (!_values.at(i).isText())
                continue;
            if (std::optional<TextCaps::Overrun> over =
                    TextCaps::overrun(_columns.at(i), _values.at(i).toText()))
                throw TextCaps::OverrunError(QLatin1Char('"') + _columns.at(i) + QLatin1Char('"'),
                                             std::move(*over));
        }
    }

    // Writes the record over its row, unless the row holds a change of this device: that stays
    // (and goes to the server), and another device's concurrent version is kept beside it.
    Skip decideAndWrite(const Target& t, const QString& serverId, const QString& pulledVersion,
                        bool* keptLocal) {
        // A row holding a change the server has not received keeps it: the next push sends it.
        // A note or page changed on another device meanwhile keeps that version too, as a copy.
        const bool editedHere =
            t.existing && (t.existing->flagged || _context.unsavedInEditor.contains(
                                                      _kind.key() + QLatin1Char('/') + t.existing->id));
        // Another device's push that replaced this device's own of this cycle unseen: merged
        // against the version both started from, as any conflict.
        _raceBase = t.foundByServerId && !keepsConcurrentCopies()
                        ? pushedOverBase(t.existing->id, serverId, pulledVersion)
                        : std::nullopt;
        if (editedHere) {
            if (t.foundByServerId && !t.existing->flagged && keepsConcurrentCopies())
                return writeUnderEditor(*t.existing, serverId, pulledVersion);
            if (t.foundByServerId || t.adopted)
                keepLocalEdit(*t.existing, serverId, pulledVersion);
            if (t.adopted)
                _tx.run(QStringLiteral("UPDATE \"") + _kind.info().name() +
                            QStringLiteral("\" SET \"server_id\" = ? WHERE \"id\" = ?"),
                        {SqlValue(serverId), SqlValue(t.existing->id)});
            *keptLocal = true;
            return Skip::OnPurpose;
        }
        if (overwrittenUnseen(t, serverId, pulledVersion)) {
            // As for any conflict: this device's text stays and goes to the server again, the
            // other one is kept as a copy, or merged field by field.
            if (!keepsConcurrentCopies())
                mergeFields(t.existing->id, SyncKinds::readBase(*_raceBase));
            else if (writeCopy())
                _report.copiedFrom.append(_kind.key() + QLatin1Char('/') + t.existing->id);
            SyncVersions::remember(_tx, _kind.key(), t.existing->id, serverId, pulledVersion, pulledBase());
            _tx.run(QStringLiteral("UPDATE \"") + _kind.info().name() +
                        QStringLiteral("\" SET \"needs_push\" = 1 WHERE \"id\" = ?"),
                    {SqlValue(t.existing->id)});
            _tx.report(_kind.table);
            *keptLocal = true;
            return Skip::OnPurpose;
        }
        if (keepsConcurrentCopies())
            noteOverwrite(t.existing, t.foundByServerId, serverId, pulledVersion);
        if (!t.existing)
            noteBackFromDelete(t, serverId, pulledVersion);
        _tx.run(upsertSql(), _values);
        SyncVersions::remember(_tx, _kind.key(), t.localId, serverId, pulledVersion, pulledBase());
        if (_keepingFromDelete ||
            (_kind.model &&
             _context.announceKept.contains(QLatin1String(_kind.model) + QLatin1Char('/') + serverId)))
            _report.keptFromDelete.append({QString::fromLatin1(_kind.model), serverId, recordName()});
        return Skip::None;
    }

    // Whether the row holds the version this device's own push made in this cycle while the
    // server now holds another text: a push from another device landed right after this one's,
    // made without seeing it (no user can have seen this version and changed it in between), and
    // overwrote it. A kind merged field by field is told apart so when the version that push was
    // made against is known (_raceBase).
    bool overwrittenUnseen(const Target& t, const QString& serverId, const QString& pulledVersion) {
        if ((!keepsConcurrentCopies() && !_raceBase) || !t.existing || !t.foundByServerId)
            return false;
        const std::optional<SyncVersions::Seen> seen = SyncVersions::of(_tx, _kind.key(), t.existing->id);
        if (!seen || seen->serverId != serverId || SyncVersions::sameVersion(seen->version, pulledVersion))
            return false;
        const QString own = _kind.key() + QLatin1Char('/') + serverId + QLatin1Char('/');
        if (!_context.ownVersions.contains(own + seen->version) ||
            _context.ownVersions.contains(own + pulledVersion))
            return false;
        return !sameAsLocal(t.existing->id);
    }

    // For a kind merged field by field: the fields of the version this device's push of this
    // cycle was made against, when the pulled version is another device's that replaced that
    // push without seeing it.
    std::optional<QString> pushedOverBase(const QString& localId, const QString& serverId,
                                          const QString& pulledVersion) {
        if (_context.ownBases.isEmpty())
            return std::nullopt;
        const std::optional<SyncVersions::Seen> seen = SyncVersions::of(_tx, _kind.key(), localId);
        if (!seen || seen->serverId != serverId || SyncVersions::sameVersion(seen->version, pulledVersion))
            return std::nullopt;
        const QString own = _kind.key() + QLatin1Char('/') + serverId + QLatin1Char('/');
        if (_context.ownVersions.contains(own + pulledVersion))
            return std::nullopt;
        const auto base = _context.ownBases.constFind(own + seen->version);
        if (base == _context.ownBases.constEnd())
            return std::nullopt;
        return *base;
    }

    bool keepsConcurrentCopies() const {
        return SyncKinds::onConflict(_kind) == SyncKinds::OnConflict::KeepCopy;
    }

    const char* bodyColumn() const { return SyncKinds::copiedBodyColumn(_kind.table); }

    // What the pulled record holds, as this device fingerprints what it sends.
    QString pulledFingerprint() const {
        return SyncKinds::fingerprint(_kind, [this](const char* column) { return valueOf(column); });
    }

    SyncRecordName recordName() const {
        return {QString::fromLatin1(_kind.model ? _kind.model : _kind.typeKey),
                SyncKinds::displayTitle(_kind, rowValues())};
    }

    // The pulled values in the table's column order, as the title helpers read a row.
    QList<SqlValue> rowValues() const {
        QList<SqlValue> row;
        for (const ColumnDef& c : _kind.info().columns())
            row.append(valueOf(c.sql));
        return row;
    }

    // A theme's colour map as the row holds it.
    QString storedColors(const QString& localId) const {
        const QList<SqlRow> rows =
            _tx.query(QStringLiteral("SELECT \"colors_json\" FROM \"custom_themes\" WHERE \"id\" = ?"),
                      {SqlValue(localId)});
        return rows.isEmpty() ? QString() : rows.first().at(0).toText();
    }

    bool deleteIsStale(const QString& serverId, const QString& pulledVersion) const {
        const QString madeAgainst =
            _context.pendingDeletes.value(QLatin1String(_kind.model) + QLatin1Char('/') + serverId);
        // Not knowing what the delete saw, the record is kept: nothing is lost that way.
        if (madeAgainst.isEmpty())
            return true;
        if (madeAgainst.startsWith(QLatin1Char('~'))) {
            // Known to the second only (a store from before versions were remembered).
            const std::optional<qint64> pulled = WireTime::parseSeconds(pulledVersion);
            return !pulled || *pulled != madeAgainst.mid(1).toLongLong();
        }
        return !SyncVersions::sameVersion(madeAgainst, pulledVersion);
    }

    // A record this device held and deleted, back in another version: another device saved it
    // after the delete (the server made it again under another server id). Told once, by what the
    // user deleted and not by what lies below it.
    void noteBackFromDelete(const Target& t, const QString& serverId, const QString& pulledVersion) {
        const std::optional<SyncVersions::Seen> was = SyncVersions::of(_tx, _kind.key(), t.localId);
        if (!was || was->serverId.isEmpty())
            return;
        _memo.back.insert(_kind.key() + QLatin1Char('/') + t.localId);
        // Named as a delete that was not sent, or the very version deleted: the delete never took.
        if (_keepingFromDelete ||
            _context.announceKept.contains(QLatin1String(_kind.model) + QLatin1Char('/') + serverId) ||
            (was->serverId == serverId && SyncVersions::sameVersion(was->version, pulledVersion)))
            return;
        for (const auto& [column, id] : t.parents) {
            const Kind* parent = SyncKinds::byTable(SyncKinds::parentTable(column));
            if (parent && _memo.back.contains(parent->key() + QLatin1Char('/') + id.toText()))
                return;
        }
        const SyncRecordName name = recordName();
        if (!name.title.isEmpty() && !_report.notDeleted.contains(name))
            _report.notDeleted.append(name);
    }

    // A parent that this device does not have. A record coming back from a stale delete brings
    // its parent back too when that was deleted here as well.
    Skip parentMissing(const char* model, const QString& parentServerId, const QJsonObject& record) {
        // The parent came in this pull and could not be taken: it is named, and what lies below it
        // does not hold the cursor for a parent that will not come.
        if (_memo.refused.contains(QLatin1String(model) + QLatin1Char('/') + parentServerId))
            return Skip::OnPurpose;
        if (!isPendingDelete(model, parentServerId))
            return Skip::ParentUnknown;
        if (_keepingFromDelete) {
            // The user deleted the parent: it is the one named when it comes back, not this record.
            _report.keptFromDelete.append({QString::fromLatin1(_kind.model),
                                           record.value(QStringLiteral("server_id")).toString(),
                                           SyncRecordName()});
            _report.keptFromDelete.append(
                {QString::fromLatin1(model), parentServerId, SyncRecordName(), true});
            _report.needsFullPull = true;
        }
        return Skip::OnPurpose;
    }

    // A row edited here (or under an editor) that the server also has. The edit stays and goes
    // to the server; when the server's version moved on from the one this device last saw, the
    // other device's text is kept as a copy, unless it is this device's own text coming back.
    // Whether the row was last seen at the pulled version of its record.
    bool holdsVersion(const LocalRow& row, const QString& serverId, const QString& pulledVersion) {
        _seen = SyncVersions::of(_tx, _kind.key(), row.id);
        if (_seen && _seen->serverId == serverId)
            return SyncVersions::sameVersion(_seen->version, pulledVersion);
        // Nothing remembered yet (a store from before): an unchanged row holds the server's time
        // of the version it has. An edited one cannot tell: it counts as changed elsewhere, which
        // keeps both texts.
        return !row.flagged && row.updatedAt && *row.updatedAt == valueOf("updated_at").toInteger();
    }

    void keepLocalEdit(const LocalRow& row, const QString& serverId, const QString& pulledVersion) {
        const bool changedElsewhere = !holdsVersion(row, serverId, pulledVersion);
        const std::optional<SyncVersions::Seen>& seen = _seen;
        const QString own = _kind.key() + QLatin1Char('/') + serverId + QLatin1Char('/') + pulledVersion;
        if (!changedElsewhere || _context.ownVersions.contains(own))
            return;
        if (keepsConcurrentCopies()) {
            const QString pulled = pulledFingerprint();
            const bool ownText = (seen && seen->sent.contains(pulled)) || sameAsLocal(row.id);
            if (!ownText && writeCopy())
                _report.copiedFrom.append(_kind.key() + QLatin1Char('/') + row.id);
        } else if (_raceBase) {
            // What this device pushed was replaced unseen, so what it changed since is measured
            // from the version that push was made against.
            mergeFields(row.id, SyncKinds::readBase(*_raceBase));
        } else if (seen && seen->serverId == serverId && !seen->base.isEmpty()) {
            mergeFields(row.id, SyncKinds::readBase(seen->base));
        }
        // The local edit now goes over the version just seen (which a copy keeps, or which was
        // merged into it).
        SyncVersions::remember(_tx, _kind.key(), row.id, serverId, pulledVersion, pulledBase());
    }

    // A row whose only change is typed in an open editor, not saved: the row takes the pulled
    // version as an unchanged row does, so that an editor left without saving leaves the server's
    // version here; the other device's version is also kept as a copy when the row changed there
    // since this device last saw it, for the save that writes the typed text over it.
    Skip writeUnderEditor(const LocalRow& row, const QString& serverId, const QString& pulledVersion) {
        const QList<SqlValue> pulled = _values;
        const qsizetype copiesBefore = _report.copies.size();
        keepLocalEdit(row, serverId, pulledVersion);
        const bool copied = _report.copies.size() > copiesBefore;
        const QString copyId = valueOf("id").toText();
        _values = pulled;
        _tx.run(upsertSql(), _values);
        SyncVersions::remember(_tx, _kind.key(), row.id, serverId, pulledVersion, pulledBase());
        // Should the editor be left without a save, the copy holds the record's text twice.
        if (copied)
            _report.protectiveCopies.append(
                {_kind.key(), row.id, copyId,
                 ProtectiveCopies::storedFingerprint(_tx, _kind, copyId, _context.toHtml),
                 ProtectiveCopies::storedFingerprint(_tx, _kind, row.id, _context.toHtml)});
        return Skip::None;
    }

    // The pulled fields of a kind merged field by field, as the base of the next merge.
    QString pulledBase() const {
        return SyncKinds::baseText(_kind, [this](const char* column) { return valueOf(column); });
    }

    // A row edited here whose record another device changed too, against the version both
    // started from: a field changed only there takes the pulled value, a field changed here keeps
    // this device's; where both changed the same field, this device's value stays and the user is
    // told: this device's change was made without seeing the other. The row stays flagged, so
    // the merged record goes to the server.
    void mergeFields(const QString& localId, const QHash<QString, SqlValue>& base) {
        const TableInfo& info = _kind.info();
        const QList<SqlRow> rows = _tx.query(
            PushCollector::selectColumnsSql(info, QStringLiteral("\"id\" = ?")), {SqlValue(localId)});
        if (rows.isEmpty())
            return;
        QList<SqlValue> local;
        for (qsizetype i = 0; i < qsizetype(info.columns().size()); ++i)
            local.append(rows.first().at(int(i)));
        QString sets;
        QList<SqlValue> args;
        QList<FieldConflict> both;
        for (const char* column : SyncKinds::mergedColumns(_kind)) {
            const auto was = base.constFind(QLatin1String(column));
            const int i = info.indexOfSql(column);
            if (was == base.constEnd() || i < 0)
                continue;
            const SqlValue pulled = valueOf(column);
            if (SyncKinds::sameField(column, pulled, *was))
                continue;
            if (SyncKinds::sameField(column, pulled, local.at(i)))
                continue;
            if (!SyncKinds::sameField(column, local.at(i), *was)) {
                both.append({{},
                             QString::fromLatin1(column),
                             local.at(i).isNull() ? QString() : local.at(i).toText(),
                             pulled.isNull() ? QString() : pulled.toText()});
                continue;
            }
            sets += (sets.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1Char('"') +
                    QLatin1String(column) + QStringLiteral("\" = ?");
            args.append(pulled);
        }
        if (!sets.isEmpty()) {
            args.append(SqlValue(localId));
            _tx.run(QStringLiteral("UPDATE \"") + info.name() + QStringLiteral("\" SET ") + sets +
                        QStringLiteral(" WHERE \"id\" = ?"),
                    args);
            _tx.report(_kind.table);
        }
        for (FieldConflict& conflict : both) {
            conflict.record = {QString::fromLatin1(_kind.model ? _kind.model : _kind.typeKey),
                               SyncKinds::displayTitle(_kind, local)};
            _report.keptHere.append(conflict);
        }
    }

    // Before a row of text is replaced by the pulled version, what it held (its title or its
    // text changed), in case this pull also brings that version back as another device's copy.
    void noteOverwrite(const std::optional<LocalRow>& existing, bool foundByServerId, const QString& serverId,
                       const QString& pulledVersion) {
        if (!existing) {
            _newPrints.insert(contentPrint([this](const char* column) { return valueOf(column); }),
                              valueOf("title").toText());
            return;
        }
        // The version the row holds coming back (this device's own push) replaces nothing: not
        // kept, so that a pull after a large push does not hold every text it sent.
        if (!foundByServerId || holdsVersion(*existing, serverId, pulledVersion))
            return;
        const TableInfo& info = _kind.info();
        const QList<SqlRow> rows = _tx.query(
            PushCollector::selectColumnsSql(info, QStringLiteral("\"id\" = ?")), {SqlValue(existing->id)});
        if (rows.isEmpty())
            return;
        QList<SqlValue> stored;
        for (qsizetype i = 0; i < qsizetype(info.columns().size()); ++i)
            stored.append(rows.first().at(int(i)));
        // A note's text is compared as it is kept: its Delta is made HTML only should a copy come
        // in this pull.
        const bool same = _kind.table == TableId::Notes
                              ? stored.at(info.indexOfSql("title")) == valueOf("title") &&
                                    stored.at(info.indexOfSql("content")) == valueOf("content")
                              : SyncKinds::fingerprint(_kind, [&](const char* c) {
                                    return stored.at(info.indexOfSql(c));
                                }) == pulledFingerprint();
        if (!same)
            keepReplaced(stored);
    }

    // A row this pull replaced, as finish() compares it with the copies the pull brings. Kept in
    // the connection's temporary store (a file), not in memory, so that a pull replacing every
    // note of an account holds none of their texts. A note's text is kept as stored: its Delta is
    // made HTML only should a copy come in this pull; other kinds keep their print at once.
    void keepReplaced(const QList<SqlValue>& stored) {
        const TableInfo& info = _kind.info();
        if (!_keptReplaced) {
            _tx.run(QStringLiteral(
                "CREATE TEMP TABLE IF NOT EXISTS pull_replaced (\"title\" TEXT, \"print\" TEXT, "
                "\"content\" TEXT, \"delta_json\" TEXT)"));
            _tx.run(QStringLiteral("DELETE FROM temp.pull_replaced"));
            _keptReplaced = true;
        }
        const SqlValue title = stored.at(info.indexOfSql("title"));
        if (_kind.table == TableId::Notes) {
            _tx.run(QStringLiteral("INSERT INTO temp.pull_replaced (\"title\", \"content\", \"delta_json\") "
                                   "VALUES (?, ?, ?)"),
                    {title, stored.at(info.indexOfSql("content")), stored.at(info.indexOfSql("delta_json"))});
            return;
        }
        const QString print =
            contentPrint([&](const char* column) { return stored.at(info.indexOfSql(column)); });
        _tx.run(QStringLiteral("INSERT INTO temp.pull_replaced (\"title\", \"print\") VALUES (?, ?)"),
                {title, SqlValue(print)});
    }

    // What a version of the record holds besides its title, as the push would send it.
    QString contentPrint(const std::function<SqlValue(const char*)>& value) const {
        return SyncKinds::fingerprint(_kind, [&](const char* column) {
            return qstrcmp(column, "title") == 0 ? SqlValue(QString()) : value(column);
        });
    }

    void set(const char* column, SqlValue value) {
        const qsizetype i = _columns.indexOf(QLatin1String(column));
        if (i >= 0)
            _values[i] = std::move(value);
    }

    SqlValue valueOf(const char* column) const {
        const qsizetype i = _columns.indexOf(QLatin1String(column));
        return i >= 0 ? _values.at(i) : SqlValue();
    }

    // Whether the pulled record holds what the local row holds (as the push would send it).
    bool sameAsLocal(const QString& localId) const {
        const QString stored = ProtectiveCopies::storedFingerprint(_tx, _kind, localId, _context.toHtml);
        return !stored.isEmpty() && stored == pulledFingerprint();
    }

    CopyTitles::Patterns copyTitles() const {
        return {_context.copyTitlePattern, _context.numberedCopyTitlePattern};
    }

    // The pulled version as a record of its own, new to the server, unless an earlier pull of
    // the same version already made it. A copy takes a title no record of its workspace holds,
    // so that two copies of one record are told apart.
    bool writeCopy() {
        const QString original = valueOf("title").toText();
        const std::optional<QString> title = CopyTitles::forNewCopy(
            _tx, _kind, valueOf("workspace_id").toText(), original, valueOf(bodyColumn()), copyTitles());
        if (!title)
            return false;
        const QString copyId =
            IdSource::instance().next(_kind.table == TableId::Pages ? QStringLiteral("pag_") : QString());
        set("id", SqlValue(copyId));
        set("server_id", SqlValue());
        set("title", SqlValue(*title));
        // The other side's text exactly as the server holds it: its body, and no Delta of this
        // device's (the editor rebuilds one from the body).
        if (_kind.table == TableId::Notes)
            set("delta_json", SqlValue(QString()));
        set("is_public", SqlValue(qint64(0)));
        set("public_token", SqlValue());
        set("created_at", SqlValue(_context.nowSeconds));
        set("updated_at", SqlValue(_context.nowSeconds));
        set("needs_push", SqlValue(qint64(1)));
        _tx.run(upsertSql(), _values);
        _tx.report(_kind.table);
        SyncVersions::rememberCopy(_tx, _kind.key(), copyId, original);
        _madeNow.insert(copyId);
        _report.copies.append({QString::fromLatin1(_kind.model), *title});
        return true;
    }

    // Copies of this device whose title another record of their workspace holds take another one
    // (CopyTitles); what the user is told names them by their new titles.
    void settleCopyTitles() {
        const CopyTitles::Settled settled =
            CopyTitles::settle(_tx, _kind, _madeNow, copyTitles(), _context.toHtml);
        const QString model = QString::fromLatin1(_kind.model);
        for (const CopyTitles::Renamed& r : settled.renamed) {
            _report.sendAgain = _report.sendAgain || r.sent;
            const qsizetype told = _report.copies.indexOf(SyncRecordName{model, r.from});
            if (told >= 0)
                _report.copies[told].title = r.to;
            else
                _report.copiesRenamed.append({{model, r.from}, {model, r.to}});
            // A copy kept for an open editor is dropped on leaving it only while it holds what it
            // was made with, which now has the new title.
            for (ProtectiveCopy& copy : _report.protectiveCopies) {
                if (copy.type == _kind.key() && copy.copyId == r.localId)
                    copy.copyPrint =
                        ProtectiveCopies::storedFingerprint(_tx, _kind, r.localId, _context.toHtml);
            }
        }
    }

    bool isPendingDelete(const char* model, const QString& serverId) const {
        return model && _context.pendingDeletes.contains(QLatin1String(model) + QLatin1Char('/') + serverId);
    }

    Skip mapParent(const QJsonObject& record, const char* key, const char* table, const char* model,
                   const char* column, Target& t, std::optional<LocalRow>* found) {
        const QJsonValue v = record.value(QLatin1String(key));
        if (absent(v))
            return Skip::OnPurpose;
        if (!v.isString())
            wrongPulledType(key, "a text");
        const std::optional<LocalRow> parent = findParent(_tx, table, v.toString());
        if (!parent)
            return parentMissing(model, v.toString(), record);
        t.parents.append({column, SqlValue(parent->id)});
        if (found)
            *found = parent;
        return Skip::None;
    }

    void add(const char* column, SqlValue value) {
        _columns.append(QLatin1String(column));
        _values.append(std::move(value));
    }

    QString upsertSql() const {
        QString names, marks, updates;
        for (const QString& c : _columns) {
            if (!names.isEmpty()) {
                names += QStringLiteral(", ");
                marks += QStringLiteral(", ");
            }
            names += QLatin1Char('"') + c + QLatin1Char('"');
            marks += QLatin1Char('?');
            if (c == QLatin1String("id"))
                continue;
            if (!updates.isEmpty())
                updates += QStringLiteral(", ");
            updates += QLatin1Char('"') + c + QStringLiteral("\" = excluded.\"") + c + QLatin1Char('"');
        }
        return QStringLiteral("INSERT INTO \"") + _kind.info().name() + QStringLiteral("\" (") + names +
               QStringLiteral(") VALUES (") + marks + QStringLiteral(") ON CONFLICT(\"id\") DO UPDATE SET ") +
               updates;
    }

    Transaction& _tx;
    const Kind& _kind;
    const PullContext& _context;
    const QHash<QString, QString>& _workspaces;
    const PulledIds& _pulled;
    PullReport& _report;
    PullMemo& _memo;
    QStringList _columns;
    QList<SqlValue> _values;
    bool _keepingFromDelete = false;
    // See pushedOverBase(); for the record being written.
    std::optional<QString> _raceBase;
    // What is remembered of the row last asked about.
    std::optional<SyncVersions::Seen> _seen;
    // Whether this pull replaced a row's title or text (keepReplaced).
    bool _keptReplaced = false;
    // What the records this pull brought new hold besides their titles (contentPrint) -> title.
    QMultiHash<QString, QString> _newPrints;
    // The copies this pull made.
    QSet<QString> _madeNow;
};

bool stillOnServerHere(Transaction& tx, const Kind& kind, const QString& id) {
    return !tx.query(QStringLiteral("SELECT 1 FROM \"") + kind.info().name() +
                         QStringLiteral("\" WHERE \"id\" = ? AND \"server_id\" IS NOT NULL"),
                     {SqlValue(id)})
                .isEmpty();
}

// Whether a record below the row holds something this device has not sent (an edit, or a
// record the server never had): then the row is needed on the server again.
bool holdsUnsentChild(Transaction& tx, const Kind& kind, const QString& id) {
    for (const SyncKinds::ChildLink& link : SyncKinds::childLinks(kind.table)) {
        const QList<SqlRow> rows = tx.query(QStringLiteral("SELECT 1 FROM \"") + link.child->info().name() +
                                                QStringLiteral("\" WHERE \"") + QLatin1String(link.column) +
                                                QStringLiteral("\" = ? AND \"needs_push\" = 1 LIMIT 1"),
                                            {SqlValue(id)});
        if (!rows.isEmpty())
            return true;
    }
    return false;
}

// Rows held here as synced whose records a full answer did not bring. An edit made here wins
// over a deletion it never saw: such a row (and the parents it needs) goes to the server again.
// A row unchanged here was deleted on purpose elsewhere: it leaves this device too, and is never
// sent again. Only when the server holds none of the records this device has synced did it
// evidently lose the user's data, and everything goes to it again. Only a full answer that could
// be read completely tells which rows those are.
void settleMissing(Transaction& tx, const PulledIds& pulled, PullReport& report) {
    struct Missing {
        const Kind* kind;
        QString id;
        bool flagged;
    };
    QList<Missing> missing;
    bool anyPresent = false;
    const std::vector<Kind>& kinds = SyncKinds::requestOrder();
    // Children before their parents, so that a parent sees what its children need.
    for (auto kind = kinds.rbegin(); kind != kinds.rend(); ++kind) {
        if (kind->table == TableId::WorkspaceMembers)
            continue;
        // Stepped through rather than listed: only the missing rows are kept.
        const QString key = kind->key();
        SqliteConnection& db = tx.connection();
        db.forEachRow(db.cached(QStringLiteral("SELECT \"id\", \"server_id\", \"needs_push\" FROM \"") +
                                kind->info().name() + QStringLiteral("\" WHERE \"server_id\" IS NOT NULL")),
                      {}, [&](const QList<SqlValue>& r) {
                          if (pulled.contains(key, r.at(1).toText()))
                              anyPresent = true;
                          else
                              missing.append({&*kind, r.at(0).toText(), r.at(2).toInteger() != 0});
                      });
    }
    if (missing.isEmpty())
        return;
    if (!anyPresent) {
        for (const Missing& m : std::as_const(missing))
            RecordRestore::restore(tx, *m.kind, m.id, report.restoring);
        return;
    }
    for (const Missing& m : std::as_const(missing)) {
        if (m.flagged || holdsUnsentChild(tx, *m.kind, m.id))
            RecordRestore::restore(tx, *m.kind, m.id, report.restoring);
    }
    for (const Missing& m : std::as_const(missing)) {
        // Restored above, with a parent, or still to be removed.
        if (!stillOnServerHere(tx, *m.kind, m.id))
            continue;
        const QString table = m.kind->info().name();
        tx.run(QStringLiteral("DELETE FROM \"") + table + QStringLiteral("\" WHERE \"id\" = ?"),
               {SqlValue(m.id)});
        tx.report(m.kind->table);
        if (m.kind->table == TableId::Workspaces &&
            tx.run(QStringLiteral("DELETE FROM \"workspace_members\" WHERE \"workspace_id\" = ?"),
                   {SqlValue(m.id)}) > 0)
            tx.report(TableId::WorkspaceMembers);
        SyncVersions::forget(tx, m.kind->key(), m.id);
        ++report.removed;
    }
}

// A record left out: logged, and named to the user with the reason.
void refuseRecord(const Kind& kind, const QJsonValue& value, const std::exception& e, PullReport& report,
                  PullMemo& memo) {
    const QString reason = QString::fromUtf8(e.what());
    ++report.failed;
    report.failures.append({QLatin1String(kind.pullLogStart) + reason, QLatin1String(kind.pullScreen)});
    const QJsonObject record = value.toObject();
    if (const QJsonValue id = record.value(QStringLiteral("server_id")); kind.model && id.isString())
        memo.refused.insert(QLatin1String(kind.model) + QLatin1Char('/') + id.toString());
    QString title;
    for (const char* key : {"title", "name", "description"}) {
        if (const QJsonValue v = record.value(QLatin1String(key)); v.isString() && !v.toString().isEmpty()) {
            title = v.toString();
            break;
        }
    }
    // A title too long to be taken is still a name the user knows, cut short.
    if (title.size() > 80)
        title = title.left(80) + QStringLiteral("…");
    SyncRecordName name{QString::fromLatin1(kind.model ? kind.model : kind.typeKey), title,
                        reason.size() > 160 ? reason.left(160) + QStringLiteral("…") : reason};
    // Told in the interface language whenever it is shown.
    if (const auto* tooLong = dynamic_cast<const TextCaps::OverrunError*>(&e))
        name.overrun = tooLong->overrun();
    memo.notTaken.append(ToldRefusals::of(name.model, record, reason));
    report.notTaken.append(std::move(name));
}

QHash<QString, QString> workspaceMap(Transaction& tx) {
    QHash<QString, QString> map;
    const QList<SqlRow> rows =
        tx.query(QStringLiteral("SELECT \"id\", \"server_id\" FROM \"workspaces\" WHERE \"server_id\" IS NOT "
                                "NULL ORDER BY \"created_at\""));
    // Of two rows with one server id the later one wins.
    for (const SqlRow& r : rows)
        map.insert(r.at(1).toText(), r.at(0).toText());
    return map;
}
PullReport applyAnswer(Transaction& tx, QIODevice& answer, const PullContext& context);
} // namespace

namespace PullApplier {

PullReport apply(Transaction& tx, QIODevice& answer, const PullContext& context) {
    try {
        return applyAnswer(tx, answer, context);
    } catch (const JsonStream::SyntaxError& e) {
        throw std::runtime_error(std::string("The pull answer is not a JSON object: ") + e.what());
    }
}

PullReport apply(Transaction& tx, const QByteArray& answer, const PullContext& context) {
    QBuffer buffer;
    buffer.setData(answer);
    buffer.open(QIODevice::ReadOnly);
    return apply(tx, buffer, context);
}

} // namespace PullApplier

namespace {
PullReport applyAnswer(Transaction& tx, QIODevice& answer, const PullContext& context) {
    // The answer is walked twice, a record at a time: first to find each kind's list (and, in a
    // full check, every record's server id), then kind by kind in the order parents come first.
    // Whatever goes wrong on the way fails the job, and the transaction keeps nothing of it.
    PullAnswer in(answer, context.fullCheck, [&tx] { tx.checkStillCurrent(); });
    const PulledIds& pulled = in.ids();

    SyncVersions::ensureTable(tx);
    PullReport report;
    PullMemo memo;
    QHash<QString, QString> workspaces;
    for (const Kind* kind : SyncKinds::applyOrder()) {
        // Built once, right after the workspaces of this answer are written.
        if (kind->table == TableId::GoalBooks)
            workspaces = workspaceMap(tx);
        KindWriter writer(tx, *kind, context, workspaces, pulled, report, memo);
        for (bool more = in.openList(kind->key()); more; more = in.nextRecord()) {
            tx.checkStillCurrent();
            const std::optional<QJsonValue> taken = in.takeRecord();
            if (!taken) {
                refuseRecord(*kind, QJsonValue(),
                             RecordError(QStringLiteral("the record is larger than %1 MB")
                                             .arg(PullAnswer::kMaxRecordBytes / (1024 * 1024))),
                             report, memo);
                continue;
            }
            const QJsonValue& value = *taken;
            bool keptLocal = false;
            try {
                switch (writer.apply(value, &keptLocal)) {
                case Skip::None:
                    ++report.written;
                    tx.report(kind->table);
                    break;
                case Skip::OnPurpose:
                    ++(keptLocal ? report.keptLocal : report.skipped);
                    break;
                case Skip::ParentUnknown:
                    ++report.heldBack;
                    break;
                }
            } catch (const TransactionOvertaken&) {
                throw;
            } catch (const PullNeedsFullCheck&) {
                throw;
            } catch (const DatabaseError& e) {
                // The store refusing this record's values is the record's fault; anything else (a
                // full disk, an I/O error) ends the pull, and nothing of it stays.
                if (!SqliteConnection::refusesValues(e.code()) || !tx.connection().inTransaction())
                    throw;
                refuseRecord(*kind, value, e, report, memo);
            } catch (const std::exception& e) {
                if (!tx.connection().inTransaction())
                    throw;
                refuseRecord(*kind, value, e, report, memo);
            }
        }
        writer.finish();
    }

    if (context.fullCheck && report.failed == 0)
        settleMissing(tx, pulled, report);

    if (in.serverTime()) {
        report.serverTime = in.serverTime();
        if (report.heldBack == 0 || context.moveCursorPastHeldRecords) {
            tx.run(QStringLiteral("INSERT INTO \"sync_meta\" (\"id\", \"last_synced_at\", \"updated_at\") "
                                  "VALUES ('singleton', ?, ?) ON CONFLICT(\"id\") DO UPDATE SET "
                                  "\"last_synced_at\" = excluded.\"last_synced_at\", "
                                  "\"updated_at\" = excluded.\"updated_at\""),
                   {SqlValue(*report.serverTime), SqlValue(context.nowSeconds)});
            report.cursorMoved = true;
        }
    }
    for (const PullReport::KeptRecord& kept : std::as_const(report.keptFromDelete)) {
        if (!kept.name.title.isEmpty() && !report.notDeleted.contains(kept.name))
            report.notDeleted.append(kept.name);
    }
    // A record told before, unchanged and not taken for the same reason, is not told again.
    report.notTaken = ToldRefusals::untold(tx, report.notTaken, memo.notTaken, context.fullCheck);
    // Told by the cycle when it ends, or by the next one should this one never end.
    PendingNotices::keep(tx, report);
    UnreadClashes::keep(tx, report.keptHere);
    return report;
}

} // namespace
