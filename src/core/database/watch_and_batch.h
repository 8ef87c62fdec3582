#pragma once

#include "core/database/query.h"
#include "core/database/statements.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class AppDatabase;

// A select that runs again whenever a write reports one of its tables. Destroying the handle
// stops the watching; a result still on its way is then dropped.
class QueryWatch final : public QObject {
    Q_OBJECT

public:
    ~QueryWatch() override;
    TableMask tables() const { return _tables; }

private:
    friend class AppDatabase;
    QueryWatch(AppDatabase* db, TableMask tables);
    // Reports arriving while a run is on its way lead to one more run after it.
    void trigger();
    void finished();

    QPointer<AppDatabase> _db;
    TableMask _tables;
    std::function<void()> _start;
    bool _running = false;
    bool _dirty = false;
};

// Statements that run on the worker inside one transaction: all of them or none.
class Batch {
public:
    template <typename C> void insert(const C& c, InsertMode mode = InsertMode::InsertOrUpdate) {
        validateOrThrow(c, true);
        const TableInfo* info = &C::tableInfo();
        _steps.push_back([info, mask = presentMask(c), values = presentValues(c),
                          mode](SqliteConnection& db) { Statements::insert(db, *info, mask, values, mode); });
        _tables |= tableBit(info->id);
    }
    template <typename C> void replace(const C& c) {
        validateOrThrow(c, true);
        const TableInfo* info = &C::tableInfo();
        _steps.push_back([info, mask = presentMask(c), values = presentValues(c)](SqliteConnection& db) {
            Statements::replace(db, *info, mask, values);
        });
        _tables |= tableBit(info->id);
    }
    template <typename R> void deleteWhere(const Query<R>& query) {
        _steps.push_back([sql = query.deleteSql(), args = query.arguments()](SqliteConnection& db) {
            db.run(db.cached(sql), args);
        });
        _tables |= tableBit(query.table);
    }
    // A step the caller builds itself (for writers that work from the table declarations rather
    // than change sets); it runs on the worker inside the transaction and reports `tables`.
    void write(TableMask tables, std::function<void(SqliteConnection&)> step) {
        _steps.push_back(std::move(step));
        _tables |= tables;
    }
    int size() const { return int(_steps.size()); }
    // Raw statements report no table.
    void customStatement(const QString& sql, const QList<SqlValue>& args = {});

    bool isEmpty() const { return _steps.empty(); }

private:
    friend class AppDatabase;
    std::vector<std::function<void(SqliteConnection&)>> _steps;
    TableMask _tables = 0;
};
