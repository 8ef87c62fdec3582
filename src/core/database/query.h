#pragma once

#include "core/database/table.h"

enum class CompareOp { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, IsNull, IsNotNull, In };
enum class SortOrder { Ascending, Descending };

struct QueryCondition {
    int column;
    CompareOp op;
    QList<SqlValue> values;
};

// A single-table query: conditions joined by AND, an order and a limit. Column names come from
// the table declaration and every value is bound.
struct QuerySpec {
    TableId table = TableId::Notes;
    QList<QueryCondition> conditions;
    QList<QPair<int, SortOrder>> order;
    int limitCount = -1;

    const TableInfo& info() const { return tableInfo(table); }
    QString selectSql() const;
    QString deleteSql() const;
    // The bound values of the conditions (for deletes) and of the whole select.
    QList<SqlValue> arguments() const;
    QList<SqlValue> selectArguments() const;

private:
    QString whereSql() const;
};

// The typed front of QuerySpec for the rows of one table, e.g.
//     Query<Note>().where(NotesTable::workspaceId, id).orderBy(NotesTable::createdAt).limit(10)
template <typename R> class Query : public QuerySpec {
public:
    Query() { table = R::tableInfo().id; }

    template <typename T, typename V> Query& where(Column<T> column, V&& value) {
        return where(column, CompareOp::Equal, std::forward<V>(value));
    }
    template <typename T, typename V> Query& where(Column<T> column, CompareOp op, V&& value) {
        check(column);
        conditions.append({column.index, op, {toSql(T(std::forward<V>(value)))}});
        return *this;
    }
    template <typename T> Query& whereNull(Column<T> column) {
        check(column);
        conditions.append({column.index, CompareOp::IsNull, {}});
        return *this;
    }
    template <typename T> Query& whereNotNull(Column<T> column) {
        check(column);
        conditions.append({column.index, CompareOp::IsNotNull, {}});
        return *this;
    }
    template <typename T> Query& whereIn(Column<T> column, const QList<T>& values) {
        check(column);
        QueryCondition c{column.index, CompareOp::In, {}};
        for (const T& v : values)
            c.values.append(toSql(v));
        conditions.append(std::move(c));
        return *this;
    }
    template <typename T> Query& orderBy(Column<T> column, SortOrder direction = SortOrder::Ascending) {
        check(column);
        order.append({column.index, direction});
        return *this;
    }
    Query& limit(int count) {
        limitCount = count;
        return *this;
    }

private:
    template <typename T> void check(Column<T> column) const {
        Q_ASSERT_X(column.table == int(table), "Query", "column of another table");
        Q_UNUSED(column);
    }
};
