/*
 * Works out which fields this device changed in a merged record, and which of those a pulled
 * version replaces. ownFields compares two bases and carries earlier sent names forward;
 * replacedOwnFields starts from such names and compares the value sent, the value in the local row
 * and the pulled one. The second must run before the pulled values are written to the row, or the
 * row no longer shows this device's value.
 */
#include "core/sync/field_conflicts.h"

#include "core/database/transaction.h"
#include "core/sync/push_collector.h"

#include <algorithm>

namespace {
// Null and empty text look the same in a reported conflict.
QString fieldText(const SqlValue& value) {
    return value.isNull() ? QString() : value.toText();
}
} // namespace

namespace FieldConflicts {

QStringList ownFields(const SyncKinds::Kind& kind, const std::optional<SyncVersions::Seen>& before,
                      const QString& sentBase) {
    QStringList own;
    // Without both bases there is nothing to compare, so no field is claimed, not even one sent
    // earlier.
    if (!before || before->base.isEmpty() || sentBase.isEmpty())
        return own;
    const QList<const char*> columns = SyncKinds::mergedColumns(kind);
    // What was sent since: field names of this kind only (the kinds kept twice keep fingerprints).
    for (const QString& field : before->sent) {
        if (std::any_of(columns.cbegin(), columns.cend(),
                        [&](const char* c) { return field == QLatin1String(c); }))
            own << field;
    }
    const QHash<QString, SqlValue> was = SyncKinds::readBase(before->base);
    const QHash<QString, SqlValue> sent = SyncKinds::readBase(sentBase);
    for (const char* column : columns) {
        const QString name = QLatin1String(column);
        const auto from = was.constFind(name);
        const auto to = sent.constFind(name);
        // A column missing from either base cannot be called changed, and a carried name is not
        // listed twice. With "title" sent earlier and only "body" differing now, the result holds
        // both.
        if (from == was.constEnd() || to == sent.constEnd() || own.contains(name))
            continue;
        if (!SyncKinds::sameField(column, *from, *to))
            own << name;
    }
    return own;
}

QList<FieldConflict> replacedOwnFields(Transaction& tx, const SyncKinds::Kind& kind, const QString& localId,
                                       const std::optional<SyncVersions::Seen>& seen,
                                       const std::function<SqlValue(const char* column)>& pulled,
                                       const SyncRecordName& name) {
    QList<FieldConflict> replaced;
    if (!seen || seen->sent.isEmpty() || seen->base.isEmpty())
        return replaced;
    const TableInfo& info = kind.info();
    const QList<SqlRow> rows =
        tx.query(PushCollector::selectColumnsSql(info, QStringLiteral("\"id\" = ?")), {SqlValue(localId)});
    if (rows.isEmpty())
        return replaced;
    const QHash<QString, SqlValue> sent = SyncKinds::readBase(seen->base);
    for (const char* column : SyncKinds::mergedColumns(kind)) {
        const QString field = QLatin1String(column);
        const auto mine = sent.constFind(field);
        const int i = info.indexOfSql(column);
        if (!seen->sent.contains(field) || mine == sent.constEnd() || i < 0)
            continue;
        // If "A" was sent, the row still holds "A" and "B" is pulled, the field is reported. A row
        // edited to "C" since, or a pulled "A", is skipped.
        const SqlValue theirs = pulled(column);
        // Still this device's value here (a later edit here stays, and goes again), and another
        // value in the pulled version.
        if (!SyncKinds::sameField(column, rows.first().at(i), *mine) ||
            SyncKinds::sameField(column, theirs, *mine))
            continue;
        replaced.append({name, field, fieldText(*mine), fieldText(theirs)});
    }
    return replaced;
}

} // namespace FieldConflicts
