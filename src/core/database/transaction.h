#pragma once

#include "core/database/query.h"
#include "core/database/statements.h"

#include <atomic>
#include <memory>
#include <optional>

class WorkerContext;

// What a transaction job sees on the store's worker thread: reads and writes of the one
// connection inside an open transaction. Everything it writes becomes visible at once to its own
// later reads and to everyone else only after the commit; when the job throws, nothing of it
// stays. Tables are reported to watched selects after the commit.
class Transaction {
public:
    explicit Transaction(WorkerContext& context);

    SqliteConnection& connection() { return *_db; }
    void report(TableId table);

    template <typename R> QList<R> select(const Query<R>& query) {
        QList<R> rows;
        _db->forEachRow(_db->cached(query.selectSql()), query.selectArguments(),
                        [&](const QList<SqlValue>& values) { rows.append(mapValues<R>(values)); });
        return rows;
    }
    // Null when nothing matches; throws when more than one row matches.
    template <typename R> std::optional<R> selectSingle(Query<R> query) {
        query.limit(2);
        const QList<R> rows = select(query);
        if (rows.size() > 1)
            throw DatabaseError(QStringLiteral("Expected at most one row of ") + R::tableInfo().name() +
                                QStringLiteral(", found more"));
        return rows.isEmpty() ? std::nullopt : std::optional<R>(rows.first());
    }
    // Validated as an insert; with InsertOrUpdate an existing row gets only the present columns.
    template <typename C> void insert(const C& c, InsertMode mode = InsertMode::InsertOrUpdate) {
        validateOrThrow(c, true);
        const TableInfo& info = C::tableInfo();
        Statements::insert(*_db, info, presentMask(c), presentValues(c), mode);
        report(info.id);
    }

    // Statements kept prepared for the life of the connection.
    QList<SqlRow> query(const QString& sql, const QList<SqlValue>& args = {});
    // Number of rows changed.
    int run(const QString& sql, const QList<SqlValue>& args = {});

    // Throws when the generation moved since the job was posted: a job started for one signed-in
    // user writes nothing once that user has signed out or another has signed in.
    void checkStillCurrent() const;
    void setGeneration(std::shared_ptr<const std::atomic<quint64>> current, quint64 expected);

private:
    WorkerContext& _context;
    SqliteConnection* _db;
    std::shared_ptr<const std::atomic<quint64>> _generation;
    quint64 _expected = 0;
};

// Thrown inside a transaction job that was overtaken by a change of the signed-in user.
class TransactionOvertaken : public DatabaseError {
public:
    TransactionOvertaken()
        : DatabaseError(QStringLiteral("The signed-in user changed; nothing was written.")) {}
};
