/*
 * Keeps the undecided inputs of editors as JSON texts in one table, a row per place, and reads
 * them back as drafts. Each store call packs its SQL into a function, runs it in a transaction
 * that first ensures the table, and awaits the result. settleGone goes through the kept rows,
 * looks up each draft's record and moves a draft whose record is gone to the place where a new
 * record is edited. toText and fromText define the stored form together, so a key changed in one
 * must change in the other.
 */
#include "core/services/editor_drafts.h"

#include "core/database/app_database.h"
#include "core/database/editor_drafts_table.h"
#include "core/router/route_location.h"
#include "core/router/route_table.h"
#include "core/sync/sync_kinds.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

namespace {
QString draftsTable() {
    return QLatin1Char('"') + EditorDraftsTable::name + QLatin1Char('"');
}

QJsonObject toObject(const EditorDrafts::Values& values) {
    QJsonObject o;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// A value that is not a text reads as an empty one; its name is kept.
EditorDrafts::Values toValues(const QJsonObject& o) {
    EditorDrafts::Values values;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        values.insert(it.key(), it.value().toString());
    return values;
}

// The draft's own keys; a text whose "changed" is no object is a draft of the version before,
// which held the inputs by name and nothing else.
const QString kChanged = QStringLiteral("changed");
const QString kFrom = QStringLiteral("from");
const QString kKind = QStringLiteral("kind");
const QString kRecord = QStringLiteral("record");
const QString kTitle = QStringLiteral("title");
const QString kForm = QStringLiteral("form");
const QString kNew = QStringLiteral("new");
const QString kWorkspace = QStringLiteral("workspace");

// Runs at the start of each transaction here, so the statement has to be harmless when the table
// already exists.
void ensureTable(Transaction& tx) {
    tx.run(EditorDraftsTable::createSql());
}

// No row gives nothing, while a row with an empty text still gives a value; settleGone relies on
// this to see whether a place is taken.
std::optional<QString> draftAt(Transaction& tx, const QString& place) {
    const QList<SqlRow> rows = tx.query(QStringLiteral("SELECT \"draft\" FROM ") + draftsTable() +
                                            QStringLiteral(" WHERE \"place\" = ?"),
                                        {SqlValue(place)});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().at(0).toText();
}

// The table name becomes part of the SQL, so it has to come from the program's own table
// definitions; the id is bound as a parameter.
bool holds(Transaction& tx, const QString& table, const QString& id) {
    return !tx.query(QStringLiteral("SELECT 1 FROM \"") + table +
                         QStringLiteral("\" WHERE \"id\" = ? LIMIT 1"),
                     {SqlValue(id)})
                .isEmpty();
}

// Where the editor of a new record opens for a draft whose record went: its route in the draft's
// workspace, or in the first one left when that went too; empty when there is none.
QString newPlaceFor(Transaction& tx, const EditorDrafts::Draft& draft) {
    // A pattern without a leading slash is a place of its own and is used as it stands. An empty
    // one comes back empty, and settleGone then leaves the draft where it is.
    if (!draft.newPattern.startsWith(QLatin1Char('/')))
        return draft.newPattern;
    const RouteDef* route = nullptr;
    for (const RouteDef& def : routeTable()) {
        if (def.pattern == draft.newPattern)
            route = &def;
    }
    // A kept draft can name a pattern that the route table does not have; it then has no place to
    // move to.
    if (!route)
        return QString();
    if (!route->pattern.contains(QStringLiteral(":workspaceId")))
        return routeLocation(route->id);
    QString workspace = draft.workspaceId;
    // The draft's own workspace is used while it exists. Otherwise the earliest created one takes
    // its place, with the id deciding between equal times so that the choice is stable.
    if (workspace.isEmpty() || !holds(tx, QStringLiteral("workspaces"), workspace)) {
        const QList<SqlRow> first = tx.query(
            QStringLiteral("SELECT \"id\" FROM \"workspaces\" ORDER BY \"created_at\", \"id\" LIMIT 1"));
        if (first.isEmpty())
            return QString();
        workspace = first.first().at(0).toText();
    }
    return routeLocation(route->id, {workspace});
}

// A draft of a record that went, as the draft of a new record holding the form as it was.
EditorDrafts::Draft asNew(const EditorDrafts::Draft& gone) {
    // The record id stays empty, which keeps settleGone from moving the new draft again, and
    // `from` stays empty because a new record has no earlier values. A draft kept without its
    // whole form carries over the changed inputs alone.
    EditorDrafts::Draft draft;
    draft.changed = gone.form.isEmpty() ? gone.changed : gone.form;
    return draft;
}
} // namespace

namespace EditorDrafts {

QString toText(const Draft& draft) {
    QJsonObject o{{kChanged, toObject(draft.changed)}, {kFrom, toObject(draft.from)}};
    // Without a record id the other record fields are left out, so a kind, title or form set on
    // such a draft does not survive the round trip.
    if (!draft.recordId.isEmpty()) {
        o.insert(kKind, draft.kind);
        o.insert(kRecord, draft.recordId);
        o.insert(kTitle, draft.title);
        o.insert(kForm, toObject(draft.form));
        o.insert(kNew, draft.newPattern);
        o.insert(kWorkspace, draft.workspaceId);
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

Draft fromText(const QString& text) {
    // A text that is not a JSON object parses to an empty object, so it ends as an empty draft and
    // not as an error.
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    Draft draft;
    if (!o.value(kChanged).isObject()) {
        draft.changed = toValues(o);
        return draft;
    }
    draft.changed = toValues(o.value(kChanged).toObject());
    draft.from = toValues(o.value(kFrom).toObject());
    draft.kind = o.value(kKind).toString();
    draft.recordId = o.value(kRecord).toString();
    draft.title = o.value(kTitle).toString();
    draft.form = toValues(o.value(kForm).toObject());
    draft.newPattern = o.value(kNew).toString();
    draft.workspaceId = o.value(kWorkspace).toString();
    return draft;
}

// Each transaction's task is named before it is awaited: GCC 12 destroys a temporary inside a
// co_await expression twice.

QCoro::Task<> keep(AppDatabase* store, QString place, Draft draft) {
    // Made before the transaction starts; the work then captures two strings by value and needs
    // nothing else of the draft.
    const QString text = toText(draft);
    std::function<void(Transaction&)> work = [place, text](Transaction& tx) {
        ensureTable(tx);
        // Replaced, the row takes a new place at the end: the latest draft is the last row.
        tx.run(QStringLiteral("INSERT OR REPLACE INTO ") + draftsTable() +
                   QStringLiteral(" (\"place\", \"draft\") VALUES (?, ?)"),
               {SqlValue(place), SqlValue(text)});
    };
    QCoro::Task<> writing = store->inTransaction<void>(std::move(work));
    co_await std::move(writing);
}

QCoro::Task<> drop(AppDatabase* store, QString place) {
    std::function<void(Transaction&)> work = [place](Transaction& tx) {
        ensureTable(tx);
        // Dropping a place that holds no draft deletes no row and is no error.
        tx.run(QStringLiteral("DELETE FROM ") + draftsTable() + QStringLiteral(" WHERE \"place\" = ?"),
               {SqlValue(place)});
    };
    QCoro::Task<> dropping = store->inTransaction<void>(std::move(work));
    co_await std::move(dropping);
}

QCoro::Task<std::optional<Draft>> find(AppDatabase* store, QString place) {
    std::function<std::optional<QString>(Transaction&)> work =
        [place](Transaction& tx) -> std::optional<QString> {
        ensureTable(tx);
        return draftAt(tx, place);
    };
    QCoro::Task<std::optional<QString>> reading =
        store->inTransaction<std::optional<QString>>(std::move(work));
    const std::optional<QString> text = co_await std::move(reading);
    if (!text)
        co_return std::nullopt;
    // Parsed after the transaction has ended, so the store is not held up by the JSON work.
    co_return fromText(*text);
}

QCoro::Task<QStringList> places(AppDatabase* store) {
    std::function<QStringList(Transaction&)> work = [](Transaction& tx) {
        ensureTable(tx);
        QStringList out;
        for (const SqlRow& row : tx.query(QStringLiteral("SELECT \"place\" FROM ") + draftsTable() +
                                          QStringLiteral(" ORDER BY \"seq\" DESC")))
            out << row.at(0).toText();
        return out;
    };
    QCoro::Task<QStringList> reading = store->inTransaction<QStringList>(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Moved>> settleGone(AppDatabase* store, std::optional<QString> only) {
    std::function<QList<Moved>(Transaction&)> work = [only](Transaction& tx) {
        ensureTable(tx);
        QList<Moved> moved;
        // Read into a list before anything changes, so rows moved below are not visited again.
        // Oldest first matters when two drafts lead to the same place: the older one takes it, and
        // the later one finds it taken and stays.
        const QList<SqlRow> rows = only ? tx.query(QStringLiteral("SELECT \"place\", \"draft\" FROM ") +
                                                       draftsTable() + QStringLiteral(" WHERE \"place\" = ?"),
                                                   {SqlValue(*only)})
                                        : tx.query(QStringLiteral("SELECT \"place\", \"draft\" FROM ") +
                                                   draftsTable() + QStringLiteral(" ORDER BY \"seq\""));
        for (const SqlRow& row : rows) {
            const QString place = row.at(0).toText();
            const Draft draft = fromText(row.at(1).toText());
            const SyncKinds::Kind* kind = SyncKinds::byTypeKey(draft.kind);
            // Left alone are drafts of new records, drafts of an unknown kind and drafts whose
            // record still exists. The null check on the kind has to come before its table name is
            // asked for.
            if (draft.recordId.isEmpty() || !kind || holds(tx, kind->info().name(), draft.recordId))
                continue;
            const QString to = newPlaceFor(tx, draft);
            // Nothing moves without a target, onto itself or over a draft already kept there. That
            // last check also sees drafts inserted earlier in this loop.
            if (to.isEmpty() || to == place || draftAt(tx, to))
                continue;
            // Where the new record's editor keeps its draft, the latest.
            tx.run(QStringLiteral("DELETE FROM ") + draftsTable() + QStringLiteral(" WHERE \"place\" = ?"),
                   {SqlValue(place)});
            // A plain INSERT is enough because the place was just found free. It shares the
            // transaction with the delete, so a rollback brings the old row back.
            tx.run(QStringLiteral("INSERT INTO ") + draftsTable() +
                       QStringLiteral(" (\"place\", \"draft\") VALUES (?, ?)"),
                   {SqlValue(to), SqlValue(toText(asNew(draft)))});
            moved.append({place, to, draft.kind, draft.title});
        }
        return moved;
    };
    QCoro::Task<QList<Moved>> settling = store->inTransaction<QList<Moved>>(std::move(work));
    co_return co_await std::move(settling);
}

} // namespace EditorDrafts
