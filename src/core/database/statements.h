#pragma once

#include "core/database/sqlite_connection.h"
#include "core/database/table.h"

// The SQL the store builds from table declarations, and the worker-side writes and reads of
// typed records. Everything here runs on the store's worker thread.
enum class InsertMode { Plain, InsertOrUpdate, InsertOrIgnore };

namespace Statements {
// INSERT of the present columns (bit i of `present` = column i), with the conflict clause of
// the mode: ON CONFLICT(id) DO UPDATE SET every present column to its proposed value.
QString insertSql(const TableInfo& info, quint64 present, InsertMode mode);
// UPDATE ... SET every present column but id, every absent column with a default to that
// default, WHERE id = ?.
QString replaceSql(const TableInfo& info, quint64 present);
QString selectAllSql(const TableInfo& info);

// Keys of the statement cache for the typed operations.
enum class Op : quint64 { Insert, Replace, ById, ByServerId, DeleteById, ForPush, MarkSynced };
quint64 key(Op op, const TableInfo& info, quint64 variant = 0);

qint64 insert(SqliteConnection& db, const TableInfo& info, quint64 present, const QList<SqlValue>& values,
              InsertMode mode);
// Number of rows changed (0 or 1).
int replace(SqliteConnection& db, const TableInfo& info, quint64 present, const QList<SqlValue>& values);
} // namespace Statements

// The present values of a change set in column order.
template <typename C> QList<SqlValue> presentValues(const C& c) {
    QList<SqlValue> values;
    values.reserve(C::tableInfo().columnCount);
    c.visit([&](int, const auto& field) {
        if (field.isPresent())
            values.append(field.sql());
    });
    return values;
}
