/*
 * Builds SQL text from the table declarations and runs inserts and replaces through the
 * connection's cached statements. Bit i of a `present` mask stands for column i, and the values
 * handed in follow the set bits from low to high. The query half writes its conditions as
 * placeholders and collects their values in a separate pass, so both passes must walk the
 * conditions in the same order.
 */
#include "core/database/statements.h"

#include "core/database/query.h"

namespace {
QString quotedName(const char* name) {
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

// Naming the columns in declaration order makes a column's position in the result equal its index
// in the table declaration.
QString columnList(const TableInfo& info) {
    QString s;
    for (const ColumnDef& c : info.columns()) {
        if (!s.isEmpty())
            s += QStringLiteral(", ");
        s += quotedName(c.sql);
    }
    return s;
}

const char* operatorSql(CompareOp op) {
    switch (op) {
    case CompareOp::Equal:
        return " = ?";
    case CompareOp::NotEqual:
        return " <> ?";
    case CompareOp::Less:
        return " < ?";
    case CompareOp::LessOrEqual:
        return " <= ?";
    case CompareOp::Greater:
        return " > ?";
    case CompareOp::GreaterOrEqual:
        return " >= ?";
    case CompareOp::IsNull:
        return " IS NULL";
    case CompareOp::IsNotNull:
        return " IS NOT NULL";
    case CompareOp::In:
        break;
    }
    // Only `In` gets here; its bracketed placeholders depend on the number of values, so whereSql
    // adds them.
    return " IN ";
}
} // namespace

QString Statements::insertSql(const TableInfo& info, quint64 present, InsertMode mode) {
    QString names;
    QString marks;
    QString updates;
    for (int i = 0; i < info.columnCount; ++i) {
        if (!(present & (quint64(1) << i)))
            continue;
        const QString name = quotedName(info.columnDefs[i].sql);
        if (!names.isEmpty()) {
            names += QStringLiteral(", ");
            marks += QStringLiteral(", ");
            updates += QStringLiteral(", ");
        }
        names += name;
        marks += QLatin1Char('?');
        // `excluded` is the row that failed to insert, so the update part reuses its values and
        // every mode binds the same number of arguments.
        updates += name + QStringLiteral(" = excluded.") + name;
    }
    QString sql = mode == InsertMode::InsertOrIgnore ? QStringLiteral("INSERT OR IGNORE INTO ")
                                                     : QStringLiteral("INSERT INTO ");
    sql += quotedName(info.sqlName) + QStringLiteral(" (") + names + QStringLiteral(") VALUES (") + marks +
           QLatin1Char(')');
    if (mode == InsertMode::InsertOrUpdate)
        sql += QStringLiteral(" ON CONFLICT(\"id\") DO UPDATE SET ") + updates;
    return sql;
}

// A column missing from `present` goes back to its declared default, written into the SQL itself
// and thus not bound. Without a default it is left out and the row keeps its old value.
QString Statements::replaceSql(const TableInfo& info, quint64 present) {
    QString sets;
    for (int i = 0; i < info.columnCount; ++i) {
        const ColumnDef& c = info.columnDefs[i];
        if (QLatin1String(c.sql) == QLatin1String("id"))
            continue;
        QString value;
        if (present & (quint64(1) << i))
            value = QStringLiteral("?");
        else if (c.hasDefault())
            value = QLatin1String(c.def.sql);
        else
            continue;
        if (!sets.isEmpty())
            sets += QStringLiteral(", ");
        sets += quotedName(c.sql) + QStringLiteral(" = ") + value;
    }
    // Assigning the id to itself keeps the UPDATE valid when no column is left to set, and a
    // matching row still counts as changed.
    if (sets.isEmpty())
        sets = QStringLiteral("\"id\" = \"id\"");
    return QStringLiteral("UPDATE ") + quotedName(info.sqlName) + QStringLiteral(" SET ") + sets +
           QStringLiteral(" WHERE \"id\" = ?");
}

QString Statements::selectAllSql(const TableInfo& info) {
    return QStringLiteral("SELECT ") + columnList(info) + QStringLiteral(" FROM ") + quotedName(info.sqlName);
}

// The operation sits from bit 56, the table from bit 48 and the variant below, so a table id must
// stay under 256 to keep clear of the operation.
quint64 Statements::key(Op op, const TableInfo& info, quint64 variant) {
    return (quint64(op) << 56) | (quint64(info.id) << 48) | (variant & ((quint64(1) << 48) - 1));
}

qint64 Statements::insert(SqliteConnection& db, const TableInfo& info, quint64 present,
                          const QList<SqlValue>& values, InsertMode mode) {
    // The mode starts at bit 40, which leaves bits 0 to 39 for columns: columns 0 and 2 in a mode
    // numbered 1 give 2^40 + 5.
    const quint64 variant = present | (quint64(mode) << 40);
    sqlite3_stmt* stmt =
        db.cached(key(Op::Insert, info, variant), [&] { return insertSql(info, present, mode); });
    db.run(stmt, values);
    // SQLite leaves this number unchanged when the row was ignored or updated instead, so it
    // identifies the row only after a real insert.
    return db.lastInsertRowId();
}

int Statements::replace(SqliteConnection& db, const TableInfo& info, quint64 present,
                        const QList<SqlValue>& values) {
    // The id is bound last, in the WHERE clause, and never written.
    const int idIndex = info.indexOfSql("id");
    QList<SqlValue> args;
    args.reserve(values.size());
    SqlValue id;
    int v = 0;
    // `v` counts the values and moves only on present columns. With the id as column 0 and a mask
    // of 1011 in binary, the values 7, a, b become a, b, 7. An absent id stays NULL, which equals
    // no row, so nothing is updated.
    for (int i = 0; i < info.columnCount; ++i) {
        if (!(present & (quint64(1) << i)))
            continue;
        if (i == idIndex)
            id = values.at(v);
        else
            args.append(values.at(v));
        ++v;
    }
    args.append(id);
    sqlite3_stmt* stmt =
        db.cached(key(Op::Replace, info, present), [&] { return replaceSql(info, present); });
    return db.run(stmt, args);
}

QString QuerySpec::whereSql() const {
    QString sql;
    for (const QueryCondition& c : conditions) {
        sql += sql.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        sql += quotedName(info().columnDefs[c.column].sql) + QLatin1String(operatorSql(c.op));
        // An empty list gives `IN ()`, which SQLite accepts and which matches no row.
        if (c.op == CompareOp::In) {
            QStringList marks;
            for (qsizetype i = 0; i < c.values.size(); ++i)
                marks.append(QStringLiteral("?"));
            sql += QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
    }
    return sql;
}

QString QuerySpec::selectSql() const {
    QString sql = Statements::selectAllSql(info()) + whereSql();
    for (qsizetype i = 0; i < order.size(); ++i) {
        sql += i == 0 ? QStringLiteral(" ORDER BY ") : QStringLiteral(", ");
        sql += quotedName(info().columnDefs[order[i].first].sql) +
               (order[i].second == SortOrder::Descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    // A limit of 0 is still written and returns no rows; only a negative count means no limit.
    if (limitCount >= 0)
        sql += QStringLiteral(" LIMIT ?");
    return sql;
}

// Order and limit are ignored here, and without conditions every row of the table goes. It pairs
// with arguments(), as a bound limit would be one value too many.
QString QuerySpec::deleteSql() const {
    return QStringLiteral("DELETE FROM ") + quotedName(info().sqlName) + whereSql();
}

QList<SqlValue> QuerySpec::arguments() const {
    QList<SqlValue> args;
    for (const QueryCondition& c : conditions)
        args.append(c.values);
    return args;
}

QList<SqlValue> QuerySpec::selectArguments() const {
    QList<SqlValue> args = arguments();
    // The limit is the last placeholder in selectSql, so its value comes last, under the same
    // test.
    if (limitCount >= 0)
        args.append(SqlValue(limitCount));
    return args;
}
